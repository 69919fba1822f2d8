#pragma once

#include "contracts/monitor_models.h"

#include <array>
#include <cstddef>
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

// MCCS 0x04 "Restore Factory Defaults": write-only; any non-zero value
// restores every factory default the monitor keeps.
inline constexpr uint8_t kRestoreFactoryDefaultsVcpCode = 0x04;
inline constexpr int64_t kRestoreFactoryDefaultsValue = 1;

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

// The companion monitor's identity; the dual-screen and top-rotation
// settings address it. The portrait panel is always at 90 degrees.
inline constexpr int64_t kCompanionVendorId = monitor_models::kCompanion.vendorId;
inline constexpr int64_t kCompanionProductId = monitor_models::kCompanion.productId;
inline constexpr int64_t kPortraitPanelVendorId = monitor_models::kPortraitPanel.vendorId;
inline constexpr int64_t kPortraitPanelProductId = monitor_models::kPortraitPanel.productId;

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

// --- The settings as data ------------------------------------------------------
//
// One row per setting: what the app's OSD controller reads, writes and
// caches, and what the command line names. A user value is a number on the
// setting's range, or for a setting with choices the index of one (in
// `choices` order). Writing goes user value → OSD value (`toOsd`) → VCP
// value (`toVcp`, scaled to the maximum the monitor reports where
// `scaledToMaximum`); reading takes the VCP reading back to a user value
// (`fromVcp`; -1: a reading no choice stands for).

// How the app's preference cache stores a setting's user value.
enum class CacheKind { integer, boolean, decimalText };

// VCP codes are MCCS 2.2's (VESA): 0x10 luminance, 0x12 contrast, 0x14 select
// colour preset, 0x16/0x18/0x1A video gains, 0x62 audio speaker volume, 0x87
// sharpness, 0x8D audio mute; 0xAA and 0xAB are the companion's own.
struct OsdSetting {
    std::string_view name;             // the command line's name
    std::optional<OsdCommand> command; // none: not an OSD command (the companion's own codes, or app-only)
    std::optional<uint8_t> vcpCode;    // none: never sent over DDC/CI
    double minimum = 0;
    double maximum = 0;
    double initial = 0;       // shown before anything is read or cached
    std::string_view choices; // names by user value, '|'-separated; empty: numeric
    std::string_view values;  // what it takes, for messages
    int64_t (*toOsd)(double user) = nullptr;
    int64_t (*toVcp)(int64_t osd, int64_t maximum) = nullptr;
    double (*fromVcp)(int64_t current, int64_t maximum) = nullptr;
    bool scaledToMaximum = false; // toVcp needs the monitor's maximum
    bool needsUserPreset = false; // a gain: takes effect on the user colour preset only
    bool companionOnly = false;   // the companion monitor's own setting
    std::string_view cacheKey;    // the preference key; empty: not cached
    CacheKind cacheKind = CacheKind::integer;
    std::string_view catalogueKey; // the page label's text key; empty: no label
    bool numeric() const { return choices.empty(); }
};

namespace rows {
constexpr int64_t Percent(double user) {
    return Clamp(RoundHalfAwayFromZero(user), int64_t{0}, kPercentScale);
}
constexpr int64_t Index(double user) {
    return RoundHalfAwayFromZero(user);
}
constexpr int64_t PercentToVcp(int64_t osd, int64_t maximum) {
    return NormalizeDdcCiWriteValue(OsdCommand::brightness, osd, maximum);
}
constexpr int64_t SharpnessToVcp(int64_t osd, int64_t maximum) {
    return NormalizeDdcCiWriteValue(OsdCommand::sharpness, osd, maximum);
}
constexpr int64_t GainToVcp(int64_t osd, int64_t maximum) {
    return NormalizeDdcCiWriteValue(OsdCommand::redGain, osd, maximum);
}
constexpr int64_t Unchanged(int64_t osd, int64_t) {
    return osd;
}
constexpr double PercentFromVcp(int64_t current, int64_t maximum) {
    return static_cast<double>(ScaleDdcCiValueToPercent(current, maximum));
}
} // namespace rows

