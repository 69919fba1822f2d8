/*
 * Loads QML pages into a real view, drives them with mouse and key events, and compares what the
 * items show with what the controllers hold and what the simulated monitor received. OsdPages
 * shows one page alone: the OSD pages get a controller built on the test's inventory, the
 * dual-screen pages use the one the app's root provides. OsdInTheWindow loads the whole app with
 * its own inventory instead. Items are found by object name among the visible ones, so a null
 * result means absent or hidden. Clicks and keys only settle events and the store; the OSD
 * controller's delayed reads and writes need run() to move virtual time.
 */
#include "app/frame/app_locale.h"
#include "app/frame/app_theme.h"
#include "app/modules/dual_screen_settings/dual_screen_controller.h"
#include "app/tools/shot_pages.h"
#include "osd_fixture.h"
#include "tests/support/home_pages.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

// Searches depth first and starts with the root itself. A null root gives null, so a lookup inside
// another lookup's result needs no check in between.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// Tests that pass registerOsd as false leave "registered" null and must take their controller from
// root().
class OsdPages : public testing::OsdTest {
protected:
    void releaseTestObjects() override {
        // The view goes first because its items are bound to controllers that the base releases.
        // Objects waiting in deleteLater() are not destroyed until their event is delivered, so
        // that is forced here, while those controllers still exist.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OsdTest::releaseTestObjects();
    }

    // The OSD controller on the test's inventory, registered as the app's,
    // then the page alone in a view.
    void loadPage(const char* file, bool registerOsd = true) {
        if (registerOsd) {
            // Has to come before the page is loaded, so that its bindings find this controller and
            // not one on the app's own inventory. The container takes ownership; "registered" only
            // points to it. The fixture's own controller() is not used here and would be a second
            // one.
            auto owned = std::make_unique<DisplaySettingsController>(services().displayApi, inventory,
                                                                     services().scheduler);
            registered = root().controllers().put(std::move(owned), true);
        }
        AppTheme::installApplicationFont();
        view = std::make_unique<QQuickView>();
        // The engine needs the app's objects and the import path before setSource(), which
        // compiles the page and evaluates its bindings at once.
        root().attachTo(*view->engine());
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1000, 1400);
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Qelmor/modules/") + file));
        // value(0) gives an empty error when the list has none, so the message can be built in
        // either case. Like the other ASSERTs here, this leaves only loadPage(), and the test goes
        // on.
        ASSERT_EQ(view->status(), QQuickView::Ready) << qPrintable(view->errors().value(0).toString());
        view->show();
        // Mouse and key events need a window that is really shown, so the load waits until the
        // view is exposed.
        ASSERT_TRUE(processEventsUntil([&] { return view->isExposed(); }));
        settle();
        // The controls take changes once the start-up read has answered.
        if (registerOsd) run(1600ms);
    }

    QQuickItem* item(const QString& name) { return findItem(view->contentItem(), name); }
    // isEnabled() is also false when a parent item is disabled, so a control inside a locked
    // setting counts as locked. A missing item is recorded as a failure of its own; without that,
    // EXPECT_FALSE(enabled(...)) would pass for a misspelt name.
    bool enabled(const QString& name) {
        QQuickItem* found = item(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found != nullptr && found->isEnabled();
    }
    // The fraction picks the place along the width, at half the height: 0.25 on an item 400 wide
    // clicks at x = 100. The point is mapped to the scene because the mouse event is sent to the
    // view. No virtual time passes.
    void click(QQuickItem* target, double xFraction = 0.5) {
        ASSERT_NE(target, nullptr);
        const QPointF point = target->mapToScene(QPointF(target->width() * xFraction, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, point.toPoint());
        settle();
    }
    // The inner control is called "slider" in every setting, so the search has to start from the
    // setting's own item.
    QQuickItem* slider(const QString& setting) {
        QQuickItem* found = item(setting);
        return found ? findItem(found, "slider") : nullptr;
    }

    // The first radio button of a RadioSetting, whatever its label.
    QQuickItem* firstOption(const QString& setting) {
        // Looks at a child's name before going into it, which gives the first option in child
        // order. It is a std::function because the lambda calls itself. Unlike findItem() it does
        // not ask whether the option is visible.
        std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* root) -> QQuickItem* {
            for (QQuickItem* child : root->childItems()) {
                if (child->objectName().startsWith(QStringLiteral("option_"))) return child;
                if (QQuickItem* found = search(child)) return found;
            }
            return nullptr;
        };
        QQuickItem* group = item(setting);
        return group ? search(group) : nullptr;
    }

    std::unique_ptr<QQuickView> view;
    DisplaySettingsController* registered = nullptr;
};

