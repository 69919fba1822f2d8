#pragma once

#include "engine/encodable_value.h"
#include "plugins/common/monitor_identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelmor::plugins::panel_bridge {

// One attached adapter output as the plug-in reports it.
struct DisplayRecord {
    int64_t displayId = 0;
    std::u16string deviceName;  // GDI device name, "\\.\DISPLAYn"
    std::u16string displayName; // monitor name; empty only when every source was empty
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool isMain = false;
    int32_t rotation = 0; // 0, 90, 180 or 270
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
    // The monitor's identity across ports (display_identity.h); read only
    // for the display list, empty elsewhere.
    std::string identity;
};

// Degrees for a DEVMODE dmDisplayOrientation (DMDO_DEFAULT 0, DMDO_90 1,
// DMDO_180 2, DMDO_270 3); anything else reads as 0.
int32_t RotationFromOrientation(uint32_t displayOrientation);

// One monitor of an adapter output, as EnumDisplayDevicesW lists it.
struct MonitorDevice {
    std::u16string deviceString; // "Generic PnP Monitor", a model name, ...
    std::u16string deviceId;     // "MONITOR\GWD4140\{...}\0001"
};

// Folds one monitor into the record, in the order the output lists them.
// Returns true when this monitor decided the identity, after which the rest
// of the output's monitors are not consulted.
bool ApplyMonitor(DisplayRecord& record, const MonitorDevice& monitor);

// Whether the name says nothing about the monitor, so the display
// configuration's friendly name should replace it (exact, case-sensitive).
bool IsUninformativeMonitorName(std::u16string_view displayName);

// The map "getWindowsDisplayInfo" sends for one display: the eleven keys
// every caller reads, then the identity.
engine::EncodableValue ToDisplayMap(const DisplayRecord& record);

} // namespace qelmor::plugins::panel_bridge
