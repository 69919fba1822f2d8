#include "plugins/common/monitor_identity.h"

#include <string>

namespace qelmor::plugins {

namespace {

// towupper as the C runtime applies it to PnP ids: only a-z change.
char16_t UpperAscii(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

std::optional<int64_t> PackVendorCode(std::u16string_view letters) {
    int64_t packed = 0;
    for (char16_t unit : letters) {
        const char16_t upper = UpperAscii(unit);
        if (upper < u'A' || upper > u'Z') return std::nullopt;
        packed = (packed << 5) | (upper - u'A' + 1);
    }
    return packed;
}

std::optional<int64_t> ParseHexCode(std::u16string_view digits) {
    int64_t value = 0;
    for (char16_t unit : digits) {
        const char16_t upper = UpperAscii(unit);
        int digit;
        if (upper >= u'0' && upper <= u'9') {
            digit = upper - u'0';
        } else if (upper >= u'A' && upper <= u'F') {
            digit = upper - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace

std::optional<MonitorIdentity> ParseHardwareId(std::u16string_view hardwareId) {
    if (hardwareId.size() < 7) return std::nullopt;
    return MonitorIdentity{PackVendorCode(hardwareId.substr(0, 3)), ParseHexCode(hardwareId.substr(3, 4))};
}

std::optional<std::u16string_view> HardwareIdOfDeviceId(std::u16string_view monitorDeviceId) {
    constexpr std::u16string_view kMarker = u"MONITOR\\";
    const std::size_t at = monitorDeviceId.find(kMarker);
    if (at == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view rest = monitorDeviceId.substr(at + kMarker.size());
    return rest.substr(0, rest.find(u'\\'));
}

std::optional<MonitorIdentity> IdentityOfDevicePath(std::u16string_view monitorDevicePath) {
    std::u16string upper(monitorDevicePath);
    for (char16_t& unit : upper)
        unit = UpperAscii(unit);
    constexpr std::u16string_view kMarker = u"DISPLAY#";
    const std::size_t at = upper.find(kMarker);
    if (at == std::u16string::npos) return std::nullopt;
    const std::u16string_view rest = std::u16string_view(upper).substr(at + kMarker.size());
    return ParseHardwareId(rest.substr(0, rest.find(u'#')));
}

} // namespace qelmor::plugins
