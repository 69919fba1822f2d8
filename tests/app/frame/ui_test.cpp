/*
 * Runs the real QML interface in a window and checks it as a user meets it: by clicks, keys,
 * accessible names and pixels. Items are found by object name among the visible ones, so a null
 * result also means hidden. Timers of the C++ side move only through advance, while QML
 * transitions take real time and are waited for by their condition. The frame tests load the whole
 * app through AppRootTest, the dropdown tests load a small harness, and the last tests check fonts
 * and SVG drawing without a view.
 */
#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/core/sp.h"
#include "app/frame/app_locale.h"
#include "app/frame/app_pages.h"
#include "app/frame/app_root.h"
#include "app/frame/app_theme.h"
#include "app/frame/font_warm_up.h"
#include "app/frame/simple_toast.h"
#include "app/frame/svg_icons.h"
#include "app/frame/theme_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/tools/offscreen_view.h"
#include "tests/support/app_test_root.h"
#include "tests/support/home_pages.h"
#include "tests/support/simple_toast_test_api.h"
#include "tests/support/task_outcome.h"

#include <QAccessible>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

// Searches depth first and returns the first visible item of that name. A hidden match does not
// end the search, and an item counts as hidden when one of its parents is. Tests rely on this: a
// null result says that the item cannot be seen, not just that it does not exist.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// The item's own rectangle in scene coordinates, which are also the coordinates of the view's
// mouse events.
QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Delivers what is queued (input, bindings, deferred deletes); never waits
// for time to pass. What takes real time (transitions) is waited for by
// its condition.
void settle() {
    // processEvents leaves deferred deletes in the queue when no event loop is running, so they
    // are sent in a second step. That step comes last because the events handled first may queue
    // more of them.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Loads the app into a view and offers the lookups, clicks and waits that the frame tests share.
// The view exists only after load.
class FrameUiTest : public testing::AppRootTest {
protected:
    void releaseTestObjects() override {
        // The view goes first, so that no QML item is left when the toasts and then the base
        // class's objects are released. Deferred deletes are sent in between, while the
        // application root is still there.
        view.reset();
        qelmor::testing::SimpleToastTestApi::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRootTest::releaseTestObjects();
    }

    void load(QSize size = {1200, 800}, const QString& locale = QStringLiteral("en")) {
        // The language is set before the QML loads, so the first frame is already drawn with the
        // right texts.
        root().acquire<ThemeController>()->updateLanguage(locale);
        view = std::make_unique<QQuickView>();
        const QString error = loadTouchApp(*view, root(), size);
        // A failed ASSERT leaves only load and not the calling test, because it returns from the
        // function it stands in.
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        settle();
    }

    void advance(Milliseconds delta) {
        // Moves the C++ timers and then delivers what they caused. QML animations are not driven
        // by this clock.
        timers.advanceBy(delta);
        settle();
    }

    HomeController* home() { return root().acquire<HomeController>(); }

    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }

    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        // Clicks the centre of the item as it lies now, so a test that moves or hides the item
        // between two clicks has to keep the point itself and use clickAt.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneRect(target).center().toPoint());
        settle();
    }
    void clickAt(QPoint point) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, point);
        settle();
    }

    AppPages* pages() { return &root().pages(); }

    // The route stack shows `depth` pages and its transition has ended.
    void waitForRoutes(int depth) {
        // Depth alone is not enough, because the stack reports the new depth while the pages are
        // still moving. Input or a lookup during that time could meet the old page, so busy has to
        // be false too.
        QQuickItem* stack = item("routeStack");
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
        })) << "depth "
            << stack->property("depth").toInt();
    }

    QString contentPage() const {
        // Reads the item that contentArea has loaded and gives an empty name when there is none.
        auto* loaded = item(QStringLiteral("contentArea"))->property("item").value<QObject*>();
        return loaded ? loaded->objectName() : QString();
    }

    std::unique_ptr<QQuickView> view;
};

TEST_F(FrameUiTest, NavigationSwitchesTheContentPage) {
    load();
    HomeController* home = this->home();
    EXPECT_EQ(contentPage(), "systemDisplayPage");
    click(item("navItem_monitor_settings"));
    EXPECT_EQ(home->currentPage(), SettingsPageType::display);
    EXPECT_EQ(contentPage(), "displaySettingsPage");
    click(item("navItem_free_screen_setting"));
    EXPECT_EQ(home->currentPage(), SettingsPageType::freeScreen);
    EXPECT_EQ(contentPage(), "freeScreenPage");
    // The refresh was started by visiting the monitor page and falls due after that page has gone;
    // it has to cope with a missing controller.
    advance(1000ms); // the monitor page's OSD refresh is due; no OSD controller yet
}

