/*
 * Checks the geometry that puts a popup panel beside the taskbar. Each case supplies a screen, its
 * work area, an icon rectangle and a panel size; one test body derives the taskbar edge and the
 * panel's top-left corner from them and compares both with the table. The position function
 * receives the rectangles, not the edge, so the two results are checked separately.
 */
#include "app/shell/quick_panel_placement.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

constexpr QSize kPanel{360, 240};
constexpr int kMargin = 12;
const QRect kScreen{0, 0, 1920, 1080};

// The panel size comes last and has a default, so only a case that needs another size has to give
// one.
struct PlacementCase {
    const char* what;
    QRect screen;
    QRect available;
    QRect icon;
    TaskbarEdge edge;
    QPoint position;
    QSize panel = kPanel;
};

class QuickPanelPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(QuickPanelPlacement, SitsAgainstTheTaskbarAtTheIconInsideTheWorkArea) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(taskbarEdge(c.screen, c.available, c.icon), c.edge);
    const QPoint at = quickPanelPosition(c.screen, c.available, c.icon, c.panel, kMargin);
    EXPECT_EQ(at, c.position) << at.x() << "," << at.y();
    // Whatever the case, a panel that fits lies wholly inside the work area.
    if (c.panel.width() + 2 * kMargin <= c.available.width() &&
        c.panel.height() + 2 * kMargin <= c.available.height()) {
        // Holds for every case but the oversized panel, which the condition leaves out: 1000 + 24
        // exceeds the 800 available.
        EXPECT_TRUE(c.available.contains(QRect(at, c.panel)));
    }
}

// The panel is centred on the icon, then held 12 from the work area's edges. For the mid-bar icon,
// the centre 971 less half of 360 gives x 791, and 1032 - 240 - 12 gives y 780. Near the right
// end, x stops at 1920 - 360 - 12 = 1548. If the panel does not fit, the left and top limits win,
// hence {12, 12}. Tests are named by index, so inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Taskbars, QuickPanelPlacement,
    ::testing::Values(
        PlacementCase{"bottom, icon near the right end",
                      kScreen,
                      {0, 0, 1920, 1032},
                      {1800, 1044, 24, 24},
                      TaskbarEdge::bottom,
                      {1548, 780}},
        PlacementCase{"bottom, icon mid-bar: centred on it",
                      kScreen,
                      {0, 0, 1920, 1032},
                      {960, 1044, 24, 24},
                      TaskbarEdge::bottom,
                      {791, 780}},
        PlacementCase{"top", kScreen, {0, 48, 1920, 1032}, {1800, 12, 24, 24}, TaskbarEdge::top, {1548, 60}},
        PlacementCase{"left, icon low: kept above the bottom",
                      kScreen,
                      {64, 0, 1856, 1080},
                      {20, 1000, 24, 24},
                      TaskbarEdge::left,
                      {76, 828}},
        PlacementCase{"right, icon mid-height",
                      kScreen,
                      {0, 0, 1856, 1080},
                      {1876, 500, 24, 24},
                      TaskbarEdge::right,
                      {1484, 391}},
        PlacementCase{"auto-hidden taskbar: the icon's nearest edge",
                      kScreen,
                      kScreen,
                      {1880, 4, 24, 24},
                      TaskbarEdge::top,
                      {1548, 12}},
        PlacementCase{"no panel and no icon place: bottom-right corner",
                      kScreen,
                      kScreen,
                      {},
                      TaskbarEdge::bottom,
                      {1548, 828}},
        PlacementCase{"right taskbar, no icon place: its bottom end",
                      kScreen,
                      {0, 0, 1856, 1080},
                      {},
                      TaskbarEdge::right,
                      {1484, 828}},
        PlacementCase{"a second screen above-right of the first",
                      {1920, -200, 1280, 1024},
                      {1920, -200, 1280, 984},
                      {3100, 790, 24, 24},
                      TaskbarEdge::bottom,
                      {2828, 532}},
        PlacementCase{"a panel larger than the work area keeps its corner on it",
                      {0, 0, 800, 600},
                      {0, 0, 800, 552},
                      {700, 560, 24, 24},
                      TaskbarEdge::bottom,
                      {12, 12},
                      QSize(1000, 700)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace qelmor::app
