// The system display and mirror/extend pages in the real frame, against the
// real plug-ins on the process-wide simulated Windows: what they show, and
// what clicks and keys do to Windows.
#include "app/core/controller_registry.h"
#include "app/core/sp.h"
#include "app/frame/app_root.h"
#include "app/frame/simple_toast.h"
#include "app/frame/theme_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/modules/free_screen_settings/free_screen_controller.h"
#include "app/modules/system_display_settings/system_display_controller.h"
#include "app/tools/offscreen_view.h"
#include "tests/app/system_display/simulated_desk.h"
#include "tests/support/task_outcome.h"

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::scenarioWorld;
using testing::SimulatedDesk;
namespace sim = platform::windows::sim;

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

class DisplayPages : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR)); }

    void start(sim::World world, std::optional<int64_t> storedId = std::nullopt, const QString& locale = "en",
               QSize size = {1200, 800}) {
        desk = std::make_unique<SimulatedDesk>(std::move(world));
        root = std::make_unique<AppRoot>(desk->appMessenger(), &desk->scheduler, &desk->windows);
        if (storedId) remember(*storedId);
        if (firstFramePending) root->firstFrame().markPending();
        root->acquire<ThemeController>()->updateLanguage(locale);
        view = std::make_unique<QQuickView>();
        const QString error = loadTouchApp(*view, *root, size);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        advance(1000ms); // the first load with its settle delays
    }

    void TearDown() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Forget the stored choice for the next test.
        remember(-1);
        root.reset();
        desk.reset();
    }

    // The stored display choice, once persisted.
    static void remember(int64_t displayId) {
        auto written = testing::watch(Sp::setInt(sp_keys::kCachedSelectedDisplayId, displayId));
        EXPECT_TRUE(QTest::qWaitFor([&] { return written->done; }, 5000));
    }

    void advance(Milliseconds delta) {
        desk->scheduler.advanceBy(delta);
        render();
    }
    // A Loader is Loading while its component compiles and then while it incubates.
    bool nothingBeingBuilt() const {
        const QQmlIncubationController* incubation = view->engine()->incubationController();
        if (incubation != nullptr && incubation->incubatingObjectCount() > 0) return false;
        const QList<QQuickItem*> items = view->rootObject()->findChildren<QQuickItem*>();
        return std::none_of(items.begin(), items.end(), [](const QQuickItem* item) {
            return item->inherits("QQuickLoader") && item->property("status").toInt() == 2; // Loader.Loading
        });
    }
    // Lets bindings, asynchronous creation (the cards are incubated a slice
    // at a time) and the scene catch up (no timing rule depends on it).
    void render() {
        (void)QTest::qWaitFor([this] { return nothingBeingBuilt(); }, 10000);
        bool swapped = false;
        const QMetaObject::Connection frame =
            QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
        view->requestUpdate();
        // A scene with nothing new to draw may skip the frame; what the tests read is already there then.
        (void)QTest::qWaitFor([&swapped] { return swapped; }, 500);
        QObject::disconnect(frame);
    }

    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    SystemDisplayController* inventory() const { return root->acquire<SystemDisplayController>(); }

    QPointF centreOf(QQuickItem* target) const {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        clickAt(centreOf(target).toPoint());
    }
    void clickAt(QPoint point) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, point);
        render();
    }
    void choose(const QString& selector, int itemIndex) {
        QQuickItem* dropdown = item(selector);
        ASSERT_NE(dropdown, nullptr) << qPrintable(selector);
        click(findItem(dropdown, QStringLiteral("dropdownButton")));
        QObject* popup = dropdown->findChild<QObject*>(QStringLiteral("dropdownPopup"));
        ASSERT_NE(popup, nullptr);
        // The list slides in; click once it stands.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000));
        click(item(QStringLiteral("dropdownItem_%1").arg(itemIndex)));
    }
    QString textOf(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    uint32_t orientationOf(const std::string& monitor) const {
        for (const sim::MonitorSpec& spec : desk->windows.snapshot().monitors)
            if (spec.key == monitor) return spec.current.orientation;
        return 99;
    }
    int64_t id(const std::string& monitor) const { return *desk->displayIdOf(monitor); }
    // For the picture only; animations are off, so the grab shows the final state.
    void shoot(const QString& name) {
        view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") + name);
    }

    // Started as the program starts: the window's first frame still to come.
    bool firstFramePending = false;
    std::unique_ptr<SimulatedDesk> desk;
    std::unique_ptr<AppRoot> root;
    std::unique_ptr<QQuickView> view;
};

