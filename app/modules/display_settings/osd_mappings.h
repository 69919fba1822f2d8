#pragma once

// The monitor's OSD settings as the OSD controller keeps them. The command
// numbers, VCP codes and value mappings are the shared ones
// (contracts/osd_settings.h); what only the app needs (the settings without a
// VCP code, the cache's texts, the log's names) is added here. No Qt, no state.

#include "contracts/osd_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor::app::osd {

// Members in declaration order: the position is the index the cache stores.
enum class SceneMode { standard, text, game, movie, lowLatency, pcm };
using ColorMode = contracts::osd_settings::ColorMode;
enum class AspectRatioType { widescreen, fourThree, sixteenNine };
enum class HDRMode { automatic, hdr2084, off };
enum class GravitySensor { on, off };
enum class DCRMode { on, off };

inline constexpr int kSceneModeCount = 6;
inline constexpr int kColorModeCount = 4;
inline constexpr int kAspectRatioCount = 3;
inline constexpr int kHdrModeCount = 3;
inline constexpr int kGravitySensorCount = 2;
inline constexpr int kDcrModeCount = 2;

// "SceneMode.game", "ColorMode.custom": the names the logs print.
std::string toString(SceneMode mode);
std::string toString(ColorMode mode);

// The OSD command numbers of the monitor's settings protocol.
namespace command {
inline constexpr int kBrightness = 1;
inline constexpr int kContrast = 2;
inline constexpr int kSharpness = 3;
inline constexpr int kLowBlueLight = 4;
inline constexpr int kColorMode = 5;
inline constexpr int kRedGain = 6;
inline constexpr int kGreenGain = 7;
inline constexpr int kBlueGain = 8;
inline constexpr int kSceneMode = 9;
inline constexpr int kDynamicContrast = 10;
inline constexpr int kHdr = 11;
inline constexpr int kAspectRatio = 12;
inline constexpr int kFactoryReset = 13;
inline constexpr int kVolume = 14;
inline constexpr int kMute = 15;
inline constexpr int kOsdLanguage = 16;
} // namespace command

// MCCS colour preset values of VCP 0x14.
inline constexpr int64_t kVcpPresetSrgb = 1;
inline constexpr int64_t kVcpPreset6500K = 5;
inline constexpr int64_t kVcpPreset9300K = 8;
inline constexpr int64_t kVcpPresetUser1 = 11;
inline constexpr int64_t kVcpSelectColorPreset = 0x14;

// The MCCS VCP code of a command; nullopt for commands DDC/CI cannot carry.
std::optional<int64_t> vcpCodeForOsdCommand(int command);

// Half away from zero, as every rounding of the OSD protocol.
int64_t roundHalfAway(double value);

// OSD values from the fields.
int64_t mapUIBrightnessToDevice(int64_t value);
int64_t mapUIBlueLightToDevice(int64_t value);
int64_t mapColorModeToDevice(ColorMode mode);
int64_t mapUIColorToDevice(double level); // percent → 0 … 255
int64_t mapSceneModeToDevice(SceneMode mode);
int64_t mapHDRModeToDevice(HDRMode mode);
int64_t mapAspectRatioToDevice(AspectRatioType ratio);
int64_t mapUIVolumeToDevice(int64_t value);
int64_t clampTo(int64_t value, int64_t low, int64_t high);

// OSD value → the value written to the VCP code of a monitor that reports
// `maximum` for it (0: none reported); the inverse of the reading below.
int64_t mapHidColorPresetToDdcCi(int64_t osdValue);
int64_t normalizeDdcCiWriteValue(int command, int64_t osdValue, int64_t maximum);
// Whether that value depends on the maximum (the continuous settings).
bool writeNeedsMaximum(int command);

// Reading back: a reply's current value c with maximum m.
int64_t scaleDdcCiValueToPercent(int64_t current, int64_t maximum);
int64_t sharpnessFromDdcCi(int64_t current, int64_t maximum);
ColorMode mapDdcCiColorPresetToColorMode(int64_t preset);

// "0x04", "0x10": a command or VCP code as the logs print it.
std::string hex2(int64_t value);

// The shortest decimal text that reads back to the same double, always with
// a fractional part ("50.0", "62.5"); the cache stores RGB levels so.
std::string doubleText(double value);
// The number in `text` when all of it is one finite decimal number.
std::optional<double> parseDouble(const std::string& text);

} // namespace qelmor::app::osd