TEST_F(FrameUiTest, PortraitPanelHidesThreeItemsWhileListed) {
    load();
    // The list holds a display without an id and 25368, and the second alone is enough to hide the
    // three tiles.
    services().listedDisplays.publish({std::nullopt, 25368});
    settle();
    EXPECT_EQ(item("navItem_monitor_settings"), nullptr);
    EXPECT_EQ(item("navItem_dual_screen_setup"), nullptr);
    EXPECT_EQ(item("navItem_other_settings"), nullptr);
    EXPECT_NE(item("navItem_system_display_settings"), nullptr);
    EXPECT_NE(item("navItem_free_screen_setting"), nullptr);
    // An empty list brings the tiles back, so they are hidden only as long as the display is
    // listed.
    services().listedDisplays.publish({});
    settle();
    EXPECT_NE(item("navItem_monitor_settings"), nullptr);
    EXPECT_NE(item("navItem_other_settings"), nullptr);
}

TEST_F(FrameUiTest, GearOpensTheSettingsPageOnce) {
    load();
    QQuickItem* gear = item("settingsButton");
    ASSERT_NE(gear, nullptr);
    // The point is kept before the first click, because afterwards the gear may be moving or
    // covered. The second click lands in the middle of the page change, which is when a double
    // push could happen.
    const QPoint at = sceneRect(gear).center().toPoint();
    clickAt(at);
    clickAt(at);
    EXPECT_EQ(pages()->routes(), (QStringList{"/home", "/settings"}));
    waitForRoutes(2);
    click(item("backButton"));
    EXPECT_EQ(pages()->routes(), QStringList{"/home"});
}

TEST_F(FrameUiTest, ToastShowsWhileThePageKeepsItsClicksAndATapOnTheCardHidesIt) {
    load();
    HomeController* home = this->home();
    SimpleToast::instance().success(item("homePage"), QStringLiteral("Saved"));
    settle();
    QQuickItem* card = item("toastCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(findItem(card, "toastMessage")->property("text").toString(), "Saved");
    const QRectF cardRect = sceneRect(card);
    // The card is centred in a window 1200 wide, so its middle lies at 600; the tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(cardRect.center().x(), 600, 1);
    // The opacity reaches 1 in real time and not through advance, so the condition is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->opacity() == 1.0; })); // entered, for the screenshot
    QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
    view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/toast_success.png"));

    // A toast never takes the page's input: the click reaches the page and
    // the toast stays for its time.
    click(item("navItem_monitor_settings"));
    EXPECT_EQ(home->currentPage(), SettingsPageType::display);
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_TRUE(qelmor::testing::SimpleToastTestApi::currentEntry()->visibleState());
    click(item("toastCard")); // the card's own tap hides it
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->phase(), ToastEntry::Phase::leaving);
    // The 300 ms of the leaving animation have to pass before the entry and its card are removed.
    advance(300ms);
    EXPECT_EQ(item("toastCard"), nullptr);
    EXPECT_EQ(home->currentPage(), SettingsPageType::display);
}

TEST_F(FrameUiTest, ALongToastWrapsInsideItsCard) {
    load();
    const QString longMessage = QStringLiteral(
        "The monitor did not take the change; the control shows its current value again. Turn on DDC/CI "
        "in the monitor's own menu, or try another cable.");
    // The error toast has an icon beside the text and the plain one has none, so the text has a
    // different width to wrap in.
    for (const bool withIcon : {true, false}) {
        SCOPED_TRACE(withIcon);
        if (withIcon)
            SimpleToast::instance().error(item("homePage"), longMessage);
        else
            SimpleToast::instance().show(item("homePage"), longMessage, SimpleToast::ToastType::plain);
        settle();
        QQuickItem* card = item("toastCard");
        ASSERT_NE(card, nullptr);
        const QRectF cardRect = sceneRect(card);
        const QRectF text = sceneRect(findItem(card, "toastMessage"));
        // More than 20 high means more than one line. The second check needs the text to end at
        // least 8 before the card's right edge.
        EXPECT_GT(text.height(), 20.0) << "wrapped";
        EXPECT_LE(text.right(), cardRect.right() - 8.0) << "inside the card's padding";
        // Ends this round's toast completely, so the lookup in the next round cannot find the old
        // card.
        qelmor::testing::SimpleToastTestApi::currentEntry()->hide();
        advance(300ms);
    }
}

// --- Keyboard and accessibility ---------------------------------------------

QObject* hoverHandlerOf(QQuickItem* item) {
    // Pointer handlers are QObject children and not child items, so childItems would miss them.
    // Their C++ class is not public in Qt, which is why the class is compared by name.
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickHoverHandler")) return child;
    }
    return nullptr;
}

// Adds key presses and questions about focus to the frame tests. Keys go to the window, which
// passes them to whichever item has the active focus.
class FrameKeyboardTest : public FrameUiTest {
protected:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view.get(), key, modifiers);
        settle();
    }
    QString focused() const {
        QQuickItem* item = view->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    // findItem returns only visible items and accepts a null root, so this is false for a hidden
    // ring and also for a control that is not on screen.
    bool ringShown(const QString& name) const {
        QQuickItem* ring = findItem(item(name), QStringLiteral("focusRing"));
        return ring != nullptr && ring->isVisible();
    }
};

