/*
 * Checks the frame's layout arithmetic and list rules by calling them with fixed numbers; no test
 * here opens a window. Scale factors, dropdown placement, thumb radii and toast origins are
 * calculations compared with exact or nearly exact results. The menu and route tests drive objects
 * that keep state and count their signals, so an action that should have no effect is also seen to
 * stay silent. The page tests first fill an AppModules through registerPageModules, because
 * routes, page URLs and navigation items are all read from it.
 */
#include "app/frame/app_modules.h"
#include "app/frame/app_pages.h"
#include "app/frame/dropdown_menu.h"
#include "app/frame/ring_slider_thumb_shape.h"
#include "app/frame/screen_adapter.h"
#include "app/frame/simple_toast.h"
#include "app/modules/home/navigation.h"
#include "log_capture.h"
#include "tests/support/home_pages.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace qelmor::app {
namespace {

// Factors are the view's size over a canvas of 1200 by 800: 800 / 1200 gives 0.667 and 900 / 800
// gives 1.125. A height of 600 counts as 700, and 700 / 800 gives 0.875. The radius takes the
// smaller of the two factors, 0.667 in the small view and 1.125 in the wide one.
TEST(Scaling, FactorsOfTheDesignCanvas) {
    const ScaleFactors small = scaleFactors(800, 600);
    EXPECT_NEAR(small.width, 0.667, 0.001);
    EXPECT_NEAR(small.height, 0.875, 0.001); // heights stop shrinking at 700
    EXPECT_NEAR(small.radius, 0.667, 0.001);

    const ScaleFactors design = scaleFactors(1200, 800);
    EXPECT_DOUBLE_EQ(design.width, 1);
    EXPECT_DOUBLE_EQ(design.height, 1);

    const ScaleFactors wide = scaleFactors(2400, 900);
    EXPECT_DOUBLE_EQ(wide.width, 2);
    EXPECT_DOUBLE_EQ(wide.height, 1.125);
    EXPECT_DOUBLE_EQ(wide.radius, 1.125);
}

// Each setter announces its own change, so setting both sides gives two signals, and the factors
// are up to date without a further call.
TEST(Scaling, AdapterFollowsTheViewSize) {
    ScreenAdapter adapter;
    int changes = 0;
    QObject::connect(&adapter, &ScreenAdapter::changed, [&] { ++changes; });
    adapter.setViewWidth(800);
    adapter.setViewHeight(600);
    EXPECT_EQ(changes, 2);
    EXPECT_NEAR(adapter.widthFactor(), 0.667, 0.001);
    EXPECT_NEAR(adapter.heightFactor(), 0.875, 0.001);
}

// One row of the placement table: the button's top and height, the window's height, and the two
// expected answers. An empty top stands for a button without a position.
struct PlacementCase {
    std::optional<double> top;
    double height;
    double window;
    bool above;
    double maxHeight;
};

TEST(DropdownGeometryTest, AboveOrBelowAndMaximumListHeight) {
    // The room above is top, the room below is window - top - height. Between the limits of 100
    // and 200 the list gets 24 less than the larger room: {100, 40, 330} leaves 190 below and
    // gives 166, {206, 40, 300} has 206 above and gives 182. {40, 40, 190} would come to 110 - 24
    // = 86 and is held at 100; {300, 40, 510} would come to 276 and is held at 200.
    const PlacementCase cases[] = {
        // bottom edge 100 above the window's bottom, top 500: above.
        {500, 40, 640, true, 200},
        // 170 between the bottom edge and the window's bottom: below.
        {300, 40, 510, false, 200},
        // little room either side: below, the larger side minus 8.
        {150, 40, 330, false, 126},
        {40, 40, 190, false, 100},
        // room below between 180 and 200: that room minus 8.
        {100, 40, 330, false, 166},
        {100, 40, 336, false, 172},
        // room only above, between 180 and 200.
        {206, 40, 300, false, 182},
        {std::nullopt, 40, 640, false, 200},
    };
    // EXPECT lets the other rows run after a mismatch. The message names the row by its top and
    // window, with -1 for an empty top.
    for (const auto& c : cases) {
        EXPECT_EQ(DropdownGeometry::showAbove(c.top, c.height, c.window), c.above)
            << "top " << c.top.value_or(-1) << " window " << c.window;
        EXPECT_DOUBLE_EQ(DropdownGeometry::maxMenuHeight(c.top, c.height, c.window), c.maxHeight)
            << "top " << c.top.value_or(-1) << " window " << c.window;
    }
}

TEST(DropdownGeometryTest, PlacementHeightOffsetAndWidths) {
    EXPECT_DOUBLE_EQ(DropdownGeometry::placementHeight(12), 200);
    EXPECT_DOUBLE_EQ(DropdownGeometry::placementHeight(3), 96);
    // Below the button the offset does not need the list's height. Above it, the list moves up by
    // its own height and 4 more: 96 + 4 = 100 for three items, 200 + 4 = 204 for twelve.
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuOffset(false, 3), 40);
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuOffset(true, 3), -100);
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuOffset(true, 12), -204);

    // The text's width grows by 98 and is then held between 180 and 350: 100 gives 198, 40 would
    // give 138 and becomes 180, 400 would give 498 and becomes 350.
    EXPECT_DOUBLE_EQ(DropdownGeometry::buttonWidth(std::nullopt), 180);
    EXPECT_DOUBLE_EQ(DropdownGeometry::buttonWidth(40), 180);
    EXPECT_DOUBLE_EQ(DropdownGeometry::buttonWidth(100), 198);
    EXPECT_DOUBLE_EQ(DropdownGeometry::buttonWidth(400), 350);

    // The widest measured item decides, not the first, and 400 is the upper limit even for an item
    // of 900.
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuWidth(std::nullopt, {}), 120);
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuWidth(198, {50.0, 299.5}), 352);  // the list's padding too
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuWidth(198, {std::nullopt}), 198); // failed measure: button width
    EXPECT_DOUBLE_EQ(DropdownGeometry::menuWidth(198, {900.0}), 400);
}

