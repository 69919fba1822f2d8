#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The monitor's OSD settings as the app speaks them: the numbered OSD
// commands, their MCCS VCP codes, and the value mappings both ways (user
// value → OSD value → VCP value when writing, VCP reading → user value when
// reading). The dual-screen mode and top-screen rotation of the companion
// monitor are here too. Free of Qt and of the engine, so the app's OSD
// controller and the command line share one copy. Rounding is to the nearest
// integer with halves away from zero, everywhere.
namespace qelmor::contracts::osd_settings {

// The OSD protocol's command numbers.
enum class OsdCommand : int {
    brightness = 1,
    contrast = 2,
    sharpness = 3,
    lowBlueLight = 4,
    colorMode = 5,
    redGain = 6,
    greenGain = 7,
    blueGain = 8,
    sceneMode = 9,
    dynamicContrast = 10,
    hdr = 11,
    aspectRatio = 12,
    factoryReset = 13,
    volume = 14,
    mute = 15,
    osdLanguage = 16,
};

// MCCS VCP codes (VESA MCCS 2.2): restore factory defaults, luminance,
// contrast, select colour preset, video gains, audio speaker volume,
// sharpness, audio mute. Commands without a code are kept by the app and
// never sent over DDC/CI.
// MCCS 0x04 "Restore Factory Defaults": write-only; any non-zero value
// restores every factory default the monitor keeps.
inline constexpr uint8_t kRestoreFactoryDefaultsVcpCode = 0x04;
inline constexpr int64_t kRestoreFactoryDefaultsValue = 1;

constexpr std::optional<uint8_t> VcpCodeForOsdCommand(OsdCommand command) {
    switch (command) {
    case OsdCommand::factoryReset:
        return kRestoreFactoryDefaultsVcpCode;
    case OsdCommand::brightness:
        return 0x10;
    case OsdCommand::contrast:
        return 0x12;
    case OsdCommand::sharpness:
        return 0x87;
    case OsdCommand::colorMode:
        return 0x14;
    case OsdCommand::redGain:
        return 0x16;
    case OsdCommand::greenGain:
        return 0x18;
    case OsdCommand::blueGain:
        return 0x1A;
    case OsdCommand::volume:
        return 0x62;
    case OsdCommand::mute:
        return 0x8D;
    default:
        return std::nullopt;
    }
}

// std::round's result as an integer, usable in constant expressions: the
// fraction is taken exactly (v - trunc(v) is exact for doubles), so no
// addition of 0.5 rounds it first (0.49999999999999994 stays 0, 2^52 + 1
// stays itself). NaN gives 0; values beyond int64_t give its bounds.
constexpr int64_t RoundHalfAwayFromZero(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value != value) return 0;
    if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
    if (value <= -kTwoTo63) return std::numeric_limits<int64_t>::min();
    const int64_t whole = static_cast<int64_t>(value); // truncates toward zero
    const double fraction = value - static_cast<double>(whole);
    if (fraction >= 0.5) return whole + 1;
    if (fraction <= -0.5) return whole - 1;
    return whole;
}

constexpr int64_t Clamp(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}

constexpr double Clamp(double value, double low, double high) {
    return value < low ? low : (value > high ? high : value);
}

// --- Colour mode (command 5, VCP 0x14) ---------------------------------------

enum class ColorMode { srgb, warm, cool, custom };

// MCCS colour presets: sRGB 1, 6500 K 5, 9300 K 8, user 1 = 11.
inline constexpr int64_t kUserColorPreset = 11;

// The OSD protocol's value of a colour mode.
constexpr int64_t ColorModeToDevice(ColorMode mode) {
    switch (mode) {
    case ColorMode::srgb:
        return 4;
    case ColorMode::warm:
        return 2;
    case ColorMode::cool:
        return 1;
    case ColorMode::custom:
        break;
    }
    return 5;
}

// The OSD colour value as an MCCS preset; anything unknown is the user preset.
constexpr int64_t HidColorPresetToDdcCi(int64_t osdValue) {
    switch (osdValue) {
    case 4:
        return 1;
    case 2:
        return 5;
    case 1:
        return 8;
    default:
        return kUserColorPreset;
    }
}

// The colour mode an MCCS preset reading shows.
constexpr ColorMode DdcCiColorPresetToColorMode(int64_t preset) {
    if (preset == 1) return ColorMode::srgb;
    if (preset >= 3 && preset <= 5) return ColorMode::warm;
    if (preset >= 6 && preset <= 10) return ColorMode::cool;
    return ColorMode::custom;
}

// --- Scaling by the monitor's maximum ------------------------------------------
//
// A monitor reports each continuous VCP value with its own maximum (MCCS:
// 0 … maximum). The settings show it on a fixed scale (percent, or sharpness
// 0 … 4), so a reading is scaled to that scale and a write back again, each
// the inverse of the other: writing what a reading showed leaves the monitor
// where it was, and a value written reads back as itself wherever the
// monitor's scale is at least as fine as the setting's. A maximum under 1
// means none was reported: the value is taken on the setting's scale.

// `current` of `maximum` on a scale of 0 … `scale`, rounded; clamped first,
// so no reply, however large, leaves the scale.
constexpr int64_t ScaleFromDdcCi(int64_t current, int64_t maximum, int64_t scale) {
    if (maximum < 1) return Clamp(current, int64_t{0}, scale);
    const int64_t bounded = Clamp(current, int64_t{0}, maximum);
    return Clamp(RoundHalfAwayFromZero(static_cast<double>(bounded) * static_cast<double>(scale) /
                                       static_cast<double>(maximum)),
                 int64_t{0}, scale);
}

