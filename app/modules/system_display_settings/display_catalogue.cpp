/*
 * Turns a display's raw mode maps into what can be offered: one resolution entry per size, a short
 * list of refresh rates, their labels, and the rate to show or ask for. processResolutions builds
 * the list, and calculateCurrentResolutionIndex must run on that same list, because it may insert
 * an entry at the front. Refresh rates take two routes over the same maps: processRefreshRates
 * passes them through filterWindowsRefreshRates, which rounds to whole hertz, while
 * refreshRateForSize returns a rate exactly as a mode lists it. No state is kept between calls.
 */
#include "app/modules/system_display_settings/display_catalogue.h"

#include "app/core/constants.h"
#include "contracts/display_tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

namespace qelmor::app {

namespace {

namespace key = contracts::display_tuner::key;

// Windows never reports a desktop larger than this on either side.
constexpr int64_t kMaxModeSide = 16384;
// Below SVGA the pages do not fit.
constexpr int64_t kMinModeWidth = 800;
constexpr int64_t kMinModeHeight = 600;
// Rates outside this range are driver artefacts, not usable modes.
constexpr double kMinRefreshRateExclusive = 20;
constexpr double kMaxRefreshRate = 500;
// Used when neither a listed nor a current rate is known, and the value that nearby listed rates
// such as 59 or 61 are offered as.
constexpr double kStandardRefreshRate = 60;

// Throws instead of skipping the mode, so a single malformed map aborts the caller's whole list. A
// missing key and a NaN or infinite value end here too, because numberIn returns nothing for them.
double requiredNumber(const ModeMap& mode, const std::string& key) {
    const std::optional<double> value = numberIn(mode, key);
    if (!value) throw ModeFormatError("display mode: \"" + key + "\" is not a number");
    return *value;
}

// Rates that agree to two decimals give the same text, so 59.94 and 59.9401 count as one rate in
// the duplicate key.
std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Rounding halves away from zero, as the rate shown to the user does.
double wholeHertz(double rate) {
    return std::round(rate);
}

} // namespace

std::optional<double> numberIn(const ModeMap& mode, const std::string& key) {
    const auto found = mode.find(key);
    if (found == mode.end()) return std::nullopt;
    if (const auto* number = found->second.getIf<double>()) {
        // NaN and infinity count as absent, so callers can compare and sort the result without
        // checking for them.
        if (!std::isfinite(*number)) return std::nullopt;
        return *number;
    }
    if (const std::optional<int64_t> integer = found->second.asInteger())
        return static_cast<double>(*integer);
    return std::nullopt;
}

// The default mark needs a selected display that matchMonitor recognises and a size exactly equal
// to that model's. For a model of 2560 by 1440 a HiDPI mode of that size reads "2560 × 1440
// (HiDPI) (Default)" in a non-Chinese UI.
std::string formatResolutionName(int64_t width, int64_t height, bool isHiDPI, const NameContext& context) {
    const std::string base = std::to_string(width) + " × " + std::to_string(height);
    const MonitorInfo* model =
        context.selectedDisplay ? Constants::matchMonitor(*context.selectedDisplay) : nullptr;
    const bool native = model != nullptr && static_cast<double>(width) == model->width &&
                        static_cast<double>(height) == model->height;
    if (!native) return isHiDPI ? base + " (HiDPI)" : base;
    return base + " " + (isHiDPI ? "(HiDPI) " : "") + (context.chineseUi ? "(默认)" : "(Default)");
}

std::vector<ResolutionEntry> processResolutions(const std::vector<ModeMap>& rawModes,
                                                const NameContext& context) {
    std::vector<ResolutionEntry> entries;
    std::set<std::string> seen;
    for (const ModeMap& mode : rawModes) {
        // All three values are read before any filter applies, so even a mode that would be
        // dropped for its size throws when one of them is not numeric.
        const double rawWidth = requiredNumber(mode, key::kWidth);
        const double rawHeight = requiredNumber(mode, key::kHeight);
        const double refreshRate = requiredNumber(mode, key::kRefreshRate);
        // Guard the integer conversion against sizes no display has.
        if (!(rawWidth >= 1 && rawWidth <= kMaxModeSide && rawHeight >= 1 && rawHeight <= kMaxModeSide))
            continue;
        ResolutionEntry entry;
        // Drops the fraction, so 1920.7 becomes 1920; processRefreshRates and refreshRateForSize
        // truncate the same way to find the modes of this size again.
        entry.width = static_cast<int64_t>(rawWidth);
        entry.height = static_cast<int64_t>(rawHeight);
        if (entry.width < kMinModeWidth || entry.height < kMinModeHeight) continue;
        if (refreshRate <= kMinRefreshRateExclusive || refreshRate > kMaxRefreshRate) continue;
        const std::optional<double> pixelWidth = numberIn(mode, "pixelWidth");
        const std::optional<double> pixelHeight = numberIn(mode, "pixelHeight");
        // A pixel size that is missing, negative or above 65536 (4 × 16384) is replaced by the
        // logical size, which makes the mode look unscaled. The limit also keeps the cast in
        // range.
        entry.pixelWidth = pixelWidth && *pixelWidth >= 0 && *pixelWidth <= kMaxModeSide * 4
                               ? static_cast<int64_t>(*pixelWidth)
                               : entry.width;
        entry.pixelHeight = pixelHeight && *pixelHeight >= 0 && *pixelHeight <= kMaxModeSide * 4
                                ? static_cast<int64_t>(*pixelHeight)
                                : entry.height;
        const std::optional<double> scaleFactor = numberIn(mode, "scaleFactor");
        // Derived from the widths when not reported: 3840 pixels over a width of 1920 gives 2. The
        // width is at least 800 here, so the division is never by zero.
        entry.scaleFactor = scaleFactor
                                ? *scaleFactor
                                : static_cast<double>(entry.pixelWidth) / static_cast<double>(entry.width);
        // Only a real bool is taken as the flag; otherwise the mode counts as HiDPI when it has
        // more pixels than its logical size on either side.
        const auto hiDpi = mode.find("isHiDPI");
        const bool* hiDpiFlag = hiDpi == mode.end() ? nullptr : hiDpi->second.getIf<bool>();
        entry.isHiDPI =
            hiDpiFlag ? *hiDpiFlag : entry.width < entry.pixelWidth || entry.height < entry.pixelHeight;
        entry.refreshRate = refreshRate;
        entry.resolutionKey = std::to_string(entry.width) + "x" + std::to_string(entry.height);
        const std::string key =
            entry.resolutionKey + "@" + twoDecimals(refreshRate) + "#" + (entry.isHiDPI ? "true" : "false");
        if (!seen.insert(key).second) continue;
        entry.name = formatResolutionName(entry.width, entry.height, entry.isHiDPI, context);
        entries.push_back(std::move(entry));
    }

    // Groups by size in the order of their first entry; the best mode of each stays.
    std::vector<std::string> order;
    std::map<std::string, std::vector<ResolutionEntry>> groups;
    for (ResolutionEntry& entry : entries) {
        auto [group, added] = groups.try_emplace(entry.resolutionKey);
        if (added) order.push_back(entry.resolutionKey);
        group->second.push_back(std::move(entry));
    }
    std::vector<ResolutionEntry> kept;
    for (const std::string& key : order) {
        std::vector<ResolutionEntry>& group = groups[key];
        // HiDPI outranks scale factor, which outranks refresh rate: a HiDPI mode at 60 Hz beats a
        // plain one at 144 Hz. The kept entry's refreshRate is therefore not necessarily the
        // highest that size has.
        std::stable_sort(group.begin(), group.end(), [](const ResolutionEntry& a, const ResolutionEntry& b) {
            if (a.isHiDPI != b.isHiDPI) return a.isHiDPI;
            if (a.scaleFactor != b.scaleFactor) return a.scaleFactor > b.scaleFactor;
            return a.refreshRate > b.refreshRate;
        });
        kept.push_back(std::move(group.front()));
    }
    // Equal areas are ordered by width: 1600 × 900 and 1440 × 1000 both cover 1440000, and the
    // wider comes first. Sides are at most 16384, so the products cannot overflow.
    std::stable_sort(kept.begin(), kept.end(), [](const ResolutionEntry& a, const ResolutionEntry& b) {
        const int64_t pixelsA = a.width * a.height;
        const int64_t pixelsB = b.width * b.height;
        if (pixelsA != pixelsB) return pixelsA > pixelsB;
        return a.width > b.width;
    });
    return kept;
}

std::optional<int> calculateCurrentResolutionIndex(std::vector<ResolutionEntry>& entries,
                                                   const NameContext& context) {
    if (!context.selectedDisplay || entries.empty()) return std::nullopt;
    const double rawWidth = context.selectedDisplay->width;
    const double rawHeight = context.selectedDisplay->height;
    // Written as a negated range so that NaN, which fails every comparison, is rejected before the
    // casts below.
    if (!(rawWidth >= 0 && rawWidth <= kMaxModeSide && rawHeight >= 0 && rawHeight <= kMaxModeSide))
        return std::nullopt;
    const auto width = static_cast<int64_t>(rawWidth);
    const auto height = static_cast<int64_t>(rawHeight);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].width == width && entries[i].height == height) return static_cast<int>(i);
    }
    // The scale factor and HiDPI flag keep their defaults, 1 and false.
    ResolutionEntry current;
    current.name = formatResolutionName(width, height, false, context);
    current.width = current.pixelWidth = width;
    current.height = current.pixelHeight = height;
    current.refreshRate = kStandardRefreshRate;
    current.resolutionKey = std::to_string(width) + "x" + std::to_string(height);
    current.inserted = true;
    // Every other entry moves down by one, so indexes taken before this call no longer fit.
    entries.insert(entries.begin(), std::move(current));
    return 0;
}

