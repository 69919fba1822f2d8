/*
 * Drives the other-settings page with real mouse and key events in an offscreen Qt Quick view, and
 * checks both what the page shows and what reaches the simulated monitor. The fixture's open()
 * prepares the display inventory and controllers first, then loads the app and switches to the
 * page; after that, items are looked up by object name. Most waiting is on virtual time: run()
 * advances the timers in steps and pumps the Qt event loop between them. Where the popup or the
 * touch link has to appear, the tests poll with qWaitFor instead. Monitor writes are judged by the
 * simulated VCP values and the recorded Windows calls.
 */
#include "app/core/preference_store.h"
#include "app/frame/app_root.h"
#include "app/frame/simple_toast.h"
#include "app/frame/theme_controller.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/other_settings/other_settings_controller.h"
#include "app/tools/offscreen_view.h"
#include "app/touch/hid_touch_controller.h"
#include "tests/support/app_test_root.h"
#include "tests/support/home_pages.h"
#include "tests/support/simple_toast_test_api.h"
#include "tests/support/task_outcome.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

// Depth-first search through the visual children. A hidden item counts as missing, so a null
// result means absent or not shown, and the tests use it for both. A null root yields null, which
// lets lookups be nested without a check in between.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// Scene coordinates are what QTest's mouse functions take for the view, so the result can be used
// directly as a click position.
QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// processEvents() alone does not deliver deferred deletes when no event loop is running, so they
// are sent explicitly. Without that, items released with deleteLater() would still be found by the
// next lookup.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The display inventory as the OSD controller sees it: every simulated
// display, the companion monitor selected.
class ListedInventory final : public OsdDisplayTarget {
public:
    // Filled by open(). Nothing keeps selectedId in step with the list: it may be empty or name a
    // display that is not listed.
    std::vector<OsdDisplay> listed;
    std::optional<int64_t> selectedId;

    bool inventoryAvailable() const override { return true; }
    std::vector<OsdDisplay> displays() const override { return listed; }
    // Looked up afresh on each call. An empty selectedId equals no display id, so both no
    // selection and an unlisted id end in nullopt.
    std::optional<OsdDisplay> selectedDisplay() const override {
        for (const OsdDisplay& display : listed)
            if (display.displayId == selectedId) return display;
        return std::nullopt;
    }
    // The signal goes out even when the same display is selected again, and the id is not checked
    // against the list.
    void selectDisplay(int64_t displayId) override {
        selectedId = displayId;
        emit changed();
    }
};

// The other-settings page in the real frame, offscreen, on the simulated
// desktop, with the OSD controller on the companion monitor. A test may
// register the page's controller itself before the page builds, so the page
// finds it and the test sees what the factory reset calls.
class OtherSettingsPageTest : public testing::AppRootTest {
protected:
    std::string scenario() const override { return "laptop+companion"; }
    // The view goes first because its items use controllers held by the root. The toast state and
    // the pending deletes follow, so that no page object is left when the base class releases the
    // rest.
    void releaseTestObjects() override {
        view.reset();
        qelmor::testing::SimpleToastTestApi::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRootTest::releaseTestObjects();
    }