TEST_F(OsdPages, WithoutListedDisplaysOnlyTheEmptyStateShows) {
    // SetUp has filled the display list, so the flag alone has to bring up the empty state. It is
    // set before loading because the controller is built there.
    inventory.available = false;
    loadPage("display_settings/DisplaySettingsPage.qml");
    EXPECT_NE(item("displaySettingsEmpty"), nullptr);
    EXPECT_EQ(item("brightnessSetting"), nullptr);
}

TEST_F(OsdPages, TheSelectorListsTheMakersDisplaysOnly) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    EXPECT_EQ(item("displaySettingsEmpty"), nullptr);
    ASSERT_EQ(registered->monitorNames().size(), 1); // the laptop panel is left out
    // The index counts in the filtered monitorNames(), not in the full display list.
    EXPECT_EQ(registered->shownMonitorIndex(), 0);
    QQuickItem* selector = item("monitorSelector");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->property("selectedText").toString(), registered->monitorNames().at(0));
}

TEST_F(OsdPages, Hdr2084DisablesWhatItOverrides) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    // A known starting point: the three checks that follow show the controls open, so their
    // locking afterwards is the effect of the click on 2084.
    registered->updateHDRMode(osd::HDRMode::off);
    settle();
    EXPECT_TRUE(enabled("sceneTile_2"));
    EXPECT_TRUE(enabled("brightnessSetting"));
    EXPECT_TRUE(enabled("dcrSetting"));

    click(item("option_2084"));
    EXPECT_EQ(registered->hdrMode(), osd::HDRMode::hdr2084);
    for (const char* off : {"sceneTile_0", "sceneTile_3", "brightnessSetting", "contrastSetting",
                            "sharpnessSetting", "dcrSetting"})
        EXPECT_FALSE(enabled(off)) << off;
    for (const char* on : {"blueLightSetting", "colorTile_1", "aspectRatioSetting", "hdrSetting"})
        EXPECT_TRUE(enabled(on)) << on;
    // Assistive tools hear the same: disabled controls read disabled.
    struct Read {
        QQuickItem* control;
        bool disabled;
    };
    // Takes the inner slider and the radio button rather than the setting around them, since the
    // control itself is what an assistive tool asks. The two blue light and colour rows guard
    // against a page that simply reports everything as disabled.
    for (const Read& read : {Read{slider("brightnessSetting"), true}, Read{item("sceneTile_3"), true},
                             Read{firstOption("dcrSetting"), true}, Read{slider("blueLightSetting"), false},
                             Read{item("colorTile_1"), false}}) {
        ASSERT_NE(read.control, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(read.control);
        ASSERT_NE(accessible, nullptr) << qPrintable(read.control->objectName());
        EXPECT_EQ(accessible->state().disabled, read.disabled) << qPrintable(read.control->objectName());
    }
    // Were the tile open, this click would set the game scene, as the game scene test shows.
    click(item("sceneTile_2")); // disabled: nothing happens
    EXPECT_EQ(registered->sceneMode(), osd::SceneMode::standard);
}

