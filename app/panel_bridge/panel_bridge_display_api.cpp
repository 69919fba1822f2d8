/*
 * Turns typed display and DDC/CI requests into named calls on client_ and checks the loosely typed
 * replies before handing them on. A request builds a string-keyed argument map, awaits the reply,
 * and passes it to a helper that converts it or throws ChannelError. Null is tolerated where a
 * feature may have no answer, becoming nullopt or false, while a reply of the wrong shape is an
 * error. The screen-rotation and dual-screen calls are thin layers over the general VCP getter and
 * setter, with the companion's vendor and product ids filled in.
 */
#include "app/panel_bridge/panel_bridge_display_api.h"

#include <limits>

namespace qelmor::app {

namespace {

using ReplyMap = PanelBridgeDisplayApi::ReplyMap;

// Being noreturn, it lets callers use a checked pointer straight after the test without an else
// branch. The method name leads the text, as in "getDdcCiRotation: expected a map, got ...", so a
// log line shows which call failed.
[[noreturn]] void ThrowMalformed(const std::string& method, const std::string& what) {
    throw ChannelError("malformed_reply", method + ": " + what);
}

// Integers go out in the narrowest width that holds them, as the standard
// codec does for the app's integers; the plug-in reads either width.
EncodableValue Integer(int64_t value) {
    // Both limits are inclusive: 2147483647 goes out as 32-bit, 2147483648 as 64-bit.
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return EncodableValue(static_cast<int32_t>(value));
    return EncodableValue(value);
}

// An absent value leaves its key out of the map altogether instead of sending null. Zero counts as
// given and is sent.
void PutIfGiven(EncodableMap& arguments, const char* key, const std::optional<int64_t>& value) {
    if (value) arguments[EncodableValue(key)] = Integer(*value);
}

// Copies the entries, since the source map belongs to a reply that dies with the calling
// coroutine. A single non-string key rejects the whole map.
ReplyMap CopyStringKeyed(const std::string& method, const EncodableValue& value) {
    const auto* map = value.getIf<EncodableMap>();
    if (map == nullptr) ThrowMalformed(method, "expected a map, got " + describe(value));
    ReplyMap copy;
    for (const auto& [key, item] : *map) {
        const auto* text = key.getIf<std::string>();
        if (text == nullptr) ThrowMalformed(method, "map key is not a string: " + describe(key));
        copy.emplace(*text, item);
    }
    return copy;
}

// Null gives nullopt, but an empty map gives an engaged optional holding no entries, so callers
// can tell the two apart.
std::optional<ReplyMap> CopyOptionalMap(const std::string& method, const EncodableValue& value) {
    if (value.isNull()) return std::nullopt;
    return CopyStringKeyed(method, value);
}

// A null reply and an explicit false look the same to the caller. Other types are not converted:
// an integer 1 throws.
bool BoolOrFalse(const std::string& method, const EncodableValue& value) {
    if (value.isNull()) return false;
    const auto* flag = value.getIf<bool>();
    if (flag == nullptr) ThrowMalformed(method, "expected a bool, got " + describe(value));
    return *flag;
}

} // namespace

QCoro::Task<std::vector<ReplyMap>> PanelBridgeDisplayApi::getDisplayInfo() {
    const std::string method = "getWindowsDisplayInfo";
    // Keep the reply in a named local: list below points into it and is read until the loop ends.
    const EncodableValue reply = co_await client_.invoke(method);
    const auto* list = reply.getIf<EncodableList>();
    // Null is an error here, unlike in the calls that return an optional; having no displays must
    // arrive as an empty list.
    if (list == nullptr) ThrowMalformed(method, "expected a list, got " + describe(reply));
    std::vector<ReplyMap> displays;
    displays.reserve(list->size());
    // Reply order is kept, and one malformed element fails the whole call, so callers never get a
    // partial list.
    for (const EncodableValue& element : *list)
        displays.push_back(CopyStringKeyed(method, element));
    co_return displays;
}

QCoro::Task<bool> PanelBridgeDisplayApi::setDisplayRotation(int64_t displayId, int64_t rotation) {
    const std::string method = "setWindowsDisplayRotation";
    EncodableMap arguments{{EncodableValue("displayId"), Integer(displayId)},
                           {EncodableValue("rotation"), Integer(rotation)}};
    co_return BoolOrFalse(method, co_await client_.invoke(method, std::move(arguments)));
}

QCoro::Task<std::optional<ReplyMap>> PanelBridgeDisplayApi::getDdcCiRotationInfo() {
    const std::string method = "getDdcCiRotation";
    EncodableMap arguments{{EncodableValue("vendorId"), Integer(kCompanionVendorId)},
                           {EncodableValue("productId"), Integer(kCompanionProductId)},
                           {EncodableValue("vcpCode"), Integer(kScreenRotationVcpCode)}};
    co_return CopyOptionalMap(method, co_await client_.invoke(method, std::move(arguments)));
}

QCoro::Task<std::optional<ReplyMap>>
PanelBridgeDisplayApi::getDdcCiVcpFeatureInfo(int64_t vcpCode, std::optional<int64_t> displayId,
                                              std::optional<int64_t> vendorId,
                                              std::optional<int64_t> productId) {
    const std::string method = "getDdcCiVcpFeature";
    EncodableMap arguments;
    PutIfGiven(arguments, "displayId", displayId);
    PutIfGiven(arguments, "vendorId", vendorId);
    PutIfGiven(arguments, "productId", productId);
    arguments[EncodableValue("vcpCode")] = Integer(vcpCode);
    co_return CopyOptionalMap(method, co_await client_.invoke(method, std::move(arguments)));
}

// Narrows the full reply to its currentValue. Nullopt means the reply was null; a map whose
// currentValue is missing or not an integer throws instead. A reading of 0 is returned as a real
// value, so test the optional, not the number.
QCoro::Task<std::optional<int64_t>> PanelBridgeDisplayApi::getDdcCiVcpFeature(int64_t vcpCode) {
    const std::optional<ReplyMap> reply =
        co_await getDdcCiVcpFeatureInfo(vcpCode, std::nullopt, kCompanionVendorId, kCompanionProductId);
    if (!reply) co_return std::nullopt;
    const auto found = reply->find("currentValue");
    const std::optional<int64_t> current = found == reply->end() ? std::nullopt : found->second.asInteger();
    if (!current) ThrowMalformed("getDdcCiVcpFeature", "reply has no integer currentValue");
    co_return current;
}

QCoro::Task<std::optional<int64_t>> PanelBridgeDisplayApi::getDdcCiScreenRotationMode() {
    co_return co_await getDdcCiVcpFeature(kScreenRotationVcpCode);
}

QCoro::Task<std::optional<int64_t>> PanelBridgeDisplayApi::getDdcCiDualScreenMode() {
    co_return co_await getDdcCiVcpFeature(kDualScreenModeVcpCode);
}

// Display, vendor and product ids are optional selectors, while vcpCode and value are always sent.
// A false result covers a null reply as well as a refusal.
QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiVcpFeature(int64_t vcpCode, int64_t value,
                                                            std::optional<int64_t> displayId,
                                                            std::optional<int64_t> vendorId,
                                                            std::optional<int64_t> productId) {
    const std::string method = "setDdcCiVcpFeature";
    EncodableMap arguments;
    PutIfGiven(arguments, "displayId", displayId);
    PutIfGiven(arguments, "vendorId", vendorId);
    PutIfGiven(arguments, "productId", productId);
    arguments[EncodableValue("vcpCode")] = Integer(vcpCode);
    arguments[EncodableValue("value")] = Integer(value);
    co_return BoolOrFalse(method, co_await client_.invoke(method, std::move(arguments)));
}

// Passes nullopt for displayId, so the target is picked by vendor and product id alone.
QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiScreenRotationMode(int64_t mode) {
    co_return co_await setDdcCiVcpFeature(kScreenRotationVcpCode, mode, std::nullopt, kCompanionVendorId,
                                          kCompanionProductId);
}

QCoro::Task<bool> PanelBridgeDisplayApi::setDdcCiDualScreenMode(int64_t mode) {
    co_return co_await setDdcCiVcpFeature(kDualScreenModeVcpCode, mode, std::nullopt, kCompanionVendorId,
                                          kCompanionProductId);
}

} // namespace qelmor::app
