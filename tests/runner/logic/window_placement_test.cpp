/*
 * Checks that scaleForDpi multiplies each value of a rectangle by dpi / 96 and drops the fraction
 * toward zero, for negative origins as well.
 */
#include "runner/logic/window_placement.h"

#include <gtest/gtest.h>

using qelmor::runner::kInitialWindowLogicalRect;
using qelmor::runner::scaleForDpi;
using qelmor::runner::WindowRect;

TEST(InitialWindowPlacement, ScalesEachValueByMonitorDpiAndTruncates) {
    struct Case {
        unsigned dpi;
        WindowRect expected;
    };
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   // 100 %
        {120, {12, 12, 1600, 900}},  // 125 %: 12.5 truncated, not rounded
        {144, {15, 15, 1920, 1080}}, // 150 %
        {168, {17, 17, 2240, 1260}}, // 175 %: 17.5 truncated
        {192, {20, 20, 2560, 1440}}, // 200 %
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaleForDpi(kInitialWindowLogicalRect, c.dpi), c.expected) << "dpi " << c.dpi;
    }
}

TEST(InitialWindowPlacement, TruncatesTowardZeroForNegativeOrigins) {
    // A monitor left of the primary one has negative coordinates.
    const WindowRect scaled = scaleForDpi({-10, -3, 100, 1}, 120);
    // The factor is 120 / 96 = 1.25: -10 gives -12.5 and then -12, -3 gives -3.75 and then -3.
    // Rounding down would give -13 and -4.
    EXPECT_EQ(scaled, (WindowRect{-12, -3, 125, 1}));
}
