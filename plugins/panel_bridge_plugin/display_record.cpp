/*
 * Holds the rules for filling a DisplayRecord from monitor data and for turning it into the map
 * sent to callers. ApplyMonitor is called for one monitor after another until it returns true,
 * with the record carrying the best name so far between calls; ToDisplayMap is the final step and
 * only reads the record.
 */
#include "plugins/panel_bridge_plugin/display_record.h"

#include "contracts/panel_bridge_display.h"
#include "platform/windows/text.h"

namespace qelmor::plugins::panel_bridge {

using engine::EncodableMap;
using engine::EncodableValue;
using platform::windows::Utf16ToUtf8;
namespace key = contracts::panel_bridge_display::key;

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

bool ApplyMonitor(DisplayRecord& record, const MonitorDevice& monitor) {
    // A provisional name from the first monitor that has one, kept in case no monitor of this
    // output has an id that parses.
    if (record.displayName.empty() && !monitor.deviceString.empty())
        record.displayName = monitor.deviceString;
    const auto hardwareId = HardwareIdOfDeviceId(monitor.deviceId);
    if (!hardwareId) return false;
    const auto identity = ParseHardwareId(*hardwareId);
    if (!identity) return false;
    // The monitor that decides the identity also decides the name, replacing one taken from an
    // earlier monitor. If its own string is empty, the earlier name stays.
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
// An absent id becomes a null value, so its key is still present in the map.
EncodableValue OptionalInteger(const std::optional<int64_t>& value) {
    return value ? EncodableValue(*value) : EncodableValue();
}
} // namespace

EncodableValue ToDisplayMap(const DisplayRecord& record) {
    return EncodableMap{
        {EncodableValue(key::kDisplayId), EncodableValue(record.displayId)},
        {EncodableValue(key::kDisplayName), EncodableValue(Utf16ToUtf8(record.displayName))},
        {EncodableValue(key::kDeviceName), EncodableValue(Utf16ToUtf8(record.deviceName))},
        {EncodableValue(key::kX), EncodableValue(record.x)},
        {EncodableValue(key::kY), EncodableValue(record.y)},
        {EncodableValue(key::kWidth), EncodableValue(record.width)},
        {EncodableValue(key::kHeight), EncodableValue(record.height)},
        {EncodableValue(key::kIsMain), EncodableValue(record.isMain)},
        {EncodableValue(key::kVendorId), OptionalInteger(record.vendorId)},
        {EncodableValue(key::kProductId), OptionalInteger(record.productId)},
        {EncodableValue(key::kRotation), EncodableValue(record.rotation)},
        {EncodableValue(key::kIdentity), EncodableValue(record.identity)},
    };
}

} // namespace qelmor::plugins::panel_bridge