TEST_F(DisplayPages, LayoutIsDrawnToScaleAndAClickSelectsTheDisplayUnderIt) {
    start(scenarioWorld("laptop+companion+portrait"));
    ASSERT_NE(item("layoutDrawArea"), nullptr);
    QQuickItem* laptop = item("displayTile_0");
    QQuickItem* companion = item("displayTile_1");
    QQuickItem* panel = item("displayTile_2");
    ASSERT_TRUE(laptop && companion && panel);
    // One scale for all: width ratios follow the desktop sizes (1920, 1920, and the turned panel's 1080).
    EXPECT_NEAR(companion->width() / laptop->width(), 1.0, 1e-6);
    EXPECT_NEAR(panel->width() / laptop->width(), 1080.0 / 1920.0, 1e-6);
    EXPECT_NEAR(companion->x(), laptop->x() + laptop->width(), 1e-6);
    QQuickItem* badge = findItem(laptop, "mainBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_GE(badge->width(), findItem(badge, "mainBadgeText")->implicitWidth()); // "Main Display" fits
    EXPECT_EQ(findItem(companion, "mainBadge"), nullptr);
    // The primary is selected: its rotation is not offered.
    EXPECT_EQ(item("rotationSelector"), nullptr);
    EXPECT_EQ(item("rotationReadOnly"), nullptr);
    // The portrait panel hides the OSD pages.
    EXPECT_EQ(item("navItem_monitor_settings"), nullptr);
    EXPECT_NE(item("navItem_free_screen_setting"), nullptr);
    shoot("system_display_en.png");

    click(companion);
    EXPECT_EQ(inventory()->selectedDisplay()->displayId, id("GWD4140"));
    EXPECT_EQ(textOf("selectedDisplayName"),
              QString::fromStdString(inventory()->selectedDisplay()->displayName));
    EXPECT_NE(item("rotationSelector"), nullptr);

    // Below the landscape tiles, beside the tall panel, there is no display.
    const QPointF gap = laptop->mapToScene(QPointF(laptop->width() / 2, laptop->height() + 10));
    ASSERT_LT(gap.y(), panel->mapToScene(QPointF(0, panel->height())).y());
    clickAt(gap.toPoint());
    EXPECT_EQ(inventory()->selectedDisplay()->displayId, id("GWD4140"));

    click(panel);
    EXPECT_EQ(item("rotationSelector"), nullptr);
    EXPECT_EQ(textOf("rotationReadOnlyValue"), QStringLiteral("90°"));

    // A hand over a display, and its name and role for assistive tools.
    QTest::mouseMove(view.get(), centreOf(companion).toPoint());
    render();
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QQuickItem* tint = companion->findChild<QQuickItem*>(QStringLiteral("hoverTint"));
    ASSERT_NE(tint, nullptr);
    EXPECT_DOUBLE_EQ(tint->opacity(), 0.2);
    EXPECT_EQ(tint->property("color").value<QColor>(), QColor(0xCCE5FF)); // hovered, not the selected one
    EXPECT_DOUBLE_EQ(panel->findChild<QQuickItem*>(QStringLiteral("hoverTint"))->opacity(), 0.0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(laptop);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_TRUE(accessible->text(QAccessible::Name).startsWith(QStringLiteral("Generic PnP Monitor")));

    // Keyboard: Tab reaches the tiles (after the navigation), Enter selects.
    for (int presses = 0; presses < 20 && !laptop->hasActiveFocus(); ++presses)
        QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(laptop->hasActiveFocus());
    EXPECT_NE(findItem(laptop, "focusRing"), nullptr);
    // The ring lies just outside the tile: neither cut off by the area nor covered by the next tile.
    EXPECT_GT(laptop->z(), companion->z());
    for (QQuickItem* outer = laptop->parentItem(); outer != item("layoutCard"); outer = outer->parentItem())
        EXPECT_FALSE(outer->clip()) << qPrintable(outer->objectName());
    QTest::keyClick(view.get(), Qt::Key_Return);
    render();
    EXPECT_TRUE(inventory()->selectedDisplay()->isMain);
}

TEST_F(DisplayPages, InASmallWindowTabScrollsTheFocusedSelectorIntoView) {
    start(scenarioWorld("laptop+companion+portrait"), std::nullopt, QStringLiteral("en"), {800, 600});
    QQuickItem* profile = findItem(item("colorProfileSelector"), "dropdownButton");
    ASSERT_NE(profile, nullptr);
    for (int presses = 0; presses < 20 && !profile->hasActiveFocus(); ++presses)
        QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(profile->hasActiveFocus());
    render();
    const QRectF shown = profile->mapRectToScene(QRectF(0, 0, profile->width(), profile->height()));
    EXPECT_LE(shown.bottom(), 600);
    EXPECT_GE(shown.top(), 0);
    // Back up to the layout: the header comes back too.
    QQuickItem* modify = item("modifyButton");
    for (int presses = 0; presses < 20 && !modify->hasActiveFocus(); ++presses)
        QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(modify->hasActiveFocus());
    render();
    EXPECT_GE(modify->mapToScene(QPointF(0, 0)).y(), 0);
    shoot("system_display_small_window.png");
}

// The cards' scroll bar has the Basic style's look on Qt Quick Templates:
// hidden until used, grey, darker and shown while pressed, and a press on
// its track scrolls the cards. (Offscreen has no hover effects, as with the
// Basic style itself: the press is what shows it here.)
TEST_F(DisplayPages, InASmallWindowTheScrollBarShowsWhilePressedAndScrollsTheCards) {
    start(scenarioWorld("laptop+companion+portrait"), std::nullopt, QStringLiteral("en"), {800, 600});
    QQuickItem* cards = item("systemDisplayContent");
    ASSERT_NE(cards, nullptr);
    const QList<QQuickItem*> children = cards->childItems();
    const auto found = std::find_if(children.begin(), children.end(), [](const QQuickItem* child) {
        return child->inherits("QQuickScrollBar");
    });
    ASSERT_NE(found, children.end());
    QQuickItem* bar = *found;
    auto* handle = bar->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(handle, nullptr);
    ASSERT_LT(bar->property("size").toReal(), 1.0);
    EXPECT_EQ(bar->width(), 10);
    EXPECT_EQ(bar->x() + bar->width(), cards->width());
    EXPECT_EQ(bar->height(), cards->height());
    EXPECT_EQ(handle->width(), 6);
    EXPECT_EQ(handle->opacity(), 0.0);
    EXPECT_EQ(handle->property("color").value<QColor>(), QColor("#bdbdbd"));

    // A press on the track below the handle brings the handle's end there.
    const QPoint low = bar->mapToScene(QPointF(bar->width() / 2, bar->height() - 4)).toPoint();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, low);
    render();
    EXPECT_TRUE(bar->property("active").toBool());
    EXPECT_EQ(handle->opacity(), 0.75);
    EXPECT_EQ(handle->property("color").value<QColor>(), QColor("#353637"));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, low);
    render();
    EXPECT_GT(cards->property("contentY").toReal(), 0.0);
}

