#pragma once

// What the OSD controller needs beside the settings table
// (contracts/osd_settings.h, one row per setting with its command, VCP code,
// mappings and cache key): the enums its façade speaks, the log's names and
// the cache's decimal texts. No Qt, no state.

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

// The row of an OSD command number, and its VCP code; nothing for numbers
// outside the OSD protocol's commands and for commands DDC/CI cannot carry.
const contracts::osd_settings::OsdSetting* settingOf(int command);
std::optional<int64_t> vcpCodeOf(int command);

// "0x04", "0x10": a command or VCP code as the logs print it.
std::string hex2(int64_t value);

// The shortest decimal text that reads back to the same double, always with
// a fractional part ("50.0", "62.5"); the cache stores RGB levels so.
std::string doubleText(double value);
// The number in `text` when all of it is one finite decimal number.
std::optional<double> parseDouble(const std::string& text);

} // namespace qelmor::app::osd