// The VCP value (0 … `maximum`) that ScaleFromDdcCi shows as `value`, or the
// nearest the monitor's scale has.
constexpr int64_t ScaleToDdcCi(int64_t value, int64_t maximum, int64_t scale) {
    const int64_t bounded = Clamp(value, int64_t{0}, scale);
    if (maximum < 1) return bounded;
    return Clamp(RoundHalfAwayFromZero(static_cast<double>(bounded) * static_cast<double>(maximum) /
                                       static_cast<double>(scale)),
                 int64_t{0}, maximum);
}

inline constexpr int64_t kPercentScale = 100;
inline constexpr int64_t kSharpnessScale = 4;

// --- Writing: user value → OSD value → VCP value -------------------------------

// Brightness, contrast and volume: 0 … 100.
constexpr int64_t PercentToDevice(int64_t value) {
    return Clamp(value, int64_t{0}, kPercentScale);
}

// Sharpness: 0 … 4.
constexpr int64_t SharpnessToDevice(int64_t value) {
    return Clamp(value, int64_t{0}, kSharpnessScale);
}

// An RGB gain in percent as the OSD protocol carries it: 0 … 255.
constexpr int64_t UiColorToDevice(double level) {
    return RoundHalfAwayFromZero(Clamp(level, 0.0, 100.0) / 100.0 * 255.0);
}

constexpr int64_t MuteToDevice(bool muted) {
    return muted ? 1 : 0;
}

// Whether a command's VCP value depends on the maximum the monitor reports
// for its code (the continuous settings).
constexpr bool WriteNeedsMaximum(OsdCommand command) {
    switch (command) {
    case OsdCommand::brightness:
    case OsdCommand::contrast:
    case OsdCommand::sharpness:
    case OsdCommand::redGain:
    case OsdCommand::greenGain:
    case OsdCommand::blueGain:
    case OsdCommand::volume:
        return true;
    default:
        return false;
    }
}

// The VCP value written for an OSD command's value, on a monitor that
// reports `maximum` for the code (0: none reported): colour presets become
// MCCS presets, gains go from 0 … 255 to percent, continuous settings are
// scaled to the maximum (the inverse of the reading below), the rest is
// passed unchanged.
constexpr int64_t NormalizeDdcCiWriteValue(OsdCommand command, int64_t osdValue, int64_t maximum) {
    switch (command) {
    case OsdCommand::colorMode:
        return HidColorPresetToDdcCi(osdValue);
    case OsdCommand::redGain:
    case OsdCommand::greenGain:
    case OsdCommand::blueGain: {
        const int64_t percent = RoundHalfAwayFromZero(
            static_cast<double>(Clamp(osdValue, int64_t{0}, int64_t{255})) / 255.0 * 100.0);
        return ScaleToDdcCi(percent, maximum, kPercentScale);
    }
    case OsdCommand::brightness:
    case OsdCommand::contrast:
    case OsdCommand::volume:
        return ScaleToDdcCi(osdValue, maximum, kPercentScale);
    case OsdCommand::sharpness:
        // A monitor with at most 4 steps takes the setting's own (as read).
        if (maximum >= 1 && maximum < 5) return Clamp(osdValue, int64_t{0}, maximum);
        return ScaleToDdcCi(osdValue, maximum, kSharpnessScale);
    default:
        return osdValue;
    }
}

// --- Reading: VCP current value c and maximum m → user value ---------------

// Percent of the maximum.
constexpr int64_t ScaleDdcCiValueToPercent(int64_t current, int64_t maximum) {
    return ScaleFromDdcCi(current, maximum, kPercentScale);
}

// Sharpness on the OSD's 0 … 4 scale; a monitor with at most 4 steps
// answers on that scale already.
constexpr int64_t SharpnessFromDdcCi(int64_t current, int64_t maximum) {
    if (maximum < 5) return Clamp(current, int64_t{0}, kSharpnessScale);
    return ScaleFromDdcCi(current, maximum, kSharpnessScale);
}

constexpr bool MutedFromDdcCi(int64_t current) {
    return current != 0;
}

// --- Companion monitor: dual-screen mode and top-screen rotation ------------

// The companion monitor's identity (packed "GWD", product 0x4140); the
// dual-screen and top-rotation settings address it.
inline constexpr int64_t kCompanionVendorId = 7908;
inline constexpr int64_t kCompanionProductId = 16704;
// The portrait panel ("XXX", product 3), always at 90 degrees.
inline constexpr int64_t kPortraitPanelVendorId = 25368;
inline constexpr int64_t kPortraitPanelProductId = 3;

// Manufacturer-specific VCP codes of the companion monitor.
inline constexpr uint8_t kDualScreenModeVcpCode = 0xAB;
inline constexpr uint8_t kScreenRotationVcpCode = 0xAA;

enum class DualScreenMode { mirror, cascade, extend };

constexpr int64_t DualScreenModeToDevice(DualScreenMode mode) {
    return static_cast<int64_t>(mode);
}

constexpr std::optional<DualScreenMode> DualScreenModeFromDevice(int64_t value) {
    if (value == 0) return DualScreenMode::mirror;
    if (value == 1) return DualScreenMode::cascade;
    if (value == 2) return DualScreenMode::extend;
    return std::nullopt;
}

enum class ScreenRotation { automatic, rotate180, off };

constexpr int64_t ScreenRotationToDevice(ScreenRotation rotation) {
    return static_cast<int64_t>(rotation);
}

// The monitor may answer the rotation in degrees (180) as well.
constexpr std::optional<ScreenRotation> ScreenRotationFromDevice(int64_t value) {
    if (value == 0) return ScreenRotation::automatic;
    if (value == 1 || value == 180) return ScreenRotation::rotate180;
    if (value == 2) return ScreenRotation::off;
    return std::nullopt;
}

} // namespace qelmor::contracts::osd_settings
