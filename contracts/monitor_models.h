#pragma once

#include <cstdint>
#include <optional>

// The monitor models the app knows by their PnP identity: the EDID
// manufacturer id (three letters, five bits each, packed as the EDID's bytes
// 8-9) and product code (bytes 10-11), as every channel reports them under
// vendorId and productId.
namespace qelmor::contracts::monitor_models {

struct MonitorModel {
    int64_t vendorId;
    int64_t productId;

    constexpr bool matches(std::optional<int64_t> vendor, std::optional<int64_t> product) const {
        return vendor == vendorId && product == productId;
    }
};

// The maker's dual-screen touch monitor ("GWD", product 0x4140): the
// dual-screen mode and the top-screen rotation address it.
inline constexpr MonitorModel kCompanion{0x1EE4, 0x4140};
// The portrait panel ("XXX", product 3), always turned to 90 degrees.
inline constexpr MonitorModel kPortraitPanel{0x6318, 3};

} // namespace qelmor::contracts::monitor_models