TEST_F(FrameKeyboardTest, TabAndShiftTabWalkTheNavigationAndTheGearWithAVisibleRing) {
    load();
    // The first control has focus from the start; no ring until the keyboard is used.
    EXPECT_EQ(focused(), "navItem_system_display_settings");
    EXPECT_FALSE(ringShown("navItem_system_display_settings"));
    // The first tile is left out because it already has the focus; five presses of Tab reach these
    // five controls in this order.
    const QStringList order{"navItem_monitor_settings", "navItem_dual_screen_setup",
                            "navItem_free_screen_setting", "navItem_other_settings", "settingsButton"};
    for (const QString& name : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), name);
        EXPECT_TRUE(ringShown(name)) << qPrintable(name);
    }
    QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
    view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/focus_ring_gear.png"));
    // Going back one step has to move the ring as well: the gear loses it in the same step.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "navItem_other_settings");
    EXPECT_FALSE(ringShown("settingsButton"));
}

TEST_F(FrameKeyboardTest, TheFocusedTileKeepsFocusWhenADisplayChangesTheList) {
    load();
    // The first tile's focus from the start comes back as it was: without a ring.
    ASSERT_EQ(focused(), "navItem_system_display_settings");
    // The list of tiles changes while the first tile has focus. Focus must return to that tile,
    // and without a ring, because the keyboard has not been used yet.
    services().listedDisplays.publish({std::nullopt, 25368});
    settle();
    EXPECT_EQ(focused(), "navItem_system_display_settings");
    EXPECT_FALSE(ringShown("navItem_system_display_settings"));
    services().listedDisplays.publish({});
    settle();
    // Three presses are expected, over the monitor and dual screen tiles. The limit of 10 ends the
    // loop if the focus never arrives, and the ASSERT below then reports it.
    for (int presses = 0; presses < 10 && focused() != "navItem_free_screen_setting"; ++presses)
        press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "navItem_free_screen_setting");
    services().listedDisplays.publish({std::nullopt, 25368}); // the portrait panel: three tiles go
    settle();
    ASSERT_EQ(item("navItem_monitor_settings"), nullptr);
    EXPECT_EQ(focused(), "navItem_free_screen_setting");
    // This time the focus came by keyboard, so the ring has to survive the change of the list
    // together with the focus.
    EXPECT_TRUE(ringShown("navItem_free_screen_setting"));
    // The tile for the other settings, which would be next, is hidden now, so Tab goes straight to
    // the gear.
    press(Qt::Key_Tab); // and Tab goes on from there
    EXPECT_EQ(focused(), "settingsButton");
}

TEST_F(FrameKeyboardTest, EnterAndSpaceActivateEscapeAndAltLeftGoBack) {
    load();
    press(Qt::Key_Tab); // from the first tile to the monitor settings tile
    // Return, Space and, further down, the keypad's Enter are each used once, because Qt reports
    // them as three different keys.
    press(Qt::Key_Return);
    EXPECT_EQ(home()->currentPage(), SettingsPageType::display);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_EQ(home()->currentPage(), SettingsPageType::dualScreen);
    advance(1000ms); // the monitor page's OSD refresh

    // Both ways back run through the same steps, and the second round also shows that the page can
    // be opened again after it was closed.
    for (Qt::Key back : {Qt::Key_Escape, Qt::Key_Left}) {
        // The focus reason matters: Tab as the reason counts as use of the keyboard, so the gear
        // has its ring before the page opens.
        item("settingsButton")->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Enter);
        EXPECT_EQ(pages()->routes(), (QStringList{"/home", "/settings"}));
        waitForRoutes(2);
        EXPECT_EQ(focused(), "backButton"); // the opened page's first control
        EXPECT_FALSE(ringShown("backButton"));
        // One step forward and one back returns to the same button, now reached by keyboard, which
        // is what makes its ring appear.
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), "backButton");
        EXPECT_TRUE(ringShown("backButton"));
        press(back, back == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(pages()->routes(), QStringList{"/home"});
        waitForRoutes(1);
        // Back on the home page, the gear that opened the page has focus again, its ring with it.
        EXPECT_EQ(focused(), "settingsButton");
        EXPECT_TRUE(ringShown("settingsButton"));
    }
    // Only the home page is left on the stack, and Escape must not remove it.
    press(Qt::Key_Escape); // on the home page: nothing to close
    EXPECT_EQ(pages()->routes(), QStringList{"/home"});
}

TEST_F(FrameKeyboardTest, EscapeClosesAnOpenDropdownBeforeItClosesThePage) {
    load();
    ASSERT_TRUE(pages()->toNamed("/language"));
    waitForRoutes(2);
    // The component uses the view's own engine, so the menu can be placed into the page that this
    // engine has built.
    QQmlComponent component(view->engine());
    component.setData("import Qelmor\nCustomDropdownMenu { x: 300; y: 200; label: \"Rotation\"; value: 0;"
                      " items: [{ value: 0, text: \"0\" }, { value: 90, text: \"90\" }] }",
                      QUrl());
    std::unique_ptr<QObject> created(component.create());
    auto* menu = qobject_cast<QQuickItem*>(created.get());
    ASSERT_NE(menu, nullptr) << qPrintable(component.errorString());
    // This sets only the visual parent. The object still belongs to created, which has to let go
    // of it before the view does.
    menu->setParentItem(item("languagePage"));
    settle();
    click(findItem(menu, "dropdownButton"));
    ASSERT_TRUE(menu->property("open").toBool());
    QObject* popup = menu->findChild<QObject*>(QStringLiteral("dropdownPopup"));
    // opened becomes true only when the popup's entering transition has ended, whereas the menu's
    // open is already true right after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));

    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("open").toBool(); }));
    // The first Escape was used up by the popup, so the page is still there; only the second one
    // reaches the page.
    EXPECT_EQ(pages()->routes(), (QStringList{"/home", "/language"}));
    created.reset();
    press(Qt::Key_Escape);
    EXPECT_EQ(pages()->routes(), QStringList{"/home"});
}