TEST_F(DisplayPages, ChineseScreenshot) {
    start(scenarioWorld("laptop+companion+portrait"), std::nullopt, QStringLiteral("zh"));
    EXPECT_EQ(textOf("selectedDisplayName").isEmpty(), false);
    shoot("system_display_zh.png");
}

TEST_F(DisplayPages, ResolutionChangedThroughTheDropdownReachesWindows) {
    start(scenarioWorld("laptop+companion"), std::nullopt);
    click(item("displayTile_1"));
    ASSERT_EQ(inventory()->selectedDisplay()->displayId, id("GWD4140"));
    ASSERT_GE(inventory()->resolutions().size(), 2u);
    const ResolutionEntry wanted = inventory()->resolutions()[1];
    choose("resolutionSelector", 1);
    advance(500ms);
    advance(1000ms);
    const sim::World world = desk->windows.snapshot();
    for (const sim::MonitorSpec& monitor : world.monitors) {
        if (monitor.key != "GWD4140") continue;
        EXPECT_EQ(monitor.current.width, static_cast<uint32_t>(wanted.width));
        EXPECT_EQ(monitor.current.height, static_cast<uint32_t>(wanted.height));
    }
    EXPECT_EQ(inventory()->resolutions()[*inventory()->currentResolutionIndex()].width, wanted.width);
    shoot("system_display_resolution.png");
}