    // `ownOsd`: the OSD controller works on the test's inventory (the companion
    // selected); otherwise the app's own, on the display inventory.
    void open(bool recordReset = true, bool ownOsd = true) {
        if (ownOsd) {
            // The result is read straight away, without advancing time, so the display query has
            // to finish within the call.
            const auto maps = testing::watch(services().displayApi.getDisplayInfo());
            for (const auto& map : maps->result()) {
                const DisplayInfo display = DisplayInfo::fromPluginMap(map);
                inventory.listed.push_back({display.displayId, display.displayName, display.vendorId,
                                            display.productId, display.rememberedKey()});
                // If no display had this vendor id, selectedId would stay empty and the OSD
                // controller would be told of no selection.
                if (display.vendorId == 7908) inventory.selectedId = display.displayId;
            }
            // Registered before the app is loaded, so that osd() and the page both work with this
            // controller and the test's inventory.
            root().controllers().put(std::make_unique<DisplaySettingsController>(
                                         services().displayApi, inventory, services().scheduler),
                                     true);
            run(2s); // its start-up reads
        }
        // Forgets the start-up traffic, so callsOf() counts from here on.
        app->windows().clearCalls();
        if (recordReset) registerRecordingController();
        // The tests compare English texts such as "Mute:", so the language is fixed before the
        // page is built.
        root().acquire<ThemeController>()->updateLanguage(QStringLiteral("en"));
        view = std::make_unique<QQuickView>();
        // The view's size matters to the tests: the outside tap in the dialog test aims at (5,
        // 795), the bottom left corner of these 1200 by 800 pixels.
        const QString error = loadTouchApp(*view, root(), {1200, 800});
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        root().acquire<HomeController>()->switchPage(SettingsPageType::other);
        settle();
        ASSERT_NE(item("otherSettingsPage"), nullptr);
    }
    // Replaces the two reset steps with entries in calls. The reset sleeps 50 ms of virtual time
    // between its two entries, which gives a test room to see that the sync has not started before
    // the reset returned true.
    void registerRecordingController() {
        root().controllers().put(std::make_unique<OtherSettingsController>(
            services().listedDisplays, OtherSettingsController::OsdReset{
                                           [this]() -> QCoro::Task<bool> {
                                               calls.push_back("reset");
                                               co_await scheduler().sleep(50ms);
                                               calls.push_back("reset done");
                                               co_return true;
                                           },
                                           [this]() -> QCoro::Task<void> {
                                               calls.push_back("sync");
                                               co_return;
                                           },
                                       }));
    }

    // Virtual time in steps, letting the preference store's worker finish
    // and the awaiting setters resume between them.
    void run(Milliseconds total, Milliseconds step = 10ms) {
        // The total is rounded up to whole steps: run(25ms) with the default step advances 30 ms.
        // A coarser step costs fewer pumping rounds, so longer waits here often pass 100 ms.
        for (Milliseconds passed{0}; passed < total; passed += step) {
            timers.advanceBy(step);
            // A setter resumed by processEvents() may hand the store more work, so waiting and
            // pumping alternate. The 50 rounds limit how long such a chain can be and still finish
            // within one step.
            for (int round = 0; round < 50; ++round) {
                PreferenceStore::instance().waitIdle();
                QCoreApplication::processEvents();
            }
        }
    }
    DisplaySettingsController* osd() { return root().controllers().find<DisplaySettingsController>(); }
    // Reads the value the simulated monitor holds, not what the app believes. The at() calls throw
    // if the monitor lacks a physical monitor or the code; a missing companion records a failure
    // and gives 0.
    uint32_t companionVcp(uint8_t code) {
        for (const auto& monitor : app->windows().snapshot().monitors)
            if (monitor.key == "GWD4140") return monitor.physicalMonitors.at(0).vcp.at(code).current;
        ADD_FAILURE() << "no companion monitor";
        return 0;
    }
    // Counts since the last clearCalls(); each comparison adds 0 or 1.
    size_t callsOf(const std::string& operation) {
        size_t count = 0;
        for (const auto& call : app->windows().calls())
            count += call.operation == operation;
        return count;
    }
    // Takes the number from the label on the page, so a test can compare it with the controller's
    // value. The volume row must be shown, since the found label is used unchecked.
    QString shownVolume() {
        return findItem(item("volumeSetting"), "sliderValue")->property("text").toString();
    }

    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    // Clicks the centre of the target and then delivers the events that follow. No virtual time
    // passes, so whatever waits on a timer is still pending afterwards.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneRect(target).center().toPoint());
        settle();
    }
    // The key goes to the view, and from there to the item that has active focus.
    void press(Qt::Key key) {
        QTest::keyClick(view.get(), key);
        settle();
    }
    OtherSettingsController* controller() { return root().controllers().find<OtherSettingsController>(); }
    HidTouchController* touch() { return root().controllers().find<HidTouchController>(); }
    // The controller's flag changes with the click, while the popup may appear or vanish later.
    // The tests therefore check the flag directly and poll this one.
    bool dialogShown() {
        return item("factoryResetTitle") != nullptr; // the popup's content, shown
    }
    // Returns once the content is visible, so that a following click can find the dialog's
    // buttons.
    void openDialog() {
        click(item("factoryResetButton"));
        ASSERT_TRUE(controller()->factoryResetDialogOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }));
    }
    // The result of save() is not looked at, so a picture does not decide whether a test passes.
    void saveScreenshot(const char* name) {
        QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
        view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
    }

    ListedInventory inventory;
    std::unique_ptr<QQuickView> view;
    // Written by the recording controller alone; it stays empty after open(false).
    std::vector<std::string> calls;
};

