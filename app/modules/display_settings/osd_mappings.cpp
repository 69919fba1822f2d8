/*
 * Turns raw OSD command numbers into settings rows and VCP codes, and scene modes, color modes and
 * numbers into text. Both lookups pass one range check before the cast to OsdCommand, so a number
 * outside it gives an empty result. For finite values, parseDouble reads back what doubleText
 * writes.
 */
#include "app/modules/display_settings/osd_mappings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace qelmor::app::osd {

namespace {
using contracts::osd_settings::OsdCommand;
bool isOsdCommand(int command) {
    // Relies on brightness being the lowest enumerator and osdLanguage the highest; a command
    // numbered outside them would be refused by both lookups.
    return command >= static_cast<int>(OsdCommand::brightness) &&
           command <= static_cast<int>(OsdCommand::osdLanguage);
}
} // namespace

const contracts::osd_settings::OsdSetting* settingOf(int command) {
    if (!isOsdCommand(command)) return nullptr;
    return contracts::osd_settings::FindOsdSetting(static_cast<OsdCommand>(command));
}

std::optional<int64_t> vcpCodeOf(int command) {
    if (!isOsdCommand(command)) return std::nullopt;
    const auto code = contracts::osd_settings::VcpCodeForOsdCommand(static_cast<OsdCommand>(command));
    if (!code) return std::nullopt;
    return *code;
}

std::string toString(SceneMode mode) {
    static constexpr std::array<const char*, kSceneModeCount> names{"standard", "text",       "game",
                                                                    "movie",    "lowLatency", "pcm"};
    // The names must follow the enumerator order; at() throws std::out_of_range for a mode beyond
    // the table.
    return std::string("SceneMode.") + names.at(static_cast<size_t>(mode));
}

std::string toString(ColorMode mode) {
    static constexpr std::array<const char*, kColorModeCount> names{"srgb", "warm", "cool", "custom"};
    return std::string("ColorMode.") + names.at(static_cast<size_t>(mode));
}

std::string hex2(int64_t value) {
    char text[24];
    // Two digits are a minimum: 4 gives "0x04", 0x1234 keeps all four. A negative value prints as
    // 16 digits, which still fits the buffer.
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(value));
    return text;
}

std::string doubleText(double value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // 50 comes out of to_chars as "50" and becomes "50.0"; a text with an exponent stays as it is,
    // since "1e+30.0" would not parse back.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::optional<double> parseDouble(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars stops quietly at the first character it cannot use, so "50%" is caught by the end
    // check; it also accepts "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace qelmor::app::osd