TEST(DropdownMenuStateTest, CloseAllMenusClosesEveryOpenMenu) {
    DropdownMenuState first;
    DropdownMenuState second;
    DropdownMenuState closed;
    // The items have to be set before opening, because a menu without items refuses to open.
    for (DropdownMenuState* menu : {&first, &second, &closed})
        menu->setItemCount(3);
    first.openMenu();
    second.toggleMenu();
    ASSERT_TRUE(first.isOpen());
    ASSERT_TRUE(second.isOpen());
    // Counted on the menu that was never opened: closing everything must not announce a change
    // where there is none.
    int closedSignals = 0;
    QObject::connect(&closed, &DropdownMenuState::openChanged, [&] { ++closedSignals; });

    DropdownMenuState::closeAllMenus();
    EXPECT_FALSE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(closedSignals, 0);
}

TEST(DropdownMenuStateTest, EmptyOrOverlaylessMenuStaysClosed) {
    DropdownMenuState empty;
    empty.openMenu();
    EXPECT_FALSE(empty.isOpen());

    DropdownMenuState noOverlay;
    // This menu has items, so the missing overlay is the only reason left for it to stay closed.
    noOverlay.setItemCount(2);
    noOverlay.setOverlayAvailable(false);
    testing::LogCapture log;
    noOverlay.toggleMenu();
    EXPECT_FALSE(noOverlay.isOpen());
    EXPECT_NE(log.take().find("[W] CustomDropdownMenu: No Overlay widget found, cannot open menu"),
              std::string::npos);
}

TEST(DropdownMenuStateTest, RegistryHoldsLiveMenusOnly) {
    // The registry is static and may already hold other menus, so the test compares with the size
    // found at the start instead of with zero.
    const size_t before = DropdownMenuState::registry().size();
    auto menu = std::make_unique<DropdownMenuState>();
    EXPECT_EQ(DropdownMenuState::registry().size(), before + 1);
    menu.reset();
    EXPECT_EQ(DropdownMenuState::registry().size(), before);
    DropdownMenuState::closeAllMenus(); // nothing dangling
}

// Two items carry the value 2, at indexes 1 and 2, and the lower index wins. A value that is not
// in the list and an invalid QVariant both give -1.
TEST(DropdownRulesTest, SelectedItemIsTheFirstWithAnEqualValue) {
    const QVariantList items{QVariantMap{{"value", 1}, {"text", "A"}},
                             QVariantMap{{"value", 2}, {"text", "B"}},
                             QVariantMap{{"value", 2}, {"text", "C"}}};
    EXPECT_EQ(DropdownRules::indexOfValue(items, 2), 1);
    EXPECT_EQ(DropdownRules::indexOfValue(items, 7), -1);
    EXPECT_EQ(DropdownRules::indexOfValue(items, QVariant()), -1);
}

// The ring is centred on the radius: 10 - 1.5 and 10 + 1.5 for a width of 3. The disc reaches 1
// past the ring's inner edge, 8.5 + 1 = 9.5, so no gap shows between them; a width of 22 gives 10
// - 11 + 1 = 0. An invalid colour falls back to the default blue.
TEST(RingSliderThumb, DiscAndRingRadii) {
    const auto shape = RingSliderThumbShape::geometry(10, 3);
    EXPECT_DOUBLE_EQ(shape.discRadius, 9.5);
    EXPECT_DOUBLE_EQ(shape.ringInner, 8.5);
    EXPECT_DOUBLE_EQ(shape.ringOuter, 11.5);
    EXPECT_DOUBLE_EQ(RingSliderThumbShape::geometry(10, 22).discRadius, 0);
    EXPECT_DOUBLE_EQ(RingSliderThumbShape::geometry(10, 0).discRadius, 10); // clamped to R
    EXPECT_EQ(RingSliderThumbShape::ringColor(QColor()), QColor("#1677FF"));
    EXPECT_EQ(RingSliderThumbShape::ringColor(QColor("#00FF00")), QColor("#00FF00"));
}

