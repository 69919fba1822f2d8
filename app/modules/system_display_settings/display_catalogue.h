#pragma once

#include "app/model/display_info.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

using ModeMap = std::map<std::string, engine::EncodableValue>;

// A raw mode without a numeric size or refresh rate.
class ModeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One offered resolution: the best mode of one size.
struct ResolutionEntry {
    std::string name;
    int64_t width = 0;
    int64_t height = 0;
    int64_t pixelWidth = 0;
    int64_t pixelHeight = 0;
    double scaleFactor = 1;
    bool isHiDPI = false;
    double refreshRate = 60;
    std::string resolutionKey;
    // Inserted for a current size no listed mode has; carries only the name,
    // the size and refresh rate 60.
    bool inserted = false;
};

// What the resolution labels depend on besides the size.
struct NameContext {
    std::optional<DisplayInfo> selectedDisplay;
    bool chineseUi = false;
};

// "1920 × 1080", with " (HiDPI)" and the known model's "(Default)"/"(默认)" mark.
std::string formatResolutionName(int64_t width, int64_t height, bool isHiDPI, const NameContext& context);

// The raw mode list reduced to one entry per size, largest first. Sizes
// below 800 × 600 or above 16384, and rates of 20 Hz or less or above
// 500 Hz, are never offered. Throws ModeFormatError for a non-numeric mode.
std::vector<ResolutionEntry> processResolutions(const std::vector<ModeMap>& rawModes,
                                                const NameContext& context);

// The index of the selected display's size; a size not in the list is
// inserted at the top. Nothing without a display or entries.
std::optional<int> calculateCurrentResolutionIndex(std::vector<ResolutionEntry>& entries,
                                                   const NameContext& context);

// At most three rates for the given size: 60 (when offered), the current one
// and the highest, rounded to whole hertz, ascending.
std::vector<double> processRefreshRates(const std::vector<ModeMap>& rawModes, int64_t width, int64_t height,
                                        std::optional<double> currentRate);
std::vector<double> filterWindowsRefreshRates(const std::vector<double>& rates,
                                              std::optional<double> currentRate);
// The offered rate to show for `rate`: the same, else the nearest (the
// smaller on a tie), else the first offered, else 60.
double chooseShownRefreshRate(std::optional<double> rate, const std::vector<double>& offered);

// The refresh rate to ask for with a new size: the current rate when the
// size offers it, else the highest it offers below it, else the lowest above
// it. Nothing when no mode has that size (or the current rate is unknown
// and the size offers several: the highest then). Throws ModeFormatError
// for a non-numeric mode.
std::optional<double> refreshRateForSize(const std::vector<ModeMap>& rawModes, int64_t width, int64_t height,
                                         std::optional<double> currentRate);

// A mode map's numeric value (double or integer); nothing when absent.
std::optional<double> numberIn(const ModeMap& mode, const std::string& key);

} // namespace qelmor::app
