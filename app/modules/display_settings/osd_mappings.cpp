#include "app/modules/display_settings/osd_mappings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace qelmor::app::osd {

namespace contract = contracts::osd_settings;

std::string toString(SceneMode mode) {
    static constexpr std::array<const char*, kSceneModeCount> names{"standard", "text",       "game",
                                                                    "movie",    "lowLatency", "pcm"};
    return std::string("SceneMode.") + names.at(static_cast<size_t>(mode));
}

std::string toString(ColorMode mode) {
    static constexpr std::array<const char*, kColorModeCount> names{"srgb", "warm", "cool", "custom"};
    return std::string("ColorMode.") + names.at(static_cast<size_t>(mode));
}

std::optional<int64_t> vcpCodeForOsdCommand(int command) {
    if (command < command::kBrightness || command > command::kOsdLanguage) return std::nullopt;
    const auto code = contract::VcpCodeForOsdCommand(static_cast<contract::OsdCommand>(command));
    if (!code) return std::nullopt;
    return *code;
}

int64_t roundHalfAway(double value) {
    return contract::RoundHalfAwayFromZero(value);
}

int64_t clampTo(int64_t value, int64_t low, int64_t high) {
    return std::clamp(value, low, high);
}

int64_t mapUIBrightnessToDevice(int64_t value) {
    return clampTo(value, 0, 100);
}

int64_t mapUIBlueLightToDevice(int64_t value) {
    const double clamped = static_cast<double>(clampTo(value, 0, 100));
    return clampTo(roundHalfAway(clamped / 25.0), 0, 4);
}

int64_t mapColorModeToDevice(ColorMode mode) {
    return contract::ColorModeToDevice(mode);
}

int64_t mapUIColorToDevice(double level) {
    return std::isnan(level) ? 0 : contract::UiColorToDevice(level);
}

int64_t mapSceneModeToDevice(SceneMode mode) {
    return static_cast<int64_t>(mode);
}

int64_t mapHDRModeToDevice(HDRMode mode) {
    switch (mode) {
    case HDRMode::automatic:
        return 1;
    case HDRMode::hdr2084:
        return 2;
    case HDRMode::off:
        return 0;
    }
    return 0;
}

int64_t mapAspectRatioToDevice(AspectRatioType ratio) {
    return static_cast<int64_t>(ratio);
}

int64_t mapUIVolumeToDevice(int64_t value) {
    return clampTo(value, 0, 100);
}

int64_t mapHidColorPresetToDdcCi(int64_t osdValue) {
    return contract::HidColorPresetToDdcCi(osdValue);
}

int64_t normalizeDdcCiWriteValue(int command, int64_t osdValue, int64_t maximum) {
    return contract::NormalizeDdcCiWriteValue(static_cast<contract::OsdCommand>(command), osdValue, maximum);
}

bool writeNeedsMaximum(int command) {
    return contract::WriteNeedsMaximum(static_cast<contract::OsdCommand>(command));
}

int64_t scaleDdcCiValueToPercent(int64_t current, int64_t maximum) {
    return contract::ScaleDdcCiValueToPercent(current, maximum);
}

int64_t sharpnessFromDdcCi(int64_t current, int64_t maximum) {
    return contract::SharpnessFromDdcCi(current, maximum);
}

ColorMode mapDdcCiColorPresetToColorMode(int64_t preset) {
    return contract::DdcCiColorPresetToColorMode(preset);
}

std::string hex2(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(value));
    return text;
}

std::string doubleText(double value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::optional<double> parseDouble(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace qelmor::app::osd