// The office monitor runs 1920 × 1080 at 75 Hz; 1680 × 1050 has 60 Hz only,
// which the change asks for. When Windows refuses a resolution, the bar says
// so in the UI language (the code stays in the log).
TEST_F(DisplayPages, AResolutionTakesARateItHasAndARefusalIsShownInTheUiLanguage) {
    for (const char* locale : {"en", "zh"}) {
        SCOPED_TRACE(locale);
        sim::World world = scenarioWorld("two-secondaries");
        for (sim::MonitorSpec& monitor : world.monitors)
            if (monitor.key == "office") monitor.current = {1920, 1080, 75, 32, 0, monitor.current.position};
        const std::optional<int64_t> office = testing::displayIdIn(world, "office");
        start(std::move(world), office, QString::fromLatin1(locale));
        ASSERT_EQ(inventory()->selectedDisplay()->displayId, *office);
        auto indexOf = [&](int64_t width, int64_t height) {
            const std::vector<ResolutionEntry>& entries = inventory()->resolutions();
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].width == width && entries[i].height == height) return static_cast<int>(i);
            return -1;
        };
        const int smaller = indexOf(1680, 1050);
        ASSERT_GE(smaller, 0);
        choose("resolutionSelector", smaller);
        advance(500ms);
        advance(1000ms);
        for (const sim::MonitorSpec& monitor : desk->windows.snapshot().monitors) {
            if (monitor.key != "office") continue;
            EXPECT_EQ(monitor.current.width, 1680u);
            EXPECT_EQ(monitor.current.frequency, 60u);
        }
        EXPECT_EQ(item("noticeBar"), nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                render();
                return !inventory()->isApplyingChange() && !inventory()->isLoadingResolutions();
            },
            3000));

        QTest::keyClick(view.get(), Qt::Key_Escape); // whatever list is still open
        render();
        desk->windows.addFailure({.operation = "ChangeDisplaySettingsExW", .returnCode = -2});
        inventory()->chooseResolution(indexOf(1280, 1024));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                render();
                return item("noticeBar") != nullptr && item("noticeBar")->opacity() == 1;
            },
            3000));
        const AppLocalizations& texts = *AppLocalizations::forCode(locale);
        EXPECT_EQ(textOf("noticeTitle"), texts.text("resolution_refused_title"));
        EXPECT_EQ(textOf("noticeMessage"), texts.text("resolution_refused_message"));
        EXPECT_EQ(inventory()->resolutions()[*inventory()->currentResolutionIndex()].width, 1680);
        shoot(QStringLiteral("resolution_refused_%1.png").arg(QString::fromLatin1(locale)));
        TearDown();
    }
}

TEST_F(DisplayPages, RotationChosenFromTheSelectorTurnsTheDisplay) {
    const sim::World world = scenarioWorld("two-secondaries");
    start(world, testing::displayIdIn(world, "office"));
    ASSERT_EQ(inventory()->selectedDisplay()->displayId, id("office"));
    choose("rotationSelector", 2); // 180°
    advance(500ms);
    advance(1000ms);
    EXPECT_EQ(orientationOf("office"), 2u);
    EXPECT_EQ(inventory()->currentRotation(), 180);
}

TEST_F(DisplayPages, TheCardsWaitForTheWindowsFirstFrame) {
    firstFramePending = true;
    start(scenarioWorld("laptop+companion"));
    ASSERT_FALSE(inventory()->isLoading());
    EXPECT_EQ(item("systemDisplayContent"), nullptr);
    EXPECT_NE(item("loadingView"), nullptr);
    root->firstFrame().markShown();
    render();
    EXPECT_NE(item("displayTile_1"), nullptr);
    EXPECT_NE(item("parametersCard"), nullptr);
    EXPECT_EQ(item("loadingView"), nullptr);
}

TEST_F(DisplayPages, NoDisplaysShowTheEmptyTextAndNoParameters) {
    sim::World world = scenarioWorld("laptop-only");
    for (sim::MonitorSpec& monitor : world.monitors)
        monitor.connected = false;
    start(std::move(world));
    EXPECT_NE(item("noDisplayText"), nullptr);
    EXPECT_EQ(item("parametersCard"), nullptr);
    EXPECT_EQ(item("displayTile_0"), nullptr);
}