// No monitor reports HDR: unknown, it shows no option and locks nothing;
// "auto" follows the signal and locks nothing either.
TEST_F(OsdPages, AnHdrStateNobodyReadOrChoseLocksNothing) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    // loadPage() has already run the start-up read, so this is the state after reading, not before
    // it.
    EXPECT_EQ(registered->hdrMode(), std::nullopt);
    for (const char* label : {"option_Auto", "option_2084", "option_Off"})
        EXPECT_FALSE(item(label)->property("selected").toBool()) << label;
    for (const char* on :
         {"sceneTile_0", "brightnessSetting", "contrastSetting", "sharpnessSetting", "dcrSetting"})
        EXPECT_TRUE(enabled(on)) << on;
    // Unlike the unknown state, this is a choice: the controller now holds a value and its option
    // is marked, yet the sliders stay open as before.
    click(item("option_Auto"));
    EXPECT_EQ(registered->hdrMode(), osd::HDRMode::automatic);
    EXPECT_TRUE(item("option_Auto")->property("selected").toBool());
    EXPECT_TRUE(enabled("brightnessSetting"));
    EXPECT_TRUE(enabled("sceneTile_1"));
}

// A window shorter than the page: a scroll bar shows, and the keyboard
// focus on a control below the fold scrolls it into view.
TEST_F(OsdPages, ThePageScrollsWithABarAndFollowsTheFocus) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    // Loaded at a height of 1400 and made shorter only now, so the bar has to react to a resize.
    view->resize(1000, 500);
    settle();
    QQuickItem* bar = item("displaySettingsScrollBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The size is the visible share of the content: 1.0 would mean that the whole page fits.
    EXPECT_GT(bar->property("size").toDouble(), 0.0);
    EXPECT_LT(bar->property("size").toDouble(), 1.0); // the page is taller than the window
    QQuickItem* off = item("option_Off");
    ASSERT_NE(off, nullptr);
    // Both edges have to be inside, so a control cut by the border does not count: in a window 500
    // high, a box from 480 to 520 is outside. Only the vertical position is checked.
    const auto insideTheWindow = [&](QQuickItem* control) {
        const QRectF box = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        return box.top() >= 0 && box.bottom() <= view->height();
    };
    // Makes sure the option starts out of view; otherwise the check after the focus change would
    // prove nothing.
    EXPECT_FALSE(insideTheWindow(off));
    off->forceActiveFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(insideTheWindow(off));
    // The same has to hold when the focus comes back in the other tab direction.
    QQuickItem* brightness = slider("brightnessSetting");
    brightness->forceActiveFocus(Qt::BacktabFocusReason);
    settle();
    EXPECT_TRUE(insideTheWindow(brightness));
}

TEST_F(OsdPages, DynamicContrastOnDisablesTheThreeSliders) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    // HDR 2084 disables these three sliders as well, so it is ruled out first and the locking can
    // only come from dynamic contrast.
    registered->updateHDRMode(osd::HDRMode::off);
    settle();
    // The option's object name contains its translated label, so it is put together from the
    // current language instead of being written out.
    click(findItem(item("dcrSetting"), "option_" + AppLocale::instance().localizations().text("on")));
    EXPECT_EQ(registered->dcrMode(), osd::DCRMode::on);
    for (const char* off : {"brightnessSetting", "contrastSetting", "sharpnessSetting"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(enabled("blueLightSetting"));
    EXPECT_TRUE(enabled("sceneTile_1"));
}

TEST_F(OsdPages, TheLowBlueLightSliderSnapsToQuarters) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    EXPECT_EQ(findItem(item("blueLightSetting"), "sliderValue")->property("text").toString(), "2");
    QQuickItem* track = slider("blueLightSetting");
    // None of the fractions lies on a quarter, so a slider without snapping would leave a
    // remainder. Only the last result is pinned: 0.9 stands for about 90, which is nearer to 100
    // than to 75.
    for (double fraction : {0.1, 0.38, 0.62, 0.9}) {
        click(track, fraction);
        EXPECT_EQ(registered->blueLightFilter() % 25, 0) << fraction;
    }
    EXPECT_EQ(registered->blueLightFilter(), 100);
}

