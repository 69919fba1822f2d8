/*
 * Builds display descriptions from the plug-in's key-value map and derives names, keys and log
 * text from them. Small lookup helpers separate required from optional values and throw a
 * DisplayInfoFormatError naming the key when a value has the wrong type. fromPluginMap() runs
 * every field through them, so a display comes out complete or not at all; a bad identity alone is
 * tolerated. MonitorKey() then picks the most specific key the display's data allows.
 */
#include "app/model/display_info.h"

#include "contracts/panel_bridge_display.h"

#include <cstdio>
#include <sstream>

namespace qelmor::app {

namespace {

namespace key = contracts::panel_bridge_display::key;
using PluginMap = DisplayInfo::PluginMap;

// The result points into `map` and is valid only as long as that entry is. Null means the key is
// absent; a key holding a null value still gives a pointer, so callers test for both.
const engine::EncodableValue* find(const PluginMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

[[noreturn]] void fail(const std::string& key, const std::string& what) {
    throw DisplayInfoFormatError("display map: \"" + key + "\" " + what);
}

// A key that is present with a null value counts as missing too.
const engine::EncodableValue& required(const PluginMap& map, const std::string& key) {
    const engine::EncodableValue* value = find(map, key);
    if (value == nullptr || value->isNull()) fail(key, "is missing");
    return *value;
}

int64_t requiredInteger(const PluginMap& map, const std::string& key) {
    const std::optional<int64_t> value = required(map, key).asInteger();
    if (!value) fail(key, "is not an integer: " + engine::describe(required(map, key)));
    return *value;
}

// Integers are a type error here: the plug-in always sends these as doubles.
double requiredDouble(const PluginMap& map, const std::string& key) {
    const engine::EncodableValue& value = required(map, key);
    const auto* number = value.getIf<double>();
    if (number == nullptr) fail(key, "is not a floating-point number: " + engine::describe(value));
    return *number;
}

// Gives 1552 as "0x610". A negative value shows its 64-bit two's complement, at most 18
// characters, which fits the buffer.
std::string hex(const std::optional<int64_t>& value) {
    if (!value) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(*value));
    return text;
}

} // namespace

// An absent key, a null value and the text "<null>" all mean "no value". Whatever else asInteger()
// cannot read is an error, not an empty result.
std::optional<int64_t> DisplayInfo::_parseNullableInt(const PluginMap& map, const std::string& key) {
    const engine::EncodableValue* value = find(map, key);
    if (value == nullptr || value->isNull()) return std::nullopt;
    if (const auto* text = value->getIf<std::string>(); text != nullptr && *text == "<null>")
        return std::nullopt;
    const std::optional<int64_t> number = value->asInteger();
    if (!number) fail(key, "is not an integer: " + engine::describe(*value));
    return number;
}

// Stops at the first bad field, so the order of the reads decides which fault is reported when
// there are several.
DisplayInfo DisplayInfo::fromPluginMap(const PluginMap& map) {
    DisplayInfo display;
    display.displayId = requiredInteger(map, key::kDisplayId);
    const engine::EncodableValue& name = required(map, key::kDisplayName);
    const auto* text = name.getIf<std::string>();
    if (text == nullptr) fail(key::kDisplayName, "is not text: " + engine::describe(name));
    display.displayName = *text;
    display.x = requiredDouble(map, key::kX);
    display.y = requiredDouble(map, key::kY);
    display.width = requiredDouble(map, key::kWidth);
    display.height = requiredDouble(map, key::kHeight);
    const engine::EncodableValue& isMain = required(map, key::kIsMain);
    const auto* flag = isMain.getIf<bool>();
    if (flag == nullptr) fail(key::kIsMain, "is not a bool: " + engine::describe(isMain));
    display.isMain = *flag;
    display.vendorId = _parseNullableInt(map, key::kVendorId);
    display.productId = _parseNullableInt(map, key::kProductId);
    // Optional: without a value the field keeps the default it was constructed with, but a value
    // of the wrong type still refuses the display.
    if (const engine::EncodableValue* rotation = find(map, key::kRotation);
        rotation != nullptr && !rotation->isNull()) {
        const std::optional<int64_t> degrees = rotation->asInteger();
        if (!degrees) fail(key::kRotation, "is not an integer: " + engine::describe(*rotation));
        display.rotation = static_cast<int>(*degrees);
    }
    display.identity = IdentityOf(map);
    return display;
}

std::string DisplayInfo::IdentityOf(const PluginMap& map) {
    // An absent or malformed identity leaves the display without one (it is
    // no reason to refuse the display).
    const engine::EncodableValue* value = find(map, key::kIdentity);
    const auto* text = value == nullptr ? nullptr : value->getIf<std::string>();
    return text == nullptr ? std::string() : *text;
}

// Tries identity, then display id, then model. With no identity and display id 3 the key is
// "display:3"; with neither, vendor 1552 and no product id give "model:1552/0". Displays of the
// same model share that last form. Changing a format here changes the keys of displays already
// remembered under it.
std::string MonitorKey(std::string_view identity, std::optional<int64_t> displayId,
                       std::optional<int64_t> vendorId, std::optional<int64_t> productId) {
    if (!identity.empty()) return std::string(identity);
    if (displayId) return "display:" + std::to_string(*displayId);
    return "model:" + std::to_string(vendorId.value_or(0)) + "/" + std::to_string(productId.value_or(0));
}

// The display id is always passed, so a display without an identity gets the "display:" form and
// does not reach the "model:" one.
std::string DisplayInfo::rememberedKey() const {
    return MonitorKey(identity, displayId, vendorId, productId);
}

// Replaces just these two exact names, and only for a Chinese UI; other names are returned as the
// plug-in sent them.
std::string DisplayInfo::getDisplayName(bool chineseUi) const {
    if (chineseUi && (displayName == "Built-in Retina Display" || displayName == "内建视网膜显示器"))
        return "内建显示器";
    return displayName;
}

// The main display is ruled out before its ids are looked at, even if they match the model.
bool DisplayInfo::isPortraitPanel() const {
    return !isMain && contracts::monitor_models::kPortraitPanel.matches(vendorId, productId);
}

// Vendor and product ids appear in hex, or as "null" when absent. The identity is not part of the
// text, so two displays that differ only there print alike.
std::string DisplayInfo::toString() const {
    std::ostringstream text;
    text << "DisplayInfo(displayId: " << displayId << ", displayName: " << displayName << ", x: " << x
         << ", y: " << y << ", width: " << width << ", height: " << height
         << ", isMain: " << (isMain ? "true" : "false") << ", vendorId: " << hex(vendorId)
         << ", productId: " << hex(productId) << ", rotation: " << rotation << ")";
    return text.str();
}

// The separator goes in front of each element but the first, so an empty list gives "[]".
std::string toString(const std::vector<DisplayInfo>& displays) {
    std::string text = "[";
    for (size_t i = 0; i < displays.size(); ++i) {
        if (i > 0) text += ", ";
        text += displays[i].toString();
    }
    return text + "]";
}

} // namespace qelmor::app
