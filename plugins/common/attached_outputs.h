#pragma once

#include "platform/windows/display_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::plugins {

// One adapter output that carries part of the desktop, with the mode it runs.
struct AttachedOutput {
    int64_t displayId = 0;
    platform::windows::DisplayDevice adapter; // DeviceName "\\.\DISPLAYn", DeviceString, StateFlags
    platform::windows::DevMode currentMode;   // ENUM_CURRENT_SETTINGS
};

// The outputs both plug-ins address, in adapter order, enumerated afresh on
// every call: adapter indexes 0, 1, ... until EnumDisplayDevicesW fails;
// outputs without DISPLAY_DEVICE_ATTACHED_TO_DESKTOP (disconnected or
// disabled, yet still indexed) and outputs whose current mode cannot be read
// are left out. One rule for both plug-ins, so a displayId that one resolves
// the other resolves too.
std::vector<AttachedOutput> ListAttachedOutputs(platform::windows::DisplayConfigApi& displayConfig);

// The first listed output with that displayId.
std::optional<AttachedOutput> FindAttachedOutput(platform::windows::DisplayConfigApi& displayConfig,
                                                 int64_t displayId);

} // namespace qelmor::plugins