TEST_F(FrameKeyboardTest, EveryControlHasARoleANameAndAHandPointer) {
    load();
    // What assistive technology should be told about a control: its role and its name in English,
    // the language that load uses by default.
    struct Expected {
        const char* item;
        QAccessible::Role role;
        const char* name;
    };
    const Expected tiles[]{{"navItem_system_display_settings", QAccessible::PageTab, "Display settings"},
                           {"navItem_free_screen_setting", QAccessible::PageTab, "Free Screen Setting"},
                           {"settingsButton", QAccessible::Button, "Settings"}};
    for (const Expected& expected : tiles) {
        // Each failure prints the item's name, as all rows share the same checks. The null checks
        // are ASSERTs because the lines after them use the pointers.
        QQuickItem* control = item(QString::fromLatin1(expected.item));
        ASSERT_NE(control, nullptr) << expected.item;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << expected.item;
        EXPECT_EQ(accessible->role(), expected.role) << expected.item;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(expected.name)) << expected.item;
        QObject* hover = hoverHandlerOf(control);
        ASSERT_NE(hover, nullptr) << expected.item;
        EXPECT_EQ(hover->property("cursorShape").toInt(), Qt::PointingHandCursor) << expected.item;
    }
    ASSERT_TRUE(pages()->toNamed("/settings"));
    waitForRoutes(2);
    QQuickItem* back = item("backButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->role(), QAccessible::Button);
    EXPECT_EQ(hoverHandlerOf(back)->property("cursorShape").toInt(), Qt::PointingHandCursor);
    // Its name follows the UI language like every other text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), QStringLiteral("Back"));
    // The page stays open during the switch, so the name has to change on the existing button and
    // not just on a newly built one.
    root().acquire<ThemeController>()->updateLanguage(QStringLiteral("zh"));
    settle();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), QStringLiteral("返回"));
}

// A page's controller handle: the page that built its controller takes it
// along when it goes; a controller someone else built stays.
TEST_F(FrameUiTest, PageControllerGoesWithThePageThatBuiltIt) {
    // An engine without a view is enough here: the handles are plain objects, and creating or
    // destroying one stands for a page that comes or goes.
    QQmlEngine engine;
    root().attachTo(engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import Qelmor\nHomeControllerHandle {}", QUrl());
    // Builds one handle per call and passes its ownership to the caller, so the test decides when
    // each page goes.
    auto handleOf = [&] {
        std::unique_ptr<QObject> handle(component.create());
        EXPECT_NE(handle, nullptr) << qPrintable(component.errorString());
        return handle;
    };

    auto page = handleOf();
    auto* built = page->property("controller").value<HomeController*>();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(root().controllers().find<HomeController>(), built);
    auto second = handleOf(); // another page finds the same one
    EXPECT_EQ(second->property("controller").value<HomeController*>(), built);
    // The second handle only found the controller, so its end changes nothing. The controller goes
    // with the first handle, the one that built it.
    second.reset();
    EXPECT_EQ(root().controllers().find<HomeController>(), built);
    page.reset();
    EXPECT_EQ(root().controllers().find<HomeController>(), nullptr);

    // Now the controller exists before the handle does, so the handle must leave it registered
    // when it goes.
    HomeController* fromCpp = root().acquire<HomeController>();
    auto later = handleOf();
    EXPECT_EQ(later->property("controller").value<HomeController*>(), fromCpp);
    later.reset();
    EXPECT_EQ(root().controllers().find<HomeController>(), fromCpp);
}

// Shows DropdownHarness.qml in a window of its own, without the application root, so the menus are
// tested apart from the app's pages. The harness's root object records the chosen value and the
// clicks that reach its background.
class DropdownUiTest : public testing::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(QStringLiteral(QELMOR_TEST_QML_DIR "/DropdownHarness.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready);
        view->show();
        // The window has to be exposed before mouse and key events are sent to it. A failed ASSERT
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void releaseTestObjects() override { view.reset(); }

    // Searches from the window's content item, because an open popup's items lie in an overlay
    // beside the loaded root object. The menus themselves lie inside that root object, where menu
    // looks.
    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    QQuickItem* menu(const QString& name) const { return findItem(view->rootObject(), name); }
    void clickAt(QPointF point) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, point.toPoint());
        settle();
    }
    QPointF centreOf(QQuickItem* target) { return sceneRect(target).center(); }

    std::unique_ptr<QQuickView> view;
};