// Centred cards take half of the free space: (1200 - 300) / 2 = 450 and (800 - 50) / 2 = 375. The
// top margin of 60 scales with the height factor, 60 * 0.875 = 52.5, and the bottom card lies at
// 800 - 50 - 60 = 690. The side margin is 20, so the right card starts at 1200 - 300 - 20 = 880.
TEST(ToastPlacement, CardOriginsAndSlideStarts) {
    using Position = SimpleToast::ToastPosition;
    EXPECT_EQ(ToastCardGeometry::origin(Position::topCenter, 1200, 800, 300, 50, 1, 1), QPointF(450, 60));
    EXPECT_EQ(ToastCardGeometry::origin(Position::topCenter, 800, 600, 300, 50, 0.5, 0.875),
              QPointF(250, 52.5));
    EXPECT_EQ(ToastCardGeometry::origin(Position::bottomCenter, 1200, 800, 300, 50, 1, 1), QPointF(450, 690));
    EXPECT_EQ(ToastCardGeometry::origin(Position::centerLeft, 1200, 800, 300, 50, 1, 1), QPointF(20, 375));
    EXPECT_EQ(ToastCardGeometry::origin(Position::centerRight, 1200, 800, 300, 50, 1, 1), QPointF(880, 375));
    EXPECT_EQ(ToastCardGeometry::slideStart(Position::topCenter), QPointF(0, -1));
    EXPECT_EQ(ToastCardGeometry::slideStart(Position::center), QPointF(0, -0.5));
    EXPECT_DOUBLE_EQ(ToastCardGeometry::cardWidth(100, 1), 200);
    EXPECT_DOUBLE_EQ(ToastCardGeometry::cardWidth(1000, 0.5), 200);
}

// The stack starts with the home page, so asking for it at once is already a repeat. Five calls
// that could change the stack upwards or fail leave one push, for the only route that was both
// known and not on top.
TEST(Routes, NavigatingToTheRouteOnTopDoesNothing) {
    AppModules modules;
    registerPageModules(modules);
    AppPages pages(modules);
    int pushes = 0;
    QObject::connect(&pages, &AppPages::pushed, [&] { ++pushes; });
    EXPECT_FALSE(pages.toNamed("/home"));
    EXPECT_TRUE(pages.toNamed("/settings"));
    EXPECT_FALSE(pages.toNamed("/settings")); // the gear clicked twice
    EXPECT_FALSE(pages.toNamed("/nowhere"));
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(pages.routes(), (QStringList{"/home", "/settings"}));
    EXPECT_TRUE(pages.back());
    EXPECT_FALSE(pages.back()); // the home page stays
}

TEST(Routes, EveryModulePageAndEveryEmbeddedPageIsBuiltIn) {
    AppModules modules;
    registerPageModules(modules);
    for (const QString& route : modules.routes()) {
        const QString page = modules.pageUrl(route);
        EXPECT_TRUE(QFile::exists(page.mid(3)))
            << qPrintable(route) << " -> " << qPrintable(page); // "qrc:/..." -> ":/..."
    }
    // Navigation items name their pages by route, so each of these routes must be registered too,
    // or its tile would have nothing to load.
    for (const NavigationItem& item : navigationItems(modules))
        EXPECT_FALSE(modules.pageUrl(item.route).isEmpty()) << item.labelKey;
}

// Reduces the items to their page numbers in list order, so that one comparison checks both which
// items are left and how they are sorted.
std::vector<int> pagesOf(const std::vector<NavigationItem>& items) {
    std::vector<int> pages;
    for (const auto& item : items)
        pages.push_back(item.page);
    return pages;
}

TEST(Navigation, PortraitPanelHidesMonitorDualScreenAndOtherItems) {
    using P = SettingsPageType;
    AppModules modules;
    registerPageModules(modules);
    const std::vector<NavigationItem> items = navigationItems(modules);
    const std::vector<int> all{P::systemDisplay, P::display, P::dualScreen, P::freeScreen, P::other};
    EXPECT_EQ(pagesOf(visibleNavigationItems(items, {})), all);
    // An entry without an id and the id 7908 hide nothing. Only the list with 25368 in it drops
    // the three items, wherever the other ids stand.
    EXPECT_EQ(pagesOf(visibleNavigationItems(items, {std::nullopt, 7908})), all);
    EXPECT_EQ(pagesOf(visibleNavigationItems(items, {7908, 25368})),
              (std::vector<int>{P::systemDisplay, P::freeScreen}));
    EXPECT_EQ(items[3].iconSize, 16);
}

} // namespace
} // namespace qelmor::app
