#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qelmor::plugins {

// A monitor's Plug and Play identity, from the seven-unit hardware id that
// Windows puts in its device id and device path ("GWD4140"): the EISA
// manufacturer code, three letters packed five bits each (A = 1, first
// letter highest), and the four-hex-digit product code. Each half is read on
// its own, so a hardware id with a bad manufacturer code still has a product.
struct MonitorIdentity {
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;

    // Whether both halves were read and equal these ids; a monitor missing
    // either half matches no requested identity.
    bool matches(int64_t wantedVendorId, int64_t wantedProductId) const {
        return vendorId == wantedVendorId && productId == wantedProductId;
    }
    friend bool operator==(const MonitorIdentity&, const MonitorIdentity&) = default;
};

// None when the hardware id is too short (under 7 units) to carry an
// identity. Letters and hex digits are read in either case; units after the
// seventh are ignored.
std::optional<MonitorIdentity> ParseHardwareId(std::u16string_view hardwareId);

// The hardware id inside a monitor device id as EnumDisplayDevicesW reports
// it ("MONITOR\GWD4140\{4d36e96e-...}\0001"): what follows "MONITOR\" (exact
// case) up to the next backslash or the end. None without "MONITOR\".
std::optional<std::u16string_view> HardwareIdOfDeviceId(std::u16string_view monitorDeviceId);

// The identity inside a monitor device path as the display configuration's
// target name reports it ("\\?\DISPLAY#GWD4140#5&1f2e&0&UID4352#{e6f07b5f-...}"):
// the hardware id after "DISPLAY#" (any case) up to the next '#' or the end.
std::optional<MonitorIdentity> IdentityOfDevicePath(std::u16string_view monitorDevicePath);

} // namespace qelmor::plugins