TEST_F(DropdownUiTest, ChoosingAnItemReportsItsValueAndCloses) {
    QQuickItem* rotation = menu("rotationMenu");
    ASSERT_NE(rotation, nullptr);
    QQuickItem* button = findItem(rotation, "dropdownButton");
    EXPECT_EQ(findItem(button, "dropdownButtonText")->property("text").toString(), "90°");
    clickAt(centreOf(button));
    ASSERT_TRUE(rotation->property("open").toBool());
    // The button shows 90°, which is item 1, so item 2 is the next one and reports 180.
    QQuickItem* choice = item("dropdownItem_2");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(findItem(item("dropdownItem_1"), "dropdownItemCursor"), nullptr); // the mouse needs no cursor
    // Below the button: plenty of room under it.
    EXPECT_GT(sceneRect(choice).top(), sceneRect(button).bottom());
    QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
    view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/dropdown_open.png"));
    clickAt(centreOf(choice));
    EXPECT_EQ(view->rootObject()->property("chosen").toInt(), 180);
    EXPECT_FALSE(rotation->property("open").toBool());
    // The choice was made above the harness's background, which must not have seen any of the
    // clicks.
    EXPECT_EQ(view->rootObject()->property("backgroundClicks").toInt(), 0);
}

TEST_F(DropdownUiTest, TheKeyboardChoosesAnItemAndFocusComesBackToTheButton) {
    QQuickItem* rotation = menu("rotationMenu");
    QQuickItem* button = findItem(rotation, "dropdownButton");
    QObject* popup = rotation->findChild<QObject*>(QStringLiteral("dropdownPopup"));
    ASSERT_TRUE(button && popup);
    // Sends a key to the window and delivers its effects, like the helper of the frame's keyboard
    // tests.
    auto press = [&](Qt::Key key) {
        QTest::keyClick(view.get(), key);
        settle();
    };
    // Waits until the popup is fully open, so that the next key goes to the list and not to the
    // button.
    auto openFromTheKeyboard = [&] {
        button->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    };

    // The cursor starts on the shown value (90°) and shows where it is.
    openFromTheKeyboard();
    // One step down from item 1 leads to item 2, so Return has to report 180. A cursor that
    // started at the top would end on item 1.
    press(Qt::Key_Down);
    QQuickItem* cursor = findItem(item("dropdownItem_2"), "dropdownItemCursor");
    EXPECT_NE(cursor, nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(view->rootObject()->property("chosen").toInt(), 180);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rotation->property("open").toBool(); }));
    EXPECT_TRUE(button->hasActiveFocus());

    // Home, then Escape: nothing chosen, focus back all the same.
    view->rootObject()->setProperty("chosen", QVariant());
    // The chosen value was cleared just before; otherwise the 180 of the first round would look
    // like a choice made in this one.
    openFromTheKeyboard();
    press(Qt::Key_Home);
    EXPECT_NE(findItem(item("dropdownItem_0"), "dropdownItemCursor"), nullptr);
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rotation->property("open").toBool(); }));
    EXPECT_TRUE(view->rootObject()->property("chosen").isNull());
    EXPECT_TRUE(button->hasActiveFocus());
}

TEST_F(DropdownUiTest, ClickOutsideClosesWithoutReachingThePage) {
    QQuickItem* rotation = menu("rotationMenu");
    clickAt(centreOf(findItem(rotation, "dropdownButton")));
    ASSERT_TRUE(rotation->property("open").toBool());
    QObject* popup = rotation->findChild<QObject*>(QStringLiteral("dropdownPopup"));
    ASSERT_NE(popup, nullptr);
    // The click outside should meet a popup that has finished entering, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); })); // entered
    clickAt({550, 380});
    // The popup closes, and tells the menu once its exit transition ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rotation->property("open").toBool(); }));
    EXPECT_TRUE(view->rootObject()->property("chosen").isNull());
    // The click is used up by closing the popup: it neither chooses an item nor counts as a click
    // on the page.
    EXPECT_EQ(view->rootObject()->property("backgroundClicks").toInt(), 0);
}

TEST_F(DropdownUiTest, EmptyMenuShowsThePlaceholderAndDoesNotOpen) {
    QQuickItem* empty = menu("emptyMenu");
    QQuickItem* button = findItem(empty, "dropdownButton");
    // In the UI language, following a switch.
    AppLocale::instance().setUiLocale({"de", "", ""});
    settle();
    EXPECT_EQ(findItem(button, "dropdownButtonText")->property("text").toString(), "Bitte wählen");
    AppLocale::instance().setUiLocale({"zh", "", ""});
    settle();
    EXPECT_EQ(findItem(button, "dropdownButtonText")->property("text").toString(), "请选择");
    // AppLocale is shared by the whole process, so English is put back for the tests that follow.
    AppLocale::instance().setUiLocale({"en", "", ""});
    clickAt(centreOf(button));
    EXPECT_FALSE(empty->property("open").toBool());
}

