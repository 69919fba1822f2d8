#include "plugins/panel_bridge_plugin/display_record.h"

#include "platform/windows/text.h"

namespace qelmor::plugins::panel_bridge {

using engine::EncodableMap;
using engine::EncodableValue;
using platform::windows::Utf16ToUtf8;

int32_t RotationFromOrientation(uint32_t displayOrientation) {
    switch (displayOrientation) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 3:
        return 270;
    default:
        return 0;
    }
}

std::optional<std::u16string_view> HardwareIdOf(std::u16string_view monitorDeviceId) {
    constexpr std::u16string_view kMarker = u"MONITOR\\";
    const std::size_t at = monitorDeviceId.find(kMarker);
    if (at == std::u16string_view::npos) return std::nullopt;
    std::u16string_view rest = monitorDeviceId.substr(at + kMarker.size());
    return rest.substr(0, rest.find(u'\\'));
}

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
        int digit;
        if (unit >= u'0' && unit <= u'9') {
            digit = unit - u'0';
        } else if (unit >= u'A' && unit <= u'F') {
            digit = unit - u'A' + 10;
        } else if (unit >= u'a' && unit <= u'f') {
            digit = unit - u'a' + 10;
        } else {
            return std::nullopt;
        }
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace

std::optional<MonitorIdentity> ParseHardwareId(std::u16string_view hardwareId) {
    // A PnP hardware id is a three-letter EISA manufacturer code and a
    // four-hex-digit product code; anything after the seventh unit is ignored.
    if (hardwareId.size() < 7) return std::nullopt;
    return MonitorIdentity{PackVendorCode(hardwareId.substr(0, 3)), ParseHexCode(hardwareId.substr(3, 4))};
}

bool ApplyMonitor(DisplayRecord& record, const MonitorDevice& monitor) {
    if (record.displayName.empty() && !monitor.deviceString.empty())
        record.displayName = monitor.deviceString;
    const auto hardwareId = HardwareIdOf(monitor.deviceId);
    if (!hardwareId) return false;
    const auto identity = ParseHardwareId(*hardwareId);
    if (!identity) return false;
    if (!monitor.deviceString.empty()) record.displayName = monitor.deviceString;
    record.vendorId = identity->vendorId;
    record.productId = identity->productId;
    return true;
}

bool IsUninformativeMonitorName(std::u16string_view displayName) {
    return displayName.empty() || displayName == u"Generic PnP Monitor" ||
           displayName == u"Generic Non-PnP Monitor";
}

namespace {
EncodableValue OptionalInteger(const std::optional<int64_t>& value) {
    return value ? EncodableValue(*value) : EncodableValue();
}
} // namespace

EncodableValue ToDisplayMap(const DisplayRecord& record) {
    return EncodableMap{
        {EncodableValue("displayId"), EncodableValue(record.displayId)},
        {EncodableValue("displayName"), EncodableValue(Utf16ToUtf8(record.displayName))},
        {EncodableValue("deviceName"), EncodableValue(Utf16ToUtf8(record.deviceName))},
        {EncodableValue("x"), EncodableValue(record.x)},
        {EncodableValue("y"), EncodableValue(record.y)},
        {EncodableValue("width"), EncodableValue(record.width)},
        {EncodableValue("height"), EncodableValue(record.height)},
        {EncodableValue("isMain"), EncodableValue(record.isMain)},
        {EncodableValue("vendorId"), OptionalInteger(record.vendorId)},
        {EncodableValue("productId"), OptionalInteger(record.productId)},
        {EncodableValue("rotation"), EncodableValue(record.rotation)},
    };
}

} // namespace qelmor::plugins::panel_bridge
