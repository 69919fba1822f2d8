// The resolution and refresh-rate catalogue and the layout placement: pure rules.
#include "app/modules/system_display_settings/display_catalogue.h"
#include "app/modules/system_display_settings/display_layout.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using engine::EncodableValue;

// Builds a mode whose three values are all doubles; the integer form is covered separately in
// ANonNumericModeFailsTheWholeList.
ModeMap mode(double width, double height, double rate) {
    return ModeMap{{"width", EncodableValue(width)},
                   {"height", EncodableValue(height)},
                   {"refreshRate", EncodableValue(rate)}};
}

// Without vendor and product the display matches no known model, so names built from it carry no
// default mark.
DisplayInfo displayOf(double width, double height, std::optional<int64_t> vendor = {},
                      std::optional<int64_t> product = {}) {
    DisplayInfo display;
    display.displayId = 1;
    display.width = width;
    display.height = height;
    display.vendorId = vendor;
    display.productId = product;
    return display;
}

std::vector<std::string> names(const std::vector<ResolutionEntry>& entries) {
    std::vector<std::string> result;
    for (const ResolutionEntry& entry : entries)
        result.push_back(entry.name);
    return result;
}

// The 59 Hz mode is listed beside 60 only while the display runs at 59; at 144 the rates are just
// 60 and 144. A current rate that no mode has, such as 59.6, is not added to the list, and the
// shown rate is the nearest one, 60 rather than 75. A size without modes still yields a list
// holding 60, so there is something to show even when the current rate is unknown.
TEST(Catalogue, WorkedExamples) {
    const std::vector<ModeMap> raw{mode(1920, 1080, 59), mode(1920, 1080, 60), mode(1920, 1080, 144),
                                   mode(1280, 720, 60)};
    struct Case {
        const char* what;
        std::vector<ModeMap> raw;
        std::optional<double> currentRate;
        std::vector<double> rates;
        double shownRate;
    };
    const Case cases[] = {
        {"running 144 Hz", raw, 144, {60, 144}, 144},
        {"running 59 Hz", raw, 59, {59, 60, 144}, 59},
        {"fractional 59.6 between 60 and 75",
         {mode(1920, 1080, 60), mode(1920, 1080, 75)},
         59.6,
         {60, 75},
         60},
        {"only 75 Hz modes", {mode(1920, 1080, 75)}, 75, {75}, 75},
        {"no mode of the size", {mode(1280, 720, 60)}, std::nullopt, {60}, 60},
    };
    for (const Case& c : cases) {
        const std::vector<double> rates = processRefreshRates(c.raw, 1920, 1080, c.currentRate);
        EXPECT_EQ(rates, c.rates) << c.what;
        EXPECT_EQ(chooseShownRefreshRate(c.currentRate, rates), c.shownRate) << c.what;
    }

    // The three 1920 × 1080 modes fold into one entry that carries their highest rate, 144, so
    // four modes give two entries. The display's own size is the first of them, hence index 0.
    NameContext context{displayOf(1920, 1080), false};
    std::vector<ResolutionEntry> entries = processResolutions(raw, context);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"1920 × 1080", "1280 × 720"}));
    EXPECT_EQ(entries[0].refreshRate, 144);
    EXPECT_EQ(entries[0].resolutionKey, "1920x1080");
    EXPECT_FALSE(entries[0].isHiDPI);
    EXPECT_EQ(entries[0].scaleFactor, 1);
    EXPECT_EQ(calculateCurrentResolutionIndex(entries, context), 0);
}

// A new size keeps the rate when it has it, else takes the highest below,
// else the lowest above; a size no mode has gives nothing.
TEST(Catalogue, ANewSizeTakesTheNearestRateItOffers) {
    const std::vector<ModeMap> raw{mode(1680, 1050, 60), mode(1680, 1050, 50), mode(1280, 720, 60),
                                   mode(1280, 720, 120), mode(1920, 1200, 59.94)};
    struct Case {
        int64_t width;
        int64_t height;
        std::optional<double> currentRate;
        std::optional<double> chosen;
    };
    // Nearest does not mean the smallest difference: from 100 Hz, 1280 × 720 takes 60 although 120
    // is closer, because a lower rate wins whenever there is one. From 30 Hz nothing lies below,
    // so the lowest above, 60, is taken. A current 60 on a size that offers only 59.94 gives
    // 59.94. With no current rate the 1680 × 1050 case gives its highest, 60.
    const Case cases[] = {
        {1680, 1050, 60, 60},           {1680, 1050, 75, 60},          {1680, 1050, 55, 50},
        {1680, 1050, 144, 60},          {1280, 720, 100, 60},          {1280, 720, 30, 60},
        {1280, 720, 120, 120},          {1920, 1200, 60, 59.94},       {1920, 1200, 144, 59.94},
        {1680, 1050, std::nullopt, 60}, {1024, 768, 60, std::nullopt},
    };
    for (const Case& c : cases) {
        // In the trace -1 stands for an unknown current rate.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " from " +
                     std::to_string(c.currentRate.value_or(-1)));
        EXPECT_EQ(refreshRateForSize(raw, c.width, c.height, c.currentRate), c.chosen);
    }
}