TEST_F(DropdownUiTest, HoverWrapperChangesOnEntryAndExitOnly) {
    QQuickItem* card = menu("hoverCard");
    ASSERT_NE(card, nullptr);
    const QRectF area = sceneRect(card);
    // The pointer starts outside the card, so the next move is a real entry. The two moves after
    // it stay inside and must not cause a redraw.
    QTest::mouseMove(view.get(), QPoint(350, 240));
    QTest::mouseMove(view.get(), area.center().toPoint());
    QTest::mouseMove(view.get(), (area.center() + QPointF(20, 10)).toPoint());
    QTest::mouseMove(view.get(), (area.center() + QPointF(-30, -20)).toPoint());
    settle();
    EXPECT_TRUE(card->property("hovered").toBool());
    QTest::mouseMove(view.get(), QPoint(590, 390));
    settle();
    EXPECT_FALSE(card->property("hovered").toBool());
    // One redraw for the entry and one for the exit; a card that reacted to each move would count
    // more.
    EXPECT_EQ(card->property("redraws").toInt(), 2);
    view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/controls.png"));
}

TEST_F(FrameUiTest, LanguageTestPageSwitchesTheUiAndShowsTheNotice) {
    load();
    ASSERT_TRUE(pages()->toNamed("/language"));
    // The button to click is on the new page, which has to be at rest before its position is
    // taken.
    waitForRoutes(2);
    click(item("switchToChinese"));
    EXPECT_EQ(root().acquire<ThemeController>()->uiLanguageCode(), "zh");
    EXPECT_EQ(item("languageStatus")->property("text").toString(), "当前语言: zh");
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message(),
              "语言切换\n已切换到 中文\n请观察菜单栏是否跟随切换");
    // The timeline is the one of any toast: 3000 ms until it leaves and 300 ms for leaving, after
    // which there is no current entry.
    advance(3300ms); // the notice's 3 seconds and its leaving animation
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
}

TEST_F(FrameUiTest, ThemeControllerReadsTheStoredLanguageFromThePreferences) {
    // Writing a preference is asynchronous. The test waits until the value is stored, because the
    // controller reads it when it is first acquired, and load is not used here since it would set
    // a language itself.
    auto stored = testing::watch(Sp::setString(sp_keys::kLocalLang, "de"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored->done; }, 5000));
    ThemeController* theme = root().acquire<ThemeController>(); // registers and initialises
    EXPECT_EQ(theme->localeName(), "de");
    EXPECT_EQ(AppLocale::instance().localizations().text("sure"), "Holen Sie es sich");
    // Clears the stored language again, so that a later test does not start in German.
    auto cleared = testing::watch(Sp::setString(sp_keys::kLocalLang, ""));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleared->done; }, 5000));
}

// --- Screenshots -----------------------------------------------------------

int colourDistance(QColor a, QColor b) {
    // Adds up the differences of the three channels, from 0 for equal colours to 765 between black
    // and white. Alpha is left out.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Pixels of `area` within `tolerance` of `colour`.
int countNear(const QImage& image, QRect area, QColor colour, int tolerance) {
    int count = 0;
    // Clips the area to the image, so a label that reaches past the edge is counted only as far as
    // it is visible. The right and bottom of a QRect belong to it, hence the <= in both loops.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colourDistance(image.pixelColor(x, y), colour) <= tolerance) ++count;
        }
    }
    return count;
}

// Counts the pixels that changed by more than 30 in total, so tiny differences in drawing do not
// count. The area is not clipped here and has to lie inside both images.
int countDiffering(const QImage& a, const QImage& b, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 30) ++count;
        }
    }
    return count;
}

// One language and one window size for a screenshot.
struct ShotCase {
    const char* locale;
    QSize size;
};

// GoogleTest finds this function by the type's namespace and uses it to print the parameter of a
// failed test; without it the raw bytes would be shown.
void PrintTo(const ShotCase& shot, std::ostream* out) {
    *out << shot.locale << " " << shot.size.width() << "x" << shot.size.height();
}

// Joins the frame fixture with a test parameter, so each language and size gets a newly loaded
// app.
class HomeScreenshotTest : public FrameUiTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(HomeScreenshotTest, SelectedItemTintLabelsAndBounds) {
    const ShotCase shot = GetParam();
    load(shot.size, QString::fromLatin1(shot.locale));
    const QImage image = view->grabWindow();
    // The grabbed image is in device pixels, so the window's size is multiplied by the pixel ratio
    // before comparing.
    ASSERT_EQ(image.size(), shot.size * view->devicePixelRatio());
    QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
    const QString file = QStringLiteral(QELMOR_SCREENSHOT_DIR "/home_%1_%2x%3.png")
                             .arg(QLatin1String(shot.locale))
                             .arg(shot.size.width())
                             .arg(shot.size.height());
    ASSERT_TRUE(image.save(file));

