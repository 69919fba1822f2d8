#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qelmor::runner {

// A monitor's Plug and Play identity: the three-letter manufacturer code
// packed five bits a letter (A = 1, first letter highest) and the
// four-hex-digit product code.
struct MonitorIds {
    int64_t vendorId = 0;
    int64_t productId = 0;

    friend bool operator==(const MonitorIds&, const MonitorIds&) = default;
};

// The identity inside a monitor device path such as
// \\?\DISPLAY#XXX0003#5&1f2e3d4c&0&UID4352#{e6f07b5f-...}: the hardware id
// after "DISPLAY#" (case-insensitive) up to the next '#'. Ids shorter than
// seven characters, or whose first three are not letters or next four not
// hex digits, give nothing; characters after the seventh are ignored.
std::optional<MonitorIds> monitorIdsFromDevicePath(std::u16string_view devicePath);

} // namespace qelmor::runner
