/*
 * Turns the rows of the OSD settings table that have a VCP code into named settings, and converts
 * their values between the command line's words, the units shown to the user and the numbers a
 * monitor stores. A word goes through parse and then toDevice before a write, and a reading goes
 * through fromDevice and ValueText before it is shown. The list is built once, on first use, and
 * its entries refer back to the table's rows.
 */
#include "tools/qelmorctl/settings.h"

#include "tools/qelmorctl/verbs.h"

#include <vector>

namespace qelmor::ctl {

namespace {

using engine::EncodableValue;
namespace osd = contracts::osd_settings;

// The name of choice `index` in "a|b|c"; empty when there is none.
std::string_view ChoiceName(std::string_view choices, int64_t index) {
    // Cuts one choice off the front per pass. Index 1 in "a|b|c" first removes "a|", then returns
    // "b". A negative index skips the loop, and one past the end stops at the last choice without
    // a bar.
    for (int64_t i = 0; index >= 0; ++i) {
        const size_t bar = choices.find('|');
        if (i == index) return choices.substr(0, bar);
        if (bar == std::string_view::npos) break;
        choices.remove_prefix(bar + 1);
    }
    return {};
}

std::optional<int64_t> ChoiceIndex(std::string_view choices, std::string_view name) {
    for (int64_t i = 0;; ++i) {
        const std::string_view choice = ChoiceName(choices, i);
        // An empty result marks the end of the list, so this search ends without counting the
        // choices first. An empty name finds nothing.
        if (choice.empty()) return std::nullopt;
        if (choice == name) return i;
    }
}

// The rows the command line can address: those with a VCP code.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = [] {
        std::vector<Setting> rows;
        // The loop variable has to be a reference: each Setting keeps a reference to its row,
        // which must be the table's own element and not a loop copy.
        for (const osd::OsdSetting& row : osd::kOsdSettings)
            if (row.vcpCode)
                rows.push_back(Setting{row, row.name, *row.vcpCode, row.numeric(), row.companionOnly,
                                       row.needsUserPreset, row.values, row.scaledToMaximum});
        return rows;
    }();
    return settings;
}

} // namespace

EncodableValue Setting::fromDevice(int64_t current, int64_t maximum) const {
    // For a setting with choices this number is an index into them; one that has no choice gives a
    // null value.
    const auto user = static_cast<int64_t>(row.fromVcp(current, maximum));
    if (numeric) return EncodableValue(user);
    const std::string_view choice = ChoiceName(row.choices, user);
    return choice.empty() ? EncodableValue() : EncodableValue(std::string(choice));
}

// Checks form only. A number outside the range is accepted here and clamped by toDevice.
std::optional<EncodableValue> Setting::parse(const std::string& text) const {
    if (numeric) {
        const auto value = ParseInteger(text);
        if (!value) return std::nullopt;
        return EncodableValue(*value);
    }
    // An on/off setting takes 1/true and 0/false too.
    if (row.choices == "off|on") {
        // Returns the table's own word, because toDevice looks the value up among the choices and
        // "1" or "true" is not one of them.
        if (text == "1" || text == "true") return EncodableValue("on");
        if (text == "0" || text == "false") return EncodableValue("off");
    }
    if (!ChoiceIndex(row.choices, text)) return std::nullopt;
    return EncodableValue(text);
}

DeviceValue Setting::toDevice(const EncodableValue& value, int64_t maximum) const {
    double user = 0;
    EncodableValue shown = value;
    if (numeric) {
        // Clamps in the user's units, before any scaling: with a row maximum of 100, 150 is
        // written and reported as 100.
        user = osd::Clamp(static_cast<double>(value.asInteger().value_or(0)), row.minimum, row.maximum);
        shown = EncodableValue(static_cast<int64_t>(user));
    } else if (const auto* name = value.getIf<std::string>()) {
        user = static_cast<double>(ChoiceIndex(row.choices, *name).value_or(0));
    }
    return {shown, row.toVcp(row.toOsd(user), maximum)};
}

const Setting* FindSetting(std::string_view name) {
    // The pointer refers into the static list, which does not change after it is built, so callers
    // may keep it.
    for (const Setting& setting : Settings())
        if (setting.name == name) return &setting;
    return nullptr;
}

std::string SettingNames() {
    std::string names;
    for (const Setting& setting : Settings())
        names += (names.empty() ? "" : ", ") + std::string(setting.name);
    return names;
}

std::string ValueText(const EncodableValue& value) {
    if (const auto* text = value.getIf<std::string>()) return *text;
    if (const auto number = value.asInteger()) return std::to_string(*number);
    return "unknown";
}

} // namespace qelmor::ctl