// In the cache's order (a load stops at a broken key and keeps the keys before it).
inline constexpr std::array<OsdSetting, 18> kOsdSettings{{
    {"brightness",
     OsdCommand::brightness,
     0x10,
     0,
     100,
     50,
     {},
     "0-100",
     rows::Percent,
     rows::PercentToVcp,
     rows::PercentFromVcp,
     true,
     false,
     false,
     "display_brightness",
     CacheKind::integer,
     "brightness"},
    {"contrast",
     OsdCommand::contrast,
     0x12,
     0,
     100,
     50,
     {},
     "0-100",
     rows::Percent,
     rows::PercentToVcp,
     rows::PercentFromVcp,
     true,
     false,
     false,
     "display_contrast",
     CacheKind::integer,
     "contrast"},
    {"sharpness",
     OsdCommand::sharpness,
     0x87,
     0,
     4,
     2,
     {},
     "0-4",
     [](double user) { return Clamp(RoundHalfAwayFromZero(user), int64_t{0}, kSharpnessScale); },
     rows::SharpnessToVcp,
     [](int64_t current, int64_t maximum) {
         return static_cast<double>(SharpnessFromDdcCi(current, maximum));
     },
     true,
     false,
     false,
     "display_sharpness",
     CacheKind::integer,
     "sharpness"},
    // A 25-step slider on the OSD's 0 … 4 scale; no VCP code carries it.
    {"low-blue-light",
     OsdCommand::lowBlueLight,
     std::nullopt,
     0,
     100,
     2,
     {},
     "0-100",
     [](double user) {
         return Clamp(
             RoundHalfAwayFromZero(Clamp(RoundHalfAwayFromZero(user), int64_t{0}, int64_t{100}) / 25.0),
             int64_t{0}, int64_t{4});
     },
     rows::Unchanged,
     nullptr,
     false,
     false,
     false,
     "display_blue_light_filter",
     CacheKind::integer,
     "blue_light_filter"},
    {"preset", OsdCommand::colorMode, 0x14, 0, 3, 3, "srgb|warm|cool|custom", "srgb|warm|cool|custom",
     [](double user) {
         return ColorModeToDevice(static_cast<ColorMode>(Clamp(rows::Index(user), int64_t{0}, int64_t{3})));
     },
     [](int64_t osd, int64_t) { return HidColorPresetToDdcCi(osd); },
     [](int64_t current, int64_t) { return static_cast<double>(DdcCiColorPresetToColorMode(current)); },
     false, false, false, "display_color_mode", CacheKind::integer, "color_mode"},
    // Red, green and blue travel as 0 … 255 in the OSD protocol and as percent over DDC/CI.
    {"red",
     OsdCommand::redGain,
     0x16,
     0,
     100,
     50,
     {},
     "0-100",
     UiColorToDevice,
     rows::GainToVcp,
     rows::PercentFromVcp,
     true,
     true,
     false,
     "display_red_level",
     CacheKind::decimalText,
     "red"},
    {"green",
     OsdCommand::greenGain,
     0x18,
     0,
     100,
     50,
     {},
     "0-100",
     UiColorToDevice,
     rows::GainToVcp,
     rows::PercentFromVcp,
     true,
     true,
     false,
     "display_green_level",
     CacheKind::decimalText,
     "green"},
    {"blue",
     OsdCommand::blueGain,
     0x1A,
     0,
     100,
     50,
     {},
     "0-100",
     UiColorToDevice,
     rows::GainToVcp,
     rows::PercentFromVcp,
     true,
     true,
     false,
     "display_blue_level",
     CacheKind::decimalText,
     "blue"},
    {"scene", OsdCommand::sceneMode, std::nullopt, 0, 5, 0, "standard|text|game|movie|low-latency|pcm",
     "standard|text|game|movie|low-latency|pcm", rows::Index, rows::Unchanged, nullptr, false, false, false,
     "display_scene_mode", CacheKind::integer, "scene_mode"},
    {"aspect-ratio", OsdCommand::aspectRatio, std::nullopt, 0, 2, 0, "widescreen|4:3|16:9",
     "widescreen|4:3|16:9", rows::Index, rows::Unchanged, nullptr, false, false, false,
     "display_aspect_ratio", CacheKind::integer, "aspect_ratio"},
    // Unknown until read or chosen (no VCP code reports it): initial -1.
    {"hdr", OsdCommand::hdr, std::nullopt, 0, 2, -1, "auto|hdr2084|off", "auto|hdr2084|off",
     [](double user) -> int64_t {
         const int64_t index = rows::Index(user);
         return index == 0 ? 1 : (index == 1 ? 2 : 0);
     },
     rows::Unchanged, nullptr, false, false, false, "display_hdr_mode", CacheKind::integer, "hdr"},
    {"gravity-sensor",
     std::nullopt,
     std::nullopt,
     0,
     1,
     0,
     "on|off",
     "on|off",
     nullptr,
     nullptr,
     nullptr,
     false,
     false,
     false,
     "display_gravity_sensor",
     CacheKind::integer,
     {}},
    {"dynamic-contrast", OsdCommand::dynamicContrast, std::nullopt, 0, 1, 1, "on|off", "on|off",
     [](double user) -> int64_t { return rows::Index(user) == 0 ? 1 : 0; }, rows::Unchanged, nullptr, false,
     false, false, "display_dcr_mode", CacheKind::integer, "dynamic_contrast"},
    {"volume",
     OsdCommand::volume,
     0x62,
     0,
     100,
     50,
     {},
     "0-100",
     rows::Percent,
     rows::PercentToVcp,
     rows::PercentFromVcp,
     true,
     false,
     false,
     "display_volume",
     CacheKind::integer,
     "volume"},
    {"mute", OsdCommand::mute, 0x8D, 0, 1, 0, "off|on", "on|off",
     [](double user) { return MuteToDevice(user != 0); }, rows::Unchanged,
     [](int64_t current, int64_t) { return MutedFromDdcCi(current) ? 1.0 : 0.0; }, false, false, false,
     "display_is_muted", CacheKind::boolean, "mute"},
    {"osd-language",
     OsdCommand::osdLanguage,
     std::nullopt,
     0,
     255,
     0,
     {},
     "0-255",
     rows::Index,
     rows::Unchanged,
     nullptr,
     false,
     false,
     false,
     "display_language_code",
     CacheKind::integer,
     {}},
    {"dual-mode",
     std::nullopt,
     kDualScreenModeVcpCode,
     0,
     2,
     0,
     "mirror|cascade|extend",
     "mirror|cascade|extend",
     rows::Index,
     rows::Unchanged,
     [](int64_t current, int64_t) {
         const auto mode = DualScreenModeFromDevice(current);
         return mode ? static_cast<double>(*mode) : -1.0;
     },
     false,
     false,
     true,
     {},
     CacheKind::integer,
     {}},
    {"top-rotation",
     std::nullopt,
     kScreenRotationVcpCode,
     0,
     2,
     0,
     "auto|180|off",
     "auto|180|off",
     rows::Index,
     rows::Unchanged,
     [](int64_t current, int64_t) {
         const auto rotation = ScreenRotationFromDevice(current);
         return rotation ? static_cast<double>(*rotation) : -1.0;
     },
     false,
     false,
     true,
     {},
     CacheKind::integer,
     {}},
}};