// A size survives only through a mode whose size and rate both pass. 1600 × 900 disappears since
// 20 and 600 Hz are both out of range, while 1024 × 576 goes and 1024 × 768 stays at the same
// width and rate. 500 Hz is still accepted, so 1280 × 1024 keeps both its modes and shows the
// higher rate.
TEST(Catalogue, SizesAndRatesOutsideTheUsableRangeAreDropped) {
    const std::vector<ModeMap> raw{mode(640, 480, 60),    mode(1024, 576, 60),  mode(1024, 768, 60),
                                   mode(1600, 900, 20),   mode(1600, 900, 600), mode(1280, 1024, 500),
                                   mode(20000, 1080, 60), mode(1280, 1024, 75)};
    const std::vector<ResolutionEntry> entries = processResolutions(raw, NameContext{});
    EXPECT_EQ(names(entries), (std::vector<std::string>{"1280 × 1024", "1024 × 768"}));
    EXPECT_EQ(entries[0].refreshRate, 500); // the highest kept rate of the size
}

// Order follows the pixel count, not the width alone. 1600 × 1200 and 1200 × 1600 both have
// 1,920,000 pixels, so the wider one comes first; 1920 × 1080 with 2,073,600 precedes them. The
// input lists the narrow one first, so merely keeping the input order would fail.
TEST(Catalogue, LargestFirstWithEqualPixelCountsByWidth) {
    const std::vector<ModeMap> raw{mode(1200, 1600, 60), mode(1600, 1200, 60), mode(2560, 1440, 60),
                                   mode(1920, 1080, 60)};
    EXPECT_EQ(names(processResolutions(raw, NameContext{})),
              (std::vector<std::string>{"2560 × 1440", "1920 × 1080", "1600 × 1200", "1200 × 1600"}));
}

// The mark needs both a known vendor and product pair and that model's native size: 1920 × 1080 on
// the same display goes without it, and so does 1920 × 1200 on a display without ids. The second
// context value selects the Chinese wording. The HiDPI tag comes before the mark.
TEST(Catalogue, NativeSizeOfAKnownModelCarriesTheDefaultMark) {
    const DisplayInfo companion = displayOf(1920, 1200, 7908, 16704);
    EXPECT_EQ(formatResolutionName(1920, 1200, false, {companion, false}), "1920 × 1200 (Default)");
    EXPECT_EQ(formatResolutionName(1920, 1200, false, {companion, true}), "1920 × 1200 (默认)");
    EXPECT_EQ(formatResolutionName(1920, 1200, true, {companion, false}), "1920 × 1200 (HiDPI) (Default)");
    EXPECT_EQ(formatResolutionName(1920, 1080, true, {companion, false}), "1920 × 1080 (HiDPI)");
    EXPECT_EQ(formatResolutionName(1920, 1200, false, {displayOf(1920, 1200), false}), "1920 × 1200");
}

// A portrait display reports 1200 × 1920 while its modes are landscape, so no mode has the current
// size and two modes end up as three entries. The extra entry stands first although 1920 × 1200
// has as many pixels and is wider, so the usual sorting does not apply to it. It is flagged as
// inserted, has a rate of 60 and carries no default mark, which stays with the landscape entry.
TEST(Catalogue, RotatedCurrentSizeIsInsertedAtTheTop) {
    NameContext context{displayOf(1200, 1920, 7908, 16704), false};
    std::vector<ResolutionEntry> entries =
        processResolutions({mode(1920, 1200, 60), mode(1280, 800, 60)}, context);
    // The index is asked for before the entries are checked, since the call receives the same list
    // and the checks describe its state afterwards.
    EXPECT_EQ(calculateCurrentResolutionIndex(entries, context), 0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "1200 × 1920");
    EXPECT_TRUE(entries[0].inserted);
    EXPECT_EQ(entries[0].refreshRate, 60);
    EXPECT_EQ(entries[1].name, "1920 × 1200 (Default)");
    // A default context gives no current size to look for, so the result is no index rather than
    // 0.
    NameContext none;
    EXPECT_EQ(calculateCurrentResolutionIndex(entries, none), std::nullopt);
}

// One malformed mode is not skipped: the valid 1280 × 720 beside it is lost too, because the error
// leaves the function instead of a partial list. Text that looks like a number, "60", counts as
// malformed.
TEST(Catalogue, ANonNumericModeFailsTheWholeList) {
    ModeMap broken = mode(1920, 1080, 60);
    broken["refreshRate"] = EncodableValue("60");
    EXPECT_THROW(processResolutions({mode(1280, 720, 60), broken}, NameContext{}), ModeFormatError);
    EXPECT_THROW(processRefreshRates({broken}, 1920, 1080, 60), ModeFormatError);
    // Integers count as numbers.
    ModeMap integral{{"width", EncodableValue(int32_t{1920})},
                     {"height", EncodableValue(int32_t{1080})},
                     {"refreshRate", EncodableValue(int32_t{60})}};
    EXPECT_EQ(processResolutions({integral}, NameContext{}).size(), 1u);
}