// Home and End go to the ends, Page Up and Page Down a tenth of the range in
// whole steps (at least one), each through the controller as a drag does.
TEST_F(OsdPages, HomeEndAndThePageKeysMoveEachSliderThroughTheController) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    registered->updateHDRMode(osd::HDRMode::off);
    settle();
    // The rows build on each other, since a key moves from where the previous row ended.
    // Brightness goes 100, 90, 0, 10, 0, a tenth of its range being 10. For sharpness a tenth is
    // 0.4, less than one step, so Page Down goes from 4 to 3; for low blue light a tenth is 10 and
    // the step is 25, so it goes from 100 to 75. Changing the order changes the expected values.
    struct Row {
        const char* setting;
        Qt::Key key;
        int expected;
    };
    // Brightness 0-100 in 100 steps, sharpness 0-4 in 4, low blue light 0-100 in 4.
    const Row rows[]{
        {"brightnessSetting", Qt::Key_End, 100},    {"brightnessSetting", Qt::Key_PageDown, 90},
        {"brightnessSetting", Qt::Key_Home, 0},     {"brightnessSetting", Qt::Key_PageUp, 10},
        {"brightnessSetting", Qt::Key_PageDown, 0}, {"sharpnessSetting", Qt::Key_End, 4},
        {"sharpnessSetting", Qt::Key_PageDown, 3},  {"sharpnessSetting", Qt::Key_Home, 0},
        {"blueLightSetting", Qt::Key_PageUp, 25},   {"blueLightSetting", Qt::Key_End, 100},
        {"blueLightSetting", Qt::Key_PageDown, 75},
    };
    // Each entry reads the controller when it is called, not when the map is built, so one map
    // serves all rows. A setting without an entry makes at() throw.
    const std::map<std::string, std::function<int()>> values{
        {"brightnessSetting", [&] { return registered->brightness(); }},
        {"sharpnessSetting", [&] { return registered->sharpness(); }},
        {"blueLightSetting", [&] { return registered->blueLightFilter(); }},
    };
    for (const Row& row : rows) {
        QQuickItem* track = slider(row.setting);
        ASSERT_NE(track, nullptr) << row.setting;
        // Keys go to the item that has the focus, so each row gives it to its own slider first.
        track->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(view.get(), row.key);
        settle();
        EXPECT_EQ(values.at(row.setting)(), row.expected) << row.setting << " key " << row.key;
        // Checked besides the controller's value: the slider has to follow the setting and not
        // stay at a position of its own.
        EXPECT_EQ(track->property("value").toDouble(), row.expected) << row.setting << " shows the setting";
    }
    // No virtual time passed during the loop, so the delayed brightness write can only go out now.
    run(1000ms);
    EXPECT_EQ(vcpValue(0x10), 0u); // the keys' last brightness reached the monitor
}

TEST_F(OsdPages, AGameSceneTurnsTheColourTilesOff) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    registered->updateHDRMode(osd::HDRMode::off);
    settle();
    click(item("sceneTile_2"));
    EXPECT_EQ(registered->sceneMode(), osd::SceneMode::game);
    // Locked as soon as the scene is chosen, before any virtual time has passed.
    EXPECT_FALSE(enabled("colorTile_0"));
    run(2500ms); // the colour write, then the refresh the scene change starts
    // Nobody clicked a colour tile: the mode comes with the scene and is looked at only after the
    // write and the refresh are over.
    EXPECT_EQ(registered->colorMode(), osd::ColorMode::cool);
    EXPECT_FALSE(enabled("redSetting"));
}