TEST_F(OtherSettingsPageTest, EmptyDisplayListShowsOnlyTheEmptyState) {
    open();
    EXPECT_EQ(item("otherSettingsEmptyState"), nullptr);
    ASSERT_NE(item("touchCard"), nullptr);

    // Every monitor unplugged: the inventory's next check lists nothing.
    ASSERT_TRUE(app->windows().unplugMonitor("GWD4140"));
    ASSERT_TRUE(app->windows().unplugMonitor("LPN1A2B"));
    // Thirty steps of 100 ms instead of 300 of 10 ms, which still covers the inventory's next
    // check.
    run(3s, 100ms);
    EXPECT_NE(item("otherSettingsEmptyState"), nullptr);
    for (const char* card :
         {"otherSettingsContent", "monitorSelector", "volumeCard", "touchCard", "factoryResetCard"})
        EXPECT_EQ(item(QString::fromLatin1(card)), nullptr) << card;
    saveScreenshot("other_settings_empty.png");

    // One display back is enough for the page to return; the laptop's own panel stays unplugged.
    ASSERT_TRUE(app->windows().plugMonitor("GWD4140"));
    run(3s, 100ms);
    EXPECT_EQ(item("otherSettingsEmptyState"), nullptr);
    EXPECT_NE(item("touchCard"), nullptr);
}

TEST_F(OtherSettingsPageTest, DraggingTheVolumeShowsTheNumberAtOnceAndTheMonitorGetsTheLastValue) {
    open();
    QQuickItem* slider = findItem(item("volumeSetting"), "slider");
    ASSERT_NE(slider, nullptr);
    const QRectF track = sceneRect(slider);
    // Turns a fraction of the slider's width into a point on its middle line, in scene
    // coordinates.
    const auto at = [&](double fraction) {
        return QPoint(int(track.left() + fraction * track.width()), int(track.center().y()));
    };
    QTest::mousePress(view.get(), Qt::LeftButton, {}, at(0.1));
    settle();
    for (double fraction : {0.3, 0.5, 0.7, 0.9}) {
        QTest::mouseMove(view.get(), at(fraction));
        settle();
        const int shown = shownVolume().toInt();
        // No virtual time has passed since the move, so label and controller have to agree without
        // waiting for the monitor.
        EXPECT_EQ(shown, osd()->volume()) << fraction;
        // The position need not map exactly to a percentage: at 0.7 a value from 65 to 75 passes.
        EXPECT_NEAR(shown, 100 * fraction, 5) << fraction;
    }
    EXPECT_NE(findItem(item("volumeSetting"), "valueBubble"),
              nullptr); // the value rides on the thumb while dragging
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(0.9));
    settle();
    EXPECT_EQ(findItem(item("volumeSetting"), "valueBubble"), nullptr);
    // Taken from the controller after the release, because the exact number depends on how the
    // slider maps the position.
    const int last = osd()->volume();

    run(1s); // the write queue drains, 120 ms between writes
    EXPECT_EQ(companionVcp(0x62), uint32_t(last));
    // Values that came while a write was in flight were coalesced.
    EXPECT_LE(callsOf("SetVCPFeature"), 3u);
}

TEST_F(OtherSettingsPageTest, AsTheAppWiresItTheVolumeReachesTheMonitorTheSelectorShows) {
    // The second argument leaves the inventory and OSD controller to the app, so this test covers
    // the wiring that the others replace.
    open(true, false);
    run(3s, 100ms); // the inventory's first list and the OSD start-up
    // The selector lists the maker's displays only, and the OSD settings act
    // on the one it shows even while the inventory has the laptop selected.
    ASSERT_EQ(osd()->monitorItems().size(), 1);
    EXPECT_EQ(osd()->shownMonitorIndex(), 0);
    app->windows().clearCalls();

    QQuickItem* slider = findItem(item("volumeSetting"), "slider");
    ASSERT_NE(slider, nullptr);
    // Key presses reach the slider only once it has active focus.
    slider->forceActiveFocus(Qt::TabFocusReason);
    const int before = osd()->volume();
    // The step is expected to raise the value by exactly one, so the starting volume must lie
    // below the slider's top.
    press(Qt::Key_Right); // one step up from the keyboard
    EXPECT_EQ(osd()->volume(), before + 1);
    EXPECT_EQ(shownVolume().toInt(), before + 1);
    run(300ms);
    EXPECT_EQ(companionVcp(0x62), uint32_t(before + 1));
}

