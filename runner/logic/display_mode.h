#pragma once

#include "platform/windows/display_config.h"
#include "platform/windows/windows_api.h"
#include "runner/logic/display_mode_channel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor::runner {

// The topology Windows keeps for the current configuration in its display
// database: clone gives "mirror", extend gives "extend"; internal, external,
// anything else and any failed call give nothing.
std::optional<std::string> ReadDisplayMode(platform::windows::DisplayConfigApi& api);

// Whether the monitor on `path`'s target has the identity (vendorId, productId)
// encoded in the hardware id of its device path.
bool TargetMatchesIds(platform::windows::DisplayConfigApi& api,
                      const platform::windows::DisplayConfigPathInfo& path, int64_t vendorId,
                      int64_t productId);

// Turns the first active target with that identity to 90 degrees, provided
// it shares its source with another path (a mirror group). Nothing when done
// (or already at 90 degrees), else the failure message. Nothing is applied
// before the single SetDisplayConfig call, so a failure changes nothing.
std::optional<std::string> RotateCloneTarget90(platform::windows::DisplayConfigApi& api, int64_t vendorId,
                                               int64_t productId);

// The channel's routines over the seam's display configuration; `api` outlives them.
DisplayModeRoutines displayModeRoutines(platform::windows::WindowsApi& api);

// SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_APPLY | SDC_SAVE_TO_DATABASE | SDC_ALLOW_CHANGES.
inline constexpr uint32_t kRotateCloneTargetFlags = 0x6A0;

} // namespace qelmor::runner