TEST_F(OsdPages, DraggingBrightnessEndsOnTheMonitorWithTheLastValue) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    registered->updateHDRMode(osd::HDRMode::off);
    run(1600ms); // the start-up read of the monitor
    // The log then holds the drag's writes alone, without those of the start-up and of the HDR
    // change.
    app->windows().clearCalls();
    QQuickItem* track = slider("brightnessSetting");
    ASSERT_NE(track, nullptr);
    const QPointF from = track->mapToScene(QPointF(track->width() * 0.2, track->height() / 2));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from.toPoint());
    // The moves go from 0.25 to 0.2 + 10 * 0.05 = 0.7, the place of the release, so letting go
    // adds no new value. At 30 ms each the drag takes 300 ms, much shorter than ten writes kept
    // 120 ms apart.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(
            view.get(),
            track->mapToScene(QPointF(track->width() * (0.2 + step * 0.05), track->height() / 2)).toPoint());
        settle();
        run(30ms);
    }
    // Looked for before the release, while the slider is still pressed.
    EXPECT_TRUE(item("valueBubble") != nullptr);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                        track->mapToScene(QPointF(track->width() * 0.7, track->height() / 2)).toPoint());
    settle();
    // Gives the last value time to get past the spacing between writes; without it the monitor
    // could still hold an earlier one.
    run(500ms);
    const int shown = registered->brightness();
    // About 70 is expected at 0.7 of the track. The loose bound leaves room for the handle's
    // width, while the monitor must match the shown value exactly.
    EXPECT_GT(shown, 50);
    EXPECT_EQ(vcpValue(0x10), static_cast<uint32_t>(shown));
    const auto writes = vcpWrites();
    EXPECT_LT(writes.size(), 10u); // coalesced, not one write per move
    // Starts at the second write, as each is compared with the one before it; the times are
    // virtual, so the gaps do not depend on the speed of the machine.
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].timeMs - writes[i - 1].timeMs, 120);
}

// Each value has its own change signal: a drag re-renders what shows the
// brightness and nothing else (one shared signal re-read every property the
// page binds).
TEST_F(OsdPages, ADragNotifiesOnlyWhatShowsTheBrightness) {
    loadPage("display_settings/DisplaySettingsPage.qml");
    registered->updateHDRMode(osd::HDRMode::off);
    // The spies are attached after this, so the signals of the start-up read and of the HDR change
    // are not counted as the drag's.
    run(1600ms);
    const QMetaObject* type = registered->metaObject();
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> notified;
    // Starts at propertyOffset() to leave out the properties inherited from the base classes. Each
    // property gets a spy on its notify signal, so a property that shared the brightness signal
    // would show up with a count above zero and fail.
    for (int i = type->propertyOffset(); i < type->propertyCount(); ++i)
        if (const QMetaProperty property = type->property(i); property.hasNotifySignal())
            notified.emplace_back(QString::fromLatin1(property.name()),
                                  std::make_unique<QSignalSpy>(registered, property.notifySignal()));
    // Used for the printed comparison only; no check depends on it.
    QSignalSpy updates(registered, &Controller::updated);
    QQuickItem* track = slider("brightnessSetting");
    ASSERT_NE(track, nullptr);
    QTest::mousePress(view.get(), Qt::LeftButton, {},
                      track->mapToScene(QPointF(track->width() * 0.2, track->height() / 2)).toPoint());
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(
            view.get(),
            track->mapToScene(QPointF(track->width() * (0.2 + step * 0.05), track->height() / 2)).toPoint());
        settle();
        run(30ms);
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                        track->mapToScene(QPointF(track->width() * 0.7, track->height() / 2)).toPoint());
    settle();
    run(500ms);
    int total = 0;
    for (const auto& [name, spy] : notified) {
        total += static_cast<int>(spy->count());
        // The lower bound proves that the drag was noticed at all; without it, a drag that missed
        // the slider would pass with zero everywhere.
        if (name == QLatin1String("brightness"))
            EXPECT_GE(spy->count(), 5) << "the drag's steps";
        else
            EXPECT_EQ(spy->count(), 0) << qPrintable(name);
    }
    // Only information, not a check. As an example, 10 changes with 20 properties would print 200
    // for a shared signal.
    std::printf("drag of 10 steps: %d property notifications; one change signal shared by all would "
                "make it %d (%d changes x %zu properties)\n",
                total, static_cast<int>(updates.count() * static_cast<qsizetype>(notified.size())),
                static_cast<int>(updates.count()), notified.size());
}

// Adds nothing to the fixture; it gives the dual-screen tests a suite name of their own on the
// same desktop.
class DualScreenPageTest : public OsdPages {};