TEST_F(DisplayPages, PlugAndUnplugAppearWithinOneCheck) {
    start(scenarioWorld("laptop+companion"));
    EXPECT_NE(item("navItem_monitor_settings"), nullptr);
    desk->windows.mutate([](sim::World& world) {
        sim::MonitorSpec panel = sim::PortraitPanel();
        panel.current.position = {3840, 0};
        world.monitors.push_back(panel);
    });
    advance(3000ms);
    advance(300ms);
    EXPECT_NE(item("displayTile_2"), nullptr);
    EXPECT_EQ(item("navItem_monitor_settings"), nullptr);
    ASSERT_TRUE(desk->windows.unplugMonitor("XXX0003"));
    advance(3000ms);
    EXPECT_EQ(item("displayTile_2"), nullptr);
    EXPECT_NE(item("navItem_monitor_settings"), nullptr);
}

TEST_F(DisplayPages, OpeningTheWindowsSettingsShowsTheBlueBar) {
    start(scenarioWorld("laptop+companion"));
    click(item("modifyButton"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return item("noticeBar") != nullptr && !inventory()->isOpeningSettings(); }));
    EXPECT_EQ(textOf("noticeTitle"), QStringLiteral("System Settings")); // the UI language, English
    EXPECT_EQ(textOf("noticeMessage"), QStringLiteral("Opening display settings..."));
    QTest::mouseMove(view.get(), centreOf(item("noticeBar")).toPoint()); // a click dismisses it
    render();
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    shoot("system_display_notice.png");
    advance(2000ms);
    EXPECT_TRUE(inventory()->currentNotice().isEmpty());
}

// Windows refuses the refresh rate: the red bar says so, and what to do, in
// the UI language; the channel's code stays in the log.
TEST_F(DisplayPages, RefusedRefreshRateBarIsInTheUiLanguageWithoutTheCode) {
    struct Case {
        QString locale;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {"en", "Setting failed",
         "Could not set the refresh rate. Choose another rate, or check the display connection."},
        {"de", "Einstellen fehlgeschlagen",
         "Die Bildwiederholrate konnte nicht eingestellt werden. Wählen Sie eine andere Rate oder prüfen Sie "
         "die "
         "Bildschirmverbindung."},
        {"zh", "设置失败", "无法设置显示器刷新率，请选择其他刷新率或检查显示器连接。"},
    };
    for (const Case& c : cases) {
        sim::World world = scenarioWorld("laptop+companion");
        world.monitors[0].modes.push_back({1920, 1200, 144, 32});
        start(std::move(world), std::nullopt, c.locale); // the laptop, the first display, is selected
        desk->windows.addFailure({.operation = "ChangeDisplaySettingsExW", .returnCode = -1});
        inventory()->chooseRefreshRate(144);
        advance(100ms);
        ASSERT_NE(item("noticeBar"), nullptr) << qPrintable(c.locale);
        EXPECT_EQ(textOf("noticeTitle"), c.title);
        EXPECT_EQ(textOf("noticeMessage"), c.message);
        shoot(QStringLiteral("refresh_rate_failed_%1.png").arg(c.locale));
        TearDown();
    }
}

TEST_F(DisplayPages, MirrorExtendPageSwitchesWindowsAndFollowsItsEvents) {
    start(scenarioWorld("laptop+companion+portrait"));
    click(item("navItem_free_screen_setting"));
    ASSERT_NE(item("freeScreenPage"), nullptr);
    auto* controller = root->controllers().find<FreeScreenController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::extend);
    shoot("free_screen_extend.png");

    click(item("mirrorTile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isSwitching(); }));
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    EXPECT_EQ(desk->windows.snapshot().topology, platform::windows::kDisplayConfigTopologyClone);
    shoot("free_screen_mirror.png");

    // From the keyboard: Space on the focused extend tile switches back.
    QQuickItem* extendTile = item("extendTile");
    ASSERT_NE(extendTile, nullptr);
    for (int presses = 0; presses < 20 && !extendTile->hasActiveFocus(); ++presses)
        QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(extendTile->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->currentMode() == FreeScreenMode::extend; }));
    EXPECT_EQ(desk->windows.snapshot().topology, platform::windows::kDisplayConfigTopologyExtend);

    // Leaving the page removes its controller and the runner's events go unanswered.
    click(item("navItem_system_display_settings"));
    EXPECT_EQ(root->controllers().find<FreeScreenController>(), nullptr);
}

} // namespace
} // namespace qelmor::app