    // The selected tile: #4096FF at 10 % over the panel colour, label in #4096FF.
    QQuickItem* selected = item("navItem_system_display_settings");
    ASSERT_NE(selected, nullptr);
    const QRect tile = sceneRect(findItem(selected, "navTile")).toRect();
    // Mixes each channel by hand: red 0.1 * 64 + 0.9 * 238 = 220.6, so 221; green 15 + 213.3, so
    // 228; blue 25.5 + 216.9, so 242.
    const QColor tint(qRound(0.1 * 0x40 + 0.9 * 0xEE), qRound(0.1 * 0x96 + 0.9 * 0xED),
                      qRound(0.1 * 0xFF + 0.9 * 0xF1));
    // The sample lies 6 from the tile's left edge at half its height, to meet the background and
    // not the icon or the text.
    EXPECT_LE(colourDistance(image.pixelColor(tile.left() + 6, tile.center().y()), tint), 6)
        << qPrintable(image.pixelColor(tile.left() + 6, tile.center().y()).name());
    const QRect selectedLabel = sceneRect(findItem(selected, "navLabel")).toRect();
    // Smoothed glyph edges are mixtures of text and background, so a wide tolerance is used and
    // only a minimum number of pixels is asked for.
    EXPECT_GT(countNear(image, selectedLabel, AppTheme::navigationAccent(), 90), 20);

    QQuickItem* other = item("navItem_other_settings");
    const QRect otherTile = sceneRect(findItem(other, "navTile")).toRect();
    // An unselected tile has to look like the bare panel, so the tolerance is smaller than for the
    // tint.
    EXPECT_LE(colourDistance(image.pixelColor(otherTile.left() + 6, otherTile.center().y()),
                             AppTheme::navigationPanel()),
              3);
    const QRect otherLabel = sceneRect(findItem(other, "navLabel")).toRect();
    EXPECT_GT(countNear(image, otherLabel, AppTheme::mainText(), 120), 20);
    // With the same tolerance as for the selected label, not one pixel may come near the accent
    // colour here.
    EXPECT_EQ(countNear(image, otherLabel, AppTheme::navigationAccent(), 90), 0);

    // Glyphs actually drawn: the same label with its text removed differs.
    QQuickItem* label = findItem(selected, "navLabel");
    // The text is removed only after the first image has been taken and measured, since the checks
    // above need the label as it was.
    label->setProperty("text", QString());
    settle();
    const QImage blank = view->grabWindow();
    EXPECT_GT(countDiffering(image, blank, selectedLabel), 40);

    // Nothing of the frame lies outside the window, and no label is cut.
    const QRectF window(0, 0, shot.size.width(), shot.size.height());
    for (const char* name : {"navigationPanel", "logo", "settingsButton", "contentArea",
                             "navItem_free_screen_setting", "navItem_other_settings"}) {
        QQuickItem* part = item(QString::fromLatin1(name));
        ASSERT_NE(part, nullptr) << name;
        // The rectangles have to lie completely inside the window, which is most at risk at 800 by
        // 600.
        EXPECT_TRUE(window.contains(sceneRect(part))) << name;
    }
    for (const char* name : {"navItem_dual_screen_setup", "navItem_free_screen_setting"}) {
        QQuickItem* text = findItem(item(QString::fromLatin1(name)), "navLabel");
        EXPECT_FALSE(text->property("truncated").toBool()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeScreenshotTest,
                         ::testing::Values(ShotCase{"en", {1200, 800}}, ShotCase{"zh", {1200, 800}},
                                           ShotCase{"en", {800, 600}}, ShotCase{"zh", {800, 600}}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in such a
                             // name, and each name may occur once. Language and width are enough
                             // for that, as in en_1200 and zh_800.
                             return std::string(info.param.locale) + "_" +
                                    std::to_string(info.param.size.width());
                         });

TEST(CjkGlyphs, TheAppFontResolvesToAListedFaceThatCoversChinese) {
    // Resolved from our family list, not from fontconfig's locale-driven
    // fallback (which would draw Japanese shapes under LANG=C).
    const QFont font = AppTheme::font(14);
    // QFontInfo names the family that was really found, which can differ from the one the font
    // asked for.
    EXPECT_TRUE(AppTheme::fontFamilies().contains(QFontInfo(font).family()))
        << qPrintable(QFontInfo(font).family());
    const QFontMetricsF metrics(font);
    // Checks each character by itself, so a failure names the code point that the face lacks.
    for (const QChar c : QStringLiteral("系统显示设置"))
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
}

TEST(CjkGlyphs, LatinIsDrawnFromTheBundledFaceAndChineseFromTheCollection) {
    // The bundled faces have to be registered before a font is resolved, or the system's fonts
    // would answer instead.
    ASSERT_TRUE(AppTheme::registerBundledFaces());
    for (const int weight : {400, 700}) {
        const QFont font = AppTheme::font(14, weight);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans SC")) << weight;
        // Asks for the physical face that serves one writing system, since a single QFont can draw
        // from several faces.
        const QRawFont latin = QRawFont::fromFont(font, QFontDatabase::Latin);
        EXPECT_EQ(latin.familyName(), QStringLiteral("Noto Sans SC")) << weight;
        // Both sides have to agree: weight 400 must not give a bold face and weight 700 must.
        EXPECT_EQ(latin.weight() >= QFont::Bold, weight >= 700) << weight;
        for (const QChar c : QStringLiteral("Aéạß€Ωж→"))
            EXPECT_TRUE(latin.supportsCharacter(c)) << int(c.unicode());
        // Han is left to the collection: a page in English never opens it.
        EXPECT_FALSE(latin.supportsCharacter(QChar(0x7CFB)));
        // The same font, asked for simplified Chinese, has to lead to the other family, in both
        // weights.
        EXPECT_EQ(QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese).familyName(),
                  QStringLiteral("Noto Sans CJK SC"))
            << weight;
    }
}

TEST(CjkGlyphs, TextLaidOutWhileTheFontWarmUpRunsResolvesTheSameFaces) {
    // Held in an optional so that the test can end the warm-up at a chosen point while the font it
    // laid out stays in use.
    std::optional<FontWarmUp> warmUp(std::in_place);
    const QFont font = AppTheme::font(16, 500);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans SC"));
    EXPECT_GT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("系统 Display")), 0);
    warmUp.reset(); // joins
    // Checked only after the join, when the warm-up has surely finished its work.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
}