TEST_F(DualScreenPageTest, ReadsSelectTheTilesAndOptions) {
    ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAB, 3)); // no mode: the field stays mirror
    // Set before loading, since the page takes its values from the monitor when it opens. Both 180
    // here and 1 in the test of the unread mode select the 180° option, so either form is
    // understood.
    ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAA, 180));
    loadPage("dual_screen_settings/DualScreenPage.qml", false);
    auto* dual = root().controllers().find<DualScreenController>();
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->dualScreenMode(), DualScreenMode::mirror);
    EXPECT_FALSE(dual->modeKnown()); // …but no tile shows a mode the monitor did not give
    EXPECT_FALSE(item("dualModeTile_0")->property("selected").toBool());
    EXPECT_TRUE(item("option_180°")->property("selected").toBool());
}

TEST_F(DualScreenPageTest, RotationWaitsForMirrorAndFailedWritesKeepTheTile) {
    loadPage("dual_screen_settings/DualScreenPage.qml", false);
    auto* dual = root().controllers().find<DualScreenController>();
    ASSERT_NE(dual, nullptr);
    // The write goes out during the click's settling: unlike the OSD sliders, this page needs no
    // virtual time before the monitor has the value.
    click(item("dualModeTile_1"));
    EXPECT_EQ(dual->dualScreenMode(), DualScreenMode::cascade);
    EXPECT_EQ(vcpValue(0xAB), 1u);
    EXPECT_FALSE(enabled("rotationSetting"));
    // Emptied after the mode's write, so a count of zero speaks for the click on the locked
    // rotation alone.
    app->windows().clearCalls();
    click(item("option_180°"));
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);

    // Only the mode's code is refused. The tile must follow what the monitor accepted, so the
    // selection stays on tile 1 although tile 2 was clicked.
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0xAB});
    click(item("dualModeTile_2"));
    EXPECT_TRUE(item("dualModeTile_1")->property("selected").toBool());
    EXPECT_FALSE(item("dualModeTile_2")->property("selected").toBool());
    app->windows().clearFailures();

    // Mirror opens the rotation again, and the click that sent nothing before now reaches the
    // monitor, where 180° is stored as 1.
    click(item("dualModeTile_0"));
    EXPECT_TRUE(enabled("rotationSetting"));
    click(item("option_180°"));
    EXPECT_EQ(dual->screenRotation(), ScreenRotation::rotate180);
    EXPECT_EQ(vcpValue(0xAA), 1u);
}

TEST_F(DualScreenPageTest, AModeTheMonitorDidNotGiveSelectsNoTileAndOpensNoRotation) {
    // Has to be in place before loading, because the mode is read then. The rotation's own code
    // still answers, which is why its option is selected below although the setting is locked.
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply", .vcpCode = 0xAB});
    loadPage("dual_screen_settings/DualScreenPage.qml", false);
    for (const char* tile : {"dualModeTile_0", "dualModeTile_1", "dualModeTile_2"})
        EXPECT_FALSE(item(tile)->property("selected").toBool()) << tile;
    EXPECT_FALSE(enabled("rotationSetting"));
    EXPECT_TRUE(item("option_180°")->property("selected").toBool()); // 0xAA was read: 1
}

// Replaces the desktop for the whole fixture; scenario() is virtual, so the base sets up this
// world instead of the one with the companion.
class DualScreenPageLaptopAlone : public OsdPages {
protected:
    std::string scenario() const override { return "laptop-only"; }
};

TEST_F(DualScreenPageLaptopAlone, ShowsNoDeviceInsteadOfTilesThatDoNothing) {
    loadPage("dual_screen_settings/DualScreenPage.qml", false);
    EXPECT_NE(item("dualScreenEmpty"), nullptr);
    // item() also gives null for hidden items, so this accepts tiles that are not created as well
    // as tiles that are not shown.
    EXPECT_EQ(item("dualModeTile_0"), nullptr);
    EXPECT_EQ(item("rotationSetting"), nullptr);
}

} // namespace
} // namespace qelmor::app

#include "app/modules/home/home_controller.h"
#include "app/modules/system_display_settings/system_display_controller.h"

