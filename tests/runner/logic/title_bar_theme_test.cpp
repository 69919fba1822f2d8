/*
 * Checks that the optional light-theme setting decides attribute 20 (0 gives 1, 1 gives 0, a
 * missing value leaves it out) while the two colours stay the same.
 */
#include "runner/logic/title_bar_theme.h"

#include <gtest/gtest.h>

using namespace qelmor::runner;

TEST(TitleBarTheme, DarkModeFollowsTheAppThemeAndCaptionColoursAreFixed) {
    // Colours are COLORREFs, 0x00BBGGRR: this one is red EA, green F6, blue FF.
    const DwmAttribute caption{35, 0x00FFF6EA};
    const DwmAttribute text{36, 0x001E1C1A};
    struct Case {
        const char* what;
        std::optional<uint32_t> appsUseLightTheme;
        std::vector<DwmAttribute> expected;
    };
    const Case cases[] = {
        {"dark apps (0)", 0u, {{20, 1}, caption, text}},
        {"light apps (1)", 1u, {{20, 0}, caption, text}},
        {"value missing: dark mode left alone", std::nullopt, {caption, text}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titleBarAttributes(c.appsUseLightTheme), c.expected) << c.what;
    }
}