TEST_F(OtherSettingsPageTest, MuteSwitchSetsTheMonitorsMute) {
    open();
    QQuickItem* mute = item("muteSwitch");
    ASSERT_NE(mute, nullptr);
    const bool before = osd()->isMuted(); // as the monitor reported it
    EXPECT_EQ(mute->property("checked").toBool(), before);
    // Two clicks, first away from the reported state and then back, so both values are written
    // whichever one the monitor started with.
    for (bool wanted : {!before, before}) {
        click(mute);
        // The click focuses the switch; only keyboard focus shows the ring.
        EXPECT_TRUE(mute->hasActiveFocus());
        EXPECT_EQ(findItem(mute, "focusRing"), nullptr) << "a click shows no focus ring";
        EXPECT_EQ(osd()->isMuted(), wanted);
        EXPECT_EQ(mute->property("checked").toBool(), wanted);
        run(200ms);
        // The monitor is expected to hold 1 when muted and 0 when not.
        EXPECT_EQ(companionVcp(0x8D), wanted ? 1u : 0u);
    }
}

TEST_F(OtherSettingsPageTest, TouchSwitchOffCallsTheTouchLinkOnceAndFollowsIt) {
    open();
    saveScreenshot("other_settings.png");
    QQuickItem* touchSwitch = item("touchSwitch");
    ASSERT_NE(touchSwitch, nullptr);
    ASSERT_TRUE(touchSwitch->property("checked").toBool());
    // The home page registered the touch link, which started after the window's frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return touch()->displayMonitoring(); }));
    EXPECT_NE(touch()->gestureRecognizer(), nullptr);
    // Counts notifications: one click must cause exactly one update, so a switch that called the
    // touch link twice would fail here.
    int updates = 0;
    QObject::connect(touch(), &Controller::updated, [&] { ++updates; });

    click(touchSwitch);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(touch()->autoConnectEnabled());
    EXPECT_FALSE(touchSwitch->property("checked").toBool());
    EXPECT_FALSE(touch()->deviceScanning());

    click(touchSwitch);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(touch()->autoConnectEnabled());
    EXPECT_TRUE(touchSwitch->property("checked").toBool());
    EXPECT_TRUE(touch()->deviceScanning());
}

TEST_F(OtherSettingsPageTest, ResetDialogClosedByCancelOrAnOutsideTapSendsNothing) {
    open();
    openDialog();
    // In the UI language (English here).
    EXPECT_EQ(item("factoryResetMessage")->property("text").toString(),
              "This resets all your settings. Are you sure you want to restore the factory settings?");
    saveScreenshot("other_settings_reset_dialog.png");
    click(item("factoryResetCancel"));
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogShown(); }));

    openDialog();
    // A point in the bottom left corner of the view, away from the dialog.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 795)); // outside the dialog
    settle();
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogShown(); }));

    openDialog();
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    // Gives a reset that was started with a delay time to show up in calls before the list is
    // checked.
    timers.advanceBy(1s);
    EXPECT_TRUE(calls.empty());
}

TEST_F(OtherSettingsPageTest, ConfirmClosesTheDialogResetsAndThenSyncs) {
    open();
    openDialog();
    click(item("factoryResetConfirm"));
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_EQ(calls, (std::vector<std::string>{"reset"}));
    // One millisecond short of the recorded reset's 50 ms sleep; the next advance of 1 ms
    // completes it, and the sync follows within the same call.
    timers.advanceBy(49ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset"})); // the sync waits for the reset
    EXPECT_TRUE(controller()->factoryResetRunning());
    EXPECT_FALSE(item("factoryResetButton")->isEnabled()); // busy until the monitor is read again
    timers.advanceBy(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "reset done", "sync"}));
    settle();
    EXPECT_FALSE(controller()->factoryResetRunning());
    EXPECT_TRUE(item("factoryResetButton")->isEnabled());
    // Its own assertions prove that the button and dialog work again after a finished reset.
    openDialog(); // and again
}