std::vector<double> processRefreshRates(const std::vector<ModeMap>& rawModes, int64_t width, int64_t height,
                                        std::optional<double> currentRate) {
    // The set removes exact duplicates and sorts; rounding is left to filterWindowsRefreshRates.
    std::set<double> rates;
    for (const ModeMap& mode : rawModes) {
        const double modeWidth = requiredNumber(mode, key::kWidth);
        const double modeHeight = requiredNumber(mode, key::kHeight);
        const double rate = requiredNumber(mode, key::kRefreshRate);
        if (std::trunc(modeWidth) == static_cast<double>(width) &&
            std::trunc(modeHeight) == static_cast<double>(height))
            rates.insert(rate);
    }
    if (rates.empty()) return {currentRate.value_or(kStandardRefreshRate)};
    return filterWindowsRefreshRates(std::vector<double>(rates.begin(), rates.end()), currentRate);
}

std::optional<double> refreshRateForSize(const std::vector<ModeMap>& rawModes, int64_t width, int64_t height,
                                         std::optional<double> currentRate) {
    std::set<double> rates;
    for (const ModeMap& mode : rawModes) {
        const double modeWidth = requiredNumber(mode, key::kWidth);
        const double modeHeight = requiredNumber(mode, key::kHeight);
        const double rate = requiredNumber(mode, key::kRefreshRate);
        if (std::trunc(modeWidth) == static_cast<double>(width) &&
            std::trunc(modeHeight) == static_cast<double>(height) && std::isfinite(rate) && rate > 0)
            rates.insert(rate);
    }
    if (rates.empty()) return std::nullopt;
    if (!currentRate) return *rates.rbegin();
    // The match is exact, so a current rate of 59.94 does not match a listed 60 and goes on to the
    // search below.
    if (rates.count(*currentRate) != 0) return *currentRate;
    // With 60, 120 and 144 listed, a current rate of 100 finds 120 above it and steps back to 60;
    // 165 finds the end and steps back to 144; 50 finds 60 as the first element, so there is
    // nothing lower and 60 itself is returned.
    const auto above = rates.upper_bound(*currentRate);
    if (above != rates.begin()) return *std::prev(above);
    return *above;
}