TEST(SvgIcons, AppSvgsGoThroughTheProviderAndOtherImagesStayAsTheyAre) {
    QQmlEngine engine;
    const SvgIcons icons(engine);
    EXPECT_NE(engine.imageProvider(QLatin1String(SvgIconProvider::kProviderId)), nullptr);
    const QUrl check(QStringLiteral("qrc:/qt/qml/Qelmor/assets/images/svg/ic_check.svg"));
    // The path stays the same; only qrc:/ is replaced by the provider's address, so the provider
    // can find the file from the path alone.
    EXPECT_EQ(icons.url(check),
              QUrl(QStringLiteral("image://qelmorsvg/qt/qml/Qelmor/assets/images/svg/ic_check.svg")));
    // The tint is added as a query with alpha first: ff for opaque, then 44, 47 and 4f for red,
    // green and blue.
    EXPECT_EQ(
        icons.tinted(check, QColor(0x44, 0x47, 0x4F)),
        QUrl(QStringLiteral("image://qelmorsvg/qt/qml/Qelmor/assets/images/svg/ic_check.svg?tint=ff44474f")));
    // A fully transparent colour means no tint, so the address has no query.
    EXPECT_EQ(icons.tinted(check, QColor(Qt::transparent)), icons.url(check));
    // A local SVG, a remote image and an empty address all come back unchanged, since only the
    // app's own SVGs belong to the provider.
    for (const QUrl& other :
         {QUrl(QStringLiteral("file:///tmp/a.svg")), QUrl(QStringLiteral("https://x/a.png")), QUrl()})
        EXPECT_EQ(icons.url(other), other) << qPrintable(other.toString());
}

TEST(SvgIcons, TheProviderDrawsAtTheAskedSizeKeepingTheAspectRatioAndTints) {
    SvgIconProvider provider;
    QSize natural;
    // The logo is 83 x 20: a width alone, a height alone, a box, or its own size.
    const QString logo = QStringLiteral("qt/qml/Qelmor/assets/images/img_logo.svg");
    // A side of 0 is free and follows from the other one: 166 is twice 83, so the height is 2 * 20
    // = 40. A height of 10 gives 41.5, rounded to 42. In the square box the width is the tighter
    // side, so the result is again 166 by 40. An empty QSize asks for the natural size.
    EXPECT_EQ(provider.requestImage(logo, &natural, {166, 0}).size(), QSize(166, 40));
    EXPECT_EQ(natural, QSize(83, 20));
    EXPECT_EQ(provider.requestImage(logo, &natural, {0, 10}).size(), QSize(42, 10));
    EXPECT_EQ(provider.requestImage(logo, &natural, {166, 166}).size(), QSize(166, 40));
    EXPECT_EQ(provider.requestImage(logo, &natural, {}).size(), QSize(83, 20));

    // Tinted: every drawn pixel in the one colour, the rest still transparent.
    const QColor tint(0x16, 0x77, 0xFF);
    const QImage check = provider.requestImage(
        QStringLiteral("qt/qml/Qelmor/assets/images/svg/ic_check.svg?tint=ff1677ff"), &natural, {48, 48});
    ASSERT_EQ(check.size(), QSize(48, 48));
    // Only fully drawn and fully transparent pixels are counted. Smoothed edge pixels lie in
    // between and are skipped, as rounding with partial alpha can shift their colour slightly.
    int drawn = 0;
    int transparent = 0;
    for (int y = 0; y < check.height(); ++y) {
        for (int x = 0; x < check.width(); ++x) {
            const QColor pixel = check.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                ++transparent;
            } else if (pixel.alpha() == 255) {
                ++drawn;
                EXPECT_EQ(pixel.rgb(), tint.rgb()) << x << "," << y;
            }
        }
    }
    // Of the 48 * 48 = 2304 pixels some must be drawn and a large part must stay empty, so neither
    // a blank image nor a filled square would pass.
    EXPECT_GT(drawn, 50);
    EXPECT_GT(transparent, 1000);

    // A file that is not there, or not an SVG: no image, no crash.
    EXPECT_TRUE(provider.requestImage(QStringLiteral("qt/qml/Qelmor/none.svg"), &natural, {16, 16}).isNull());
    // This file exists in the resources but is QML, so it gets past the opening and has to be
    // refused as an SVG.
    EXPECT_TRUE(
        provider.requestImage(QStringLiteral("qt/qml/Qelmor/qml/AppIcon.qml"), &natural, {16, 16}).isNull());
}

} // namespace
} // namespace qelmor::app