namespace qelmor::app {
namespace {

// The whole window: the inventory lists the desktop, the monitor page's
// brightness slider is dragged, and the simulated monitor ends on the value shown.
class OsdInTheWindow : public testing::OsdTest {
protected:
    // The same order as in OsdPages: the window's items go before the controllers they are bound
    // to.
    void releaseTestObjects() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OsdTest::releaseTestObjects();
    }
    std::unique_ptr<QQuickView> view;
};

// As qelmor-shot opens it: the monitor page shown first is settled only once
// it lists the displays the inventory read, never on its empty state.
TEST_F(OsdInTheWindow, TheMonitorPageOpenedFirstIsSettledWithTheDisplaysListed) {
    // The page is chosen before the window is loaded, so it is the first one to open and nothing
    // has read the displays for it yet.
    openHomePage(root(), static_cast<int>(SettingsPageType::display));
    view = std::make_unique<QQuickView>();
    ASSERT_TRUE(loadTouchApp(*view, root(), {1200, 800}).isEmpty());
    // Stops as soon as the pages are settled and gives up after 300 * 10 ms, three seconds of
    // virtual time. The assertion after it tells the two endings apart.
    for (int step = 0; step < 300 && !pagesSettled(root()); ++step)
        run(10ms);
    ASSERT_TRUE(pagesSettled(root()));
    // Checked with no further time in between: the list has to be there at the very moment the
    // pages count as settled.
    EXPECT_EQ(findItem(view->contentItem(), "displaySettingsEmpty"), nullptr);
    EXPECT_NE(findItem(view->contentItem(), "monitorSelector"), nullptr);
}

TEST_F(OsdInTheWindow, DraggingBrightnessReachesTheMonitor) {
    view = std::make_unique<QQuickView>();
    ASSERT_TRUE(loadTouchApp(*view, root(), {1200, 800}).isEmpty());
    run(200ms); // the inventory lists the displays
    // These two locals hide the fixture's members of the same names. The window works with the
    // app's own inventory and controller, so changing the fixture's would have no effect on it.
    auto* inventory = root().controllers().find<SystemDisplayController>();
    auto* osd = root().controllers().find<DisplaySettingsController>();
    ASSERT_TRUE(inventory != nullptr && osd != nullptr);
    ASSERT_TRUE(osd->hasDisplays());
    // The OSD works on the selected display: the companion, not the laptop panel.
    for (const DisplayInfo& display : inventory->displays())
        if (display.vendorId == 7908) inventory->selectDisplay(display);
    // Keeps an HDR mode from locking the brightness slider before the drag.
    osd->updateHDRMode(osd::HDRMode::off);
    root().acquire<HomeController>()->switchPage(SettingsPageType::display);
    run(2600ms); // the refresh a second after opening reads the companion
    // The value read from the companion. The press below is at 0.8 of the track, about where the
    // handle then stands, so the drag starts from it.
    EXPECT_EQ(osd->brightness(), 80);
    QQuickItem* setting = findItem(view->contentItem(), "brightnessSetting");
    ASSERT_NE(setting, nullptr);
    QQuickItem* track = findItem(setting, "slider");
    ASSERT_NE(track, nullptr);
    app->windows().clearCalls();
    QTest::mousePress(view.get(), Qt::LeftButton, {},
                      track->mapToScene(QPointF(track->width() * 0.8, track->height() / 2)).toPoint());
    // Repeated subtraction of 0.05 is not exact, so the last move may stop at 0.35 or reach 0.3.
    // The release at 0.3 fixes the end position in either case.
    for (double x = 0.75; x >= 0.3; x -= 0.05) {
        QTest::mouseMove(view.get(),
                         track->mapToScene(QPointF(track->width() * x, track->height() / 2)).toPoint());
        run(20ms);
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                        track->mapToScene(QPointF(track->width() * 0.3, track->height() / 2)).toPoint());
    // Lets the last delayed write go out before the monitor is compared with the page.
    run(600ms);
    // Starting from 80, only a drag that really moved the slider ends below 50; the exact value is
    // left to the comparison with the monitor.
    EXPECT_LT(osd->brightness(), 50);
    EXPECT_EQ(vcpValue(0x10), static_cast<uint32_t>(osd->brightness()));
}

} // namespace
} // namespace qelmor::app
