#pragma once

#include <cstdint>
#include <optional>

namespace qelmor::plugins::panel_bridge {

// Degrees for a monitor's screen-orientation VCP reading. Monitors answer in
// one of three dialects: MCCS screen-orientation values (1 landscape, 2 90°,
// 3 180°), bit flags (1, 2, 4, 8: 4 is 180°, not 270°), or degrees. None for
// anything else.
inline std::optional<int32_t> RotationFromVcpValue(uint32_t currentValue) {
    switch (currentValue) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 90:
        return 90;
    case 3:
    case 4:
    case 180:
        return 180;
    case 8:
    case 270:
        return 270;
    default:
        return std::nullopt;
    }
}

// The default orientation code, 0xAA, on the companion monitor.
inline constexpr int64_t kDefaultRotationVcpCode = 170;

} // namespace qelmor::plugins::panel_bridge