TEST_F(OtherSettingsPageTest, ConfirmedResetGoesToTheOsdControllerAndTheMonitorIsReadAgain) {
    // Without the recording controller, the confirmed reset takes the real path to the monitor.
    open(false);
    openDialog();
    // Changed behind the app's back, so that the 30 expected below can only come from the reset,
    // and on the page only from the re-read.
    ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0x62, 12));
    click(item("factoryResetConfirm"));
    // MCCS 0x04 restores the monitor's factory values; the re-read shows them.
    run(3s);
    // The reset command itself is the single write; reading the monitor again must not write any
    // setting back.
    EXPECT_EQ(callsOf("SetVCPFeature"), 1u);
    EXPECT_EQ(companionVcp(0x62), 30u);
    EXPECT_EQ(shownVolume(), QStringLiteral("30"));
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry(),
              nullptr); // no notice after a reset that took
}

TEST_F(OtherSettingsPageTest, AResetTheMonitorRefusesIsToldInTheUiLanguage) {
    open(false);
    // Limited to code 0x04, so writes of other settings are not affected. It stays in force for
    // both rounds of the loop.
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0x04});
    const std::pair<const char*, const char*> notices[] = {
        {"en", "The monitor refused the factory reset. Turn on DDC/CI in its own menu, or reset it there."},
        {"zh", "显示器拒绝了恢复出厂设置。请在显示器自身菜单中开启 DDC/CI，或在该菜单中直接恢复。"}};
    for (const auto& [locale, text] : notices) {
        // The language changes while the page is open, so the second round also shows that the
        // notice follows a switch at run time.
        root().acquire<ThemeController>()->updateLanguage(QString::fromLatin1(locale));
        settle();
        openDialog();
        click(item("factoryResetConfirm"));
        run(1s);
        ToastEntry* notice = qelmor::testing::SimpleToastTestApi::currentEntry();
        ASSERT_NE(notice, nullptr) << locale;
        EXPECT_EQ(notice->message(), QString::fromUtf8(text)) << locale;
        saveScreenshot((std::string("other_settings_reset_refused_") + locale + ".png").c_str());
        run(3s);
        EXPECT_FALSE(controller()->factoryResetRunning()) << locale;
        qelmor::testing::SimpleToastTestApi::reset(); // gone, not waiting for the next tap
    }
}

TEST_F(OtherSettingsPageTest, ControlsAreReachableByKeyboardWithRolesNamesAndAHandPointer) {
    open();
    QQuickItem* touchSwitch = item("touchSwitch");
    QQuickItem* resetButton = item("factoryResetButton");
    // Focus given with the Tab reason shows the ring, unlike the focus a mouse click leaves in the
    // mute test.
    touchSwitch->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(findItem(touchSwitch, "focusRing") != nullptr);
    press(Qt::Key_Space);
    EXPECT_FALSE(touch()->autoConnectEnabled());
    press(Qt::Key_Tab);
    EXPECT_EQ(view->activeFocusItem(), resetButton);
    EXPECT_TRUE(findItem(resetButton, "focusRing") != nullptr);
    press(Qt::Key_Return);
    EXPECT_TRUE(controller()->factoryResetDialogOpen());

    // `pointer`: the item whose hover shows the hand (the whole row for the slider).
    struct Expected {
        QQuickItem* control;
        QQuickItem* pointer;
        QAccessible::Role role;
        const char* name;
    } controls[]{
        {item("muteSwitch"), item("muteSwitch"), QAccessible::CheckBox, "Mute:"},
        {findItem(item("volumeSetting"), "slider"), item("volumeSetting"), QAccessible::Slider, "Volume:"},
        {touchSwitch, touchSwitch, QAccessible::CheckBox, "Touch Function:"},
        {resetButton, resetButton, QAccessible::Button, "Factory Reset"}};
    for (const Expected& expected : controls) {
        ASSERT_NE(expected.control, nullptr) << expected.name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(expected.control);
        ASSERT_NE(accessible, nullptr) << expected.name;
        EXPECT_EQ(accessible->role(), expected.role) << expected.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(expected.name));
        bool handPointer = false;
        // Pointer handlers are plain child objects and not visual items, hence children() here.
        // The handler's class is private to Qt Quick, so it is recognised by its class name.
        for (QObject* child : expected.pointer->children())
            if (child->inherits("QQuickHoverHandler"))
                handPointer = child->property("cursorShape").toInt() == Qt::PointingHandCursor;
        EXPECT_TRUE(handPointer) << expected.name;
    }
}

} // namespace
} // namespace qelmor::app
