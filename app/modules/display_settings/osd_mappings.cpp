#include "app/modules/display_settings/osd_mappings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace qelmor::app::osd {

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
    switch (command) {
    case command::kBrightness:
        return 0x10; // luminance
    case command::kContrast:
        return 0x12;
    case command::kSharpness:
        return 0x87;
    case command::kColorMode:
        return kVcpSelectColorPreset;
    case command::kRedGain:
        return 0x16; // video gain (drive) red
    case command::kGreenGain:
        return 0x18;
    case command::kBlueGain:
        return 0x1A;
    case command::kVolume:
        return 0x62; // audio speaker volume
    case command::kMute:
        return 0x8D; // audio mute / screen blank
    default:
        return std::nullopt;
    }
}

int64_t roundHalfAway(double value) {
    return static_cast<int64_t>(std::round(value));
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
    switch (mode) {
    case ColorMode::srgb:
        return 4;
    case ColorMode::warm:
        return 2;
    case ColorMode::cool:
        return 1;
    case ColorMode::custom:
        return 5;
    }
    return 5;
}

int64_t mapUIColorToDevice(double level) {
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 100.0);
    return roundHalfAway(clamped / 100.0 * 255.0);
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
    switch (osdValue) {
    case 4:
        return kVcpPresetSrgb;
    case 2:
        return kVcpPreset6500K;
    case 1:
        return kVcpPreset9300K;
    default:
        return kVcpPresetUser1;
    }
}

int64_t normalizeDdcCiWriteValue(int command, int64_t osdValue) {
    switch (command) {
    case command::kColorMode:
        return mapHidColorPresetToDdcCi(osdValue);
    case command::kRedGain:
    case command::kGreenGain:
    case command::kBlueGain: {
        const double gain = static_cast<double>(clampTo(osdValue, 0, 255));
        return clampTo(roundHalfAway(gain / 255.0 * 100.0), 0, 100);
    }
    default:
        return osdValue;
    }
}

int64_t scaleDdcCiValueToPercent(int64_t current, int64_t maximum) {
    if (maximum < 1 || maximum == 100) return clampTo(current, 0, 100);
    return clampTo(roundHalfAway(static_cast<double>(current) / static_cast<double>(maximum) * 100.0), 0,
                   100);
}

int64_t sharpnessFromDdcCi(int64_t current, int64_t maximum) {
    if (maximum < 5) return clampTo(current, 0, 4);
    return clampTo(roundHalfAway(static_cast<double>(current) / static_cast<double>(maximum) * 4.0), 0, 4);
}

ColorMode mapDdcCiColorPresetToColorMode(int64_t preset) {
    if (preset == 1) return ColorMode::srgb;
    if (preset >= 3 && preset <= 5) return ColorMode::warm;
    if (preset >= 6 && preset <= 10) return ColorMode::cool;
    return ColorMode::custom;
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