// The row of an OSD command; nullptr for a command that is no setting (factory reset).
constexpr const OsdSetting* FindOsdSetting(OsdCommand command) {
    for (const OsdSetting& setting : kOsdSettings)
        if (setting.command == command) return &setting;
    return nullptr;
}

// A row's position in the table; kOsdSettings.size() when there is none.
constexpr size_t OsdSettingIndex(OsdCommand command) {
    for (size_t i = 0; i < kOsdSettings.size(); ++i)
        if (kOsdSettings[i].command == command) return i;
    return kOsdSettings.size();
}
constexpr size_t OsdSettingIndex(std::string_view name) {
    for (size_t i = 0; i < kOsdSettings.size(); ++i)
        if (kOsdSettings[i].name == name) return i;
    return kOsdSettings.size();
}

// A command's VCP code (its row's); nullopt for commands DDC/CI cannot carry.
constexpr std::optional<uint8_t> VcpCodeForOsdCommand(OsdCommand command) {
    if (command == OsdCommand::factoryReset) return kRestoreFactoryDefaultsVcpCode;
    for (const OsdSetting& setting : kOsdSettings)
        if (setting.command == command) return setting.vcpCode;
    return std::nullopt;
}
static_assert(VcpCodeForOsdCommand(OsdCommand::sharpness) == 0x87);
static_assert(!VcpCodeForOsdCommand(OsdCommand::hdr));

// The order the app reads the monitor: the speaker first (the other-settings
// page shows it without the picture values).
inline constexpr std::array<OsdCommand, 15> kReadOrder{
    OsdCommand::volume,    OsdCommand::mute,         OsdCommand::brightness, OsdCommand::contrast,
    OsdCommand::sharpness, OsdCommand::lowBlueLight, OsdCommand::colorMode,  OsdCommand::redGain,
    OsdCommand::greenGain, OsdCommand::blueGain,     OsdCommand::sceneMode,  OsdCommand::dynamicContrast,
    OsdCommand::hdr,       OsdCommand::aspectRatio,  OsdCommand::osdLanguage};

} // namespace qelmor::contracts::osd_settings