// Listed rates 59.94, 75, 100 and 144 with a current rate of 75 give 60, 75 and 144: intermediate
// rates are left out unless current. When two of the three picks coincide, the set merges them and
// the list is shorter.
std::vector<double> filterWindowsRefreshRates(const std::vector<double>& rates,
                                              std::optional<double> currentRate) {
    std::set<double> rounded;
    for (double rate : rates) {
        const double whole = wholeHertz(rate);
        if (whole > 0) rounded.insert(whole);
    }
    if (rounded.empty()) return {currentRate ? wholeHertz(*currentRate) : kStandardRefreshRate};
    std::set<double> offered;
    if (std::any_of(rounded.begin(), rounded.end(),
                    [](double rate) { return std::abs(rate - kStandardRefreshRate) <= 1; }))
        offered.insert(kStandardRefreshRate);
    // Added whether or not a mode lists it, so the rate in use stays selectable.
    if (currentRate && *currentRate > 0) offered.insert(wholeHertz(*currentRate));
    offered.insert(*rounded.rbegin());
    return {offered.begin(), offered.end()};
}

double chooseShownRefreshRate(std::optional<double> rate, const std::vector<double>& offered) {
    if (rate && !offered.empty()) {
        if (std::find(offered.begin(), offered.end(), *rate) != offered.end()) return *rate;
        double nearest = offered.front();
        for (double candidate : offered) {
            // The strict comparison keeps the earlier candidate on a tie, which is the smaller one
            // only while the list is ascending: 90 against 60 and 120 gives 60.
            if (std::abs(candidate - *rate) < std::abs(nearest - *rate)) nearest = candidate;
        }
        return nearest;
    }
    return offered.empty() ? kStandardRefreshRate : offered.front();
}

} // namespace qelmor::app