TEST(Layout, PlacementExamples) {
    auto at = [](double x, double y, double width, double height) {
        DisplayInfo display;
        display.x = x;
        display.y = y;
        display.width = width;
        display.height = height;
        return display;
    };
    struct Case {
        const char* what;
        std::vector<DisplayInfo> displays;
        double areaWidth, areaHeight;
        std::vector<LayoutRect> rects;
    };
    // The scale is the smaller of the two ratios that fit the bounds into the area. For one 1920 ×
    // 1080 display in 600 × 300 these are 0.3125 and 0.2778, so height decides and the 533.33 wide
    // rectangle is centred with 33.33 on each side.
    const double oneScale = 300.0 / 1080;
    // Two displays side by side span 3840, so width decides: 600 / 3840 = 0.15625. With a tallest
    // display of 1200 the drawing is 187.5 high and starts at 56.25; the 1080 display shares that
    // top edge rather than being centred by itself. When the second display lies at x = -1920 the
    // bounds begin there, which moves the primary to left = 300.
    const double twoScale = 600.0 / 3840;
    const Case cases[] = {
        {"one display",
         {at(0, 0, 1920, 1080)},
         600,
         300,
         {{(600 - 1920 * oneScale) / 2, 0, 1920 * oneScale, 300}}},
        {"side by side",
         {at(0, 0, 1920, 1080), at(1920, 0, 1920, 1200)},
         600,
         300,
         {{0, (300 - 1200 * twoScale) / 2, 1920 * twoScale, 1080 * twoScale},
          {1920 * twoScale, (300 - 1200 * twoScale) / 2, 1920 * twoScale, 1200 * twoScale}}},
        {"left of the primary",
         {at(0, 0, 1920, 1080), at(-1920, 0, 1920, 1080)},
         600,
         300,
         {{300, (300 - 1080 * twoScale) / 2, 300, 1080 * twoScale},
          {0, (300 - 1080 * twoScale) / 2, 300, 1080 * twoScale}}},
    };
    for (const Case& c : cases) {
        // The bounds are dereferenced unchecked, so each case needs at least one display.
        const LayoutPlacement placement = placeLayout(*layoutBounds(c.displays), c.areaWidth, c.areaHeight);
        for (size_t i = 0; i < c.displays.size(); ++i) {
            const LayoutRect rect = placement.rectOf(c.displays[i]);
            EXPECT_NEAR(rect.left, c.rects[i].left, 1e-9) << c.what << " " << i;
            EXPECT_NEAR(rect.top, c.rects[i].top, 1e-9) << c.what << " " << i;
            EXPECT_NEAR(rect.width, c.rects[i].width, 1e-9) << c.what << " " << i;
            EXPECT_NEAR(rect.height, c.rects[i].height, 1e-9) << c.what << " " << i;
        }
    }
    EXPECT_NEAR(oneScale * 1920, 533.333, 1e-3);
}

TEST(Layout, TapsFindTheFirstRectangleEdgesIncludedAndGapsFindNothing) {
    auto at = [](double x, double width) {
        DisplayInfo display;
        display.x = x;
        display.width = width;
        display.height = 1000;
        return display;
    };
    // Two 1000-wide displays with a 1000 gap between them, in an area of 300 × 100.
    const std::vector<DisplayInfo> displays{at(0, 1000), at(2000, 1000)};
    // The bounds are 3000 × 1000, giving a scale of 0.1 and rectangles from 0 to 100 and from 200
    // to 300, each 100 high. A tap at x = 150 therefore lies in the gap, and one at 250 hits the
    // second display.
    EXPECT_EQ(displayAt(displays, 300, 100, 0, 0), 0u);
    EXPECT_EQ(displayAt(displays, 300, 100, 100, 100), 0u); // bottom-right corner
    EXPECT_EQ(displayAt(displays, 300, 100, 150, 50), std::nullopt);
    EXPECT_EQ(displayAt(displays, 300, 100, 250, 50), 1u);
    EXPECT_EQ(displayAt({}, 300, 100, 10, 10), std::nullopt);
    // Degenerate arrangements and areas draw nothing and select nothing.
    EXPECT_EQ(placeLayout(LayoutBounds{0, 0, 0, 100}, 300, 100).scale, 0);
    // This display has a height but no width, so even a tap on its own origin selects nothing.
    EXPECT_EQ(displayAt({at(0, 0)}, 300, 100, 0, 0), std::nullopt);
}

} // namespace
} // namespace qelmor::app
