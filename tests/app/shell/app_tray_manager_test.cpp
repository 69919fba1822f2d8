/*
 * Checks how the tray manager turns window and tray events into calls: set-up, closing,
 * minimising, tray clicks and the exit sequence. The fakes record calls by name; a name placed in
 * hanging makes that call wait until the recorder's gate opens, and one in failing makes it fail.
 * Tests raise an event and compare the recorded calls, the manager's flags, the stored exit action
 * and the exit codes. Time is virtual, so delays are checked to the millisecond. Tests with a
 * table of cases call TearDown(), replace the fakes and call SetUp() again for each case.
 */
#include "app/core/scheduler.h"
#include "app/frame/app_locale.h"
#include "app/shell/app_tray_manager.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using testing::FakeDialogs;
using testing::FakeSettings;
using testing::FakeTray;
using testing::FakeWindow;

// The cast is unchecked: the process-wide scheduler must be a ManualScheduler whenever these tests
// run.
ManualScheduler& clock() {
    return static_cast<ManualScheduler&>(scheduler());
}

class AppTrayManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLocale::instance().setUiLocale(LocaleId{"en", "", ""});
        // The manager gets pointers to the fixture's fakes and callbacks that capture the fixture,
        // so it has to be gone before a fake is replaced.
        manager = std::make_unique<AppTrayManager>(AppTrayManager::Services{
            &window,
            &tray,
            &dialogs,
            [this]() -> ExitActionSettings* { return settingsRegistered ? &settings : nullptr; },
            [this] { ++menusClosed; },
            [](const char* key) { return AppLocale::instance().localizations().text(key).toStdString(); },
            [this](int code) {
                // Recorded in place of ending the process, together with the virtual time at which
                // it happened.
                exitCodes.push_back(code);
                exitedAt = clock().now();
            },
            nullptr,
        });
    }
    void TearDown() override {
        // Whatever still waits finishes before the manager goes.
        window.recorder.hanging.clear();
        tray.recorder.hanging.clear();
        // The hanging sets are emptied before the gates open; otherwise a resumed sequence could
        // stop again at its next hanging call.
        window.recorder.gate.open();
        tray.recorder.gate.open();
        // A close that is still waiting for its answer gets the one that has no effect: cancel
        // with the box ticked neither stores, hides, exits nor raises the window.
        if (dialogs.open()) dialogs.answer({CloseAction::cancel, true});
        // Longer than the 800 ms an exit may take when everything hangs, and than the 100 ms the
        // window stays on top.
        clock().advanceBy(1000ms);
        manager.reset();
    }

    // Requires set-up to finish without any time passing, then drops its calls, so that a test
    // sees just what its own events cause.
    void initialize() {
        auto done = testing::watch(manager->initialize());
        ASSERT_TRUE(done->done);
        ASSERT_TRUE(manager->isInitialized());
        window.recorder.calls.clear();
        tray.recorder.calls.clear();
    }
    void close() { window.raise("close"); }
    bool exited() const { return !exitCodes.empty(); }

    FakeWindow window;
    FakeTray tray;
    FakeDialogs dialogs;
    FakeSettings settings;
    // Read at each request for the settings; false makes the manager receive a null pointer, as if
    // no settings controller existed.
    bool settingsRegistered = true;
    int menusClosed = 0;
    std::vector<int> exitCodes;
    // Stays at -1 until an exit is recorded.
    Milliseconds exitedAt{-1};
    std::unique_ptr<AppTrayManager> manager;
};

TEST_F(AppTrayManagerTest, InitializeSetsUpTheWindowThenTheTrayOnce) {
    auto done = testing::watch(manager->initialize());
    ASSERT_TRUE(done->done);
    EXPECT_TRUE(manager->isInitialized());
    const std::vector<std::string> expected{
        "ensureInitialized",    "waitUntilReadyToShow", "show",           "focus",
        "setTitleBarStyle",     "setResizable",         "setMinimizable", "setMaximizable",
        "setPreventClose(true)"};
    // The whole list is compared, so order counts as well: the window is shown and focused before
    // its style and buttons are set, and close events are intercepted last.
    EXPECT_EQ(window.recorder.calls, expected);
    EXPECT_EQ(tray.recorder.calls,
              (std::vector<std::string>{"isAvailable", "setIcon", "setContextMenu", "setToolTip"}));
    ASSERT_EQ(tray.menus.size(), 1u);
    const std::vector<TrayMenuItem>& menu = tray.menus.front();
    ASSERT_EQ(menu.size(), 5u);
    // The label names what a click would do, so it reads "Hide to Tray" while the window is
    // visible and "Show Window" once it is hidden.
    EXPECT_EQ(menu[0], (TrayMenuItem{"show_window", "Hide to Tray", TrayMenuItem::Kind::normal, false}));
    EXPECT_EQ(menu[1].kind, TrayMenuItem::Kind::separator);
    EXPECT_TRUE(menu[1].disabled);
    EXPECT_EQ(menu[2].key, "about");
    EXPECT_EQ(menu[4].key, "exit");

    // A second initialize does nothing.
    window.recorder.calls.clear();
    (void)testing::watch(manager->initialize());
    EXPECT_TRUE(window.recorder.calls.empty());
}

TEST_F(AppTrayManagerTest, ATrayIconThatCannotLoadLeavesTheDefaultAndAFailingWindowLeavesItUnset) {
    tray.recorder.failing.insert("setIcon");
    initialize();
    EXPECT_TRUE(manager->hasTray());

    // The callbacks can stay empty because set-up breaks off at the failing window call before it
    // needs them.
    AppTrayManager second(AppTrayManager::Services{&window, &tray, &dialogs, {}, {}, {}, {}, nullptr});
    window.recorder.failing.insert("waitUntilReadyToShow");
    (void)testing::watch(second.initialize());
    EXPECT_FALSE(second.isInitialized());
}

TEST_F(AppTrayManagerTest, CloseOutcomesWhenAsking) {
    // What can be observed after an answer. shownInFront is recognised by setAlwaysOnTop(true),
    // and nothing means that no hide, exit or raise took place.
    enum class Effect { hidden, exited, shownInFront, nothing };
    struct Case {
        const char* what;
        std::optional<CloseDialogResult> answer; // nullopt: closed without a result
        std::vector<ExitAction> stored;
        Effect effect;
    };
    const Case cases[] = {
        {"minimise", CloseDialogResult{CloseAction::minimizeToTray, false}, {}, Effect::hidden},
        {"minimise, remembered",
         CloseDialogResult{CloseAction::minimizeToTray, true},
         {ExitAction::minimizeToTray},
         Effect::hidden},
        {"exit", CloseDialogResult{CloseAction::exitApp, false}, {}, Effect::exited},
        {"exit, remembered",
         CloseDialogResult{CloseAction::exitApp, true},
         {ExitAction::exitApp},
         Effect::exited},
        {"cancel", CloseDialogResult{CloseAction::cancel, false}, {}, Effect::shownInFront},
        {"cancel, box ticked", CloseDialogResult{CloseAction::cancel, true}, {}, Effect::nothing},
        {"closed without a result", std::nullopt, {}, Effect::shownInFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the manager that still points to the fakes before they are overwritten. In the
        // first round this is the one the test framework's own SetUp() made.
        TearDown();
        window = FakeWindow{};
        tray = FakeTray{};
        dialogs.closeDialogsOpened = 0;
        menusClosed = 0;
        settings = FakeSettings{};
        exitCodes.clear();
        SetUp();
        initialize();

        close();
        ASSERT_TRUE(dialogs.open());
        EXPECT_EQ(menusClosed, 1) << "open dropdowns close first";
        // A dialog closed without a result is answered as cancel with the box unticked, so it must
        // behave like the plain cancel case.
        dialogs.answer(c.answer.value_or(CloseDialogResult{CloseAction::cancel, false}));
        clock().advanceBy(1000ms);

        // An action is stored only if the box was ticked and the choice was to minimise or exit; a
        // ticked cancel leaves the settings alone.
        EXPECT_EQ(settings.stored, c.stored);
        EXPECT_FALSE(manager->isHandlingClose());
        EXPECT_EQ(window.recorder.called("hide"), c.effect == Effect::hidden);
        EXPECT_EQ(exited(), c.effect == Effect::exited);
        EXPECT_EQ(window.recorder.called("setAlwaysOnTop(true)"), c.effect == Effect::shownInFront);
        if (c.effect == Effect::hidden) {
            EXPECT_EQ(tray.firstLabel(), "Show Window");
        }
        if (c.effect == Effect::exited) {
            EXPECT_EQ(exitCodes, std::vector<int>{0});
        }
    }
}

TEST_F(AppTrayManagerTest, ARememberedOrUnreadableExitActionDecidesWithoutOrWithTheDialog) {
    initialize();
    settings.action = ExitAction::minimizeToTray;
    close();
    EXPECT_FALSE(dialogs.open());
    EXPECT_TRUE(window.recorder.called("hide"));
    EXPECT_FALSE(manager->isWindowVisible());

    // No settings controller yet: ask.
    settingsRegistered = false;
    // The remembered action is still minimise, but it cannot be read now, so the dialog has to
    // appear.
    close();
    EXPECT_TRUE(dialogs.open());
    dialogs.answer({CloseAction::cancel, false});
    // Cancelling brings back the window that the first close had hidden.
    clock().advanceBy(200ms);
    EXPECT_TRUE(manager->isWindowVisible());

    settingsRegistered = true;
    settings.action = ExitAction::exitApp;
    close();
    EXPECT_FALSE(dialogs.open());
    clock().advanceBy(1000ms);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(AppTrayManagerTest, OneDialogAtATimeAndTrayExitEndsTheProcessWhileItIsOpen) {
    initialize();
    close();
    // The second close arrives while the dialog is open and must not open another.
    close();
    EXPECT_EQ(dialogs.closeDialogsOpened, 1);
    EXPECT_TRUE(manager->isHandlingClose());

    // Leaving through the tray menu does not wait for the close dialog to be answered.
    tray.raise(TrayEvent::menuItemClicked, "exit");
    clock().advanceBy(1000ms);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_TRUE(manager->isExiting());

    // The dialog's late answer changes nothing.
    dialogs.answer({CloseAction::minimizeToTray, true});
    EXPECT_TRUE(settings.stored.empty());
    EXPECT_FALSE(window.recorder.called("hide"));

    // A close after the exit began does nothing at all.
    window.recorder.calls.clear();
    close();
    EXPECT_TRUE(window.recorder.calls.empty());
    EXPECT_EQ(dialogs.closeDialogsOpened, 1);
}

TEST_F(AppTrayManagerTest, ADialogThatCannotOpenHidesTheWindow) {
    initialize();
    dialogs.failToShow = true;
    close();
    // Falls back to hiding, so the close still has an effect. The handling flag must be cleared
    // too, or later closes would be ignored.
    EXPECT_TRUE(window.recorder.called("hide"));
    EXPECT_FALSE(manager->isHandlingClose());
}

TEST_F(AppTrayManagerTest, MinimisingHidesToTheTrayAndNeverAsks) {
    initialize();
    // Holds the first hide at the gate, so that the second minimise event arrives while it is
    // still under way.
    window.recorder.hanging.insert("hide");
    window.raise("minimize");
    window.raise("minimize"); // while the first is hiding
    EXPECT_EQ(window.recorder.count("hide"), 1u);
    EXPECT_TRUE(manager->isHidingOnMinimize());
    window.recorder.hanging.clear();
    // The waiting hide completes inside this call, so the flags can be checked without advancing
    // the clock.
    window.recorder.gate.open();
    EXPECT_FALSE(manager->isHidingOnMinimize());
    EXPECT_FALSE(manager->isWindowVisible());
    EXPECT_EQ(dialogs.closeDialogsOpened, 0);
    EXPECT_EQ(tray.firstLabel(), "Show Window");

    // Focus (the system brought it back) marks it visible again.
    window.raise("focus");
    EXPECT_TRUE(manager->isWindowVisible());
    EXPECT_EQ(tray.firstLabel(), "Hide to Tray");
}

TEST_F(AppTrayManagerTest, WithoutATrayNothingHidesTheWindowBeyondReach) {
    // Set before set-up, which asks for availability once and, on a no, touches neither icon, menu
    // nor tooltip.
    tray.available = false;
    (void)testing::watch(manager->initialize());
    ASSERT_TRUE(manager->isInitialized());
    EXPECT_FALSE(manager->hasTray());
    EXPECT_EQ(tray.recorder.calls, std::vector<std::string>{"isAvailable"});

    window.raise("minimize");
    // With no tray icon to bring it back, the window is left minimised in the ordinary way.
    EXPECT_FALSE(window.recorder.called("hide"));

    settings.action = ExitAction::minimizeToTray;
    close();
    EXPECT_FALSE(window.recorder.called("hide"));
    EXPECT_TRUE(window.recorder.called("minimize"));
    // A minimised window still counts as visible, because the taskbar can bring it back; the flag
    // turns false when it is hidden.
    EXPECT_TRUE(manager->isWindowVisible());
}

// The tray host is another process: set-up and the first show never wait
// for it, and the tray comes once it answers. Until then hiding minimises.
TEST_F(AppTrayManagerTest, ATrayHostThatDoesNotAnswerHoldsNothingBack) {
    tray.recorder.hanging.insert("isAvailable");
    auto done = testing::watch(manager->initialize());
    ASSERT_TRUE(done->done);
    EXPECT_TRUE(manager->isInitialized());
    EXPECT_TRUE(window.recorder.called("show"));
    // No answer has come yet, which is different from a no: the manager treats the tray as absent
    // for now but goes on waiting.
    EXPECT_FALSE(manager->trayKnown());
    settings.action = ExitAction::minimizeToTray;
    close();
    EXPECT_TRUE(window.recorder.called("minimize"));
    EXPECT_FALSE(window.recorder.called("hide"));

    tray.recorder.hanging.clear();
    // The late answer lets the tray set-up run to its end within this call.
    tray.recorder.gate.open();
    EXPECT_TRUE(manager->hasTray());
    EXPECT_EQ(tray.recorder.calls,
              (std::vector<std::string>{"isAvailable", "setIcon", "setContextMenu", "setToolTip"}));
    // The same remembered action that minimised the window before now hides it, because the tray
    // is there.
    close();
    EXPECT_TRUE(window.recorder.called("hide"));
}

// Started by auto start: hidden in the tray, or, where the desktop turns
// out to have none, minimised to the taskbar so it stays within reach.
TEST_F(AppTrayManagerTest, StartedHiddenTheWindowWaitsInTheTrayOrInTheTaskbar) {
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "with a tray" : "without a tray");
        TearDown();
        window = FakeWindow{};
        tray = FakeTray{};
        SetUp();
        // Has to come after the fake is replaced and before initialize(), which is when the
        // question is asked. The start-hidden flag must likewise be set before set-up, since that
        // is where show and focus are skipped.
        tray.available = available;
        tray.recorder.hanging.insert("isAvailable");
        manager->setStartHidden(true);
        auto done = testing::watch(manager->initialize());
        ASSERT_TRUE(done->done);
        EXPECT_FALSE(window.recorder.called("show"));
        EXPECT_FALSE(window.recorder.called("focus"));
        // Unlike a close, a hidden start hides the window even though the tray has not answered
        // yet; the answer then decides whether it stays hidden.
        EXPECT_TRUE(window.recorder.called("hide"));
        EXPECT_FALSE(manager->isWindowVisible());

        tray.recorder.hanging.clear();
        tray.recorder.gate.open();
        if (available) {
            EXPECT_FALSE(window.recorder.called("minimize"));
            EXPECT_EQ(tray.firstLabel(), "Show Window");
            tray.raise(TrayEvent::leftButtonDown);
            clock().advanceBy(100ms);
            EXPECT_TRUE(window.recorder.called("show"));
            EXPECT_TRUE(manager->isWindowVisible());
        } else {
            // The answer was no, so the window moves from hidden to minimised and counts as
            // visible again.
            EXPECT_TRUE(window.recorder.called("minimize"));
            EXPECT_TRUE(manager->isWindowVisible());
        }
    }
}

TEST_F(AppTrayManagerTest, ExitSequenceEndsWithinItsBoundsWhateverHangs) {
    struct Case {
        const char* what;
        std::set<std::string> windowHangs;
        std::set<std::string> trayHangs;
        Milliseconds endsAt;
    };
    // The tray step is given up after 300 ms, and the two window steps together after 500 ms. The
    // waits add up when both sides hang: 300 + 500 = 800 ms.
    const Case cases[] = {
        {"nothing hangs", {}, {}, 0ms},
        {"tray destroy hangs", {}, {"destroy"}, 300ms},
        {"prevent close and window destroy hang", {"setPreventClose(false)", "destroy"}, {}, 500ms},
        {"everything hangs", {"setPreventClose(false)", "destroy"}, {"destroy"}, 800ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        window = FakeWindow{};
        tray = FakeTray{};
        exitCodes.clear();
        SetUp();
        initialize();
        // Set after initialize(), so that only the exit runs into the hanging calls.
        window.recorder.hanging = c.windowHangs;
        tray.recorder.hanging = c.trayHangs;
        const Milliseconds start = clock().now();
        tray.raise(TrayEvent::menuItemClicked, "exit");
        if (c.endsAt > 0ms) {
            // Stops 1 ms before the bound to show that the exit has not come early. The case with
            // 0 ms is skipped, as its exit happens during the click itself.
            clock().advanceBy(c.endsAt - 1ms);
            EXPECT_FALSE(exited());
        }
        clock().advanceBy(1ms);
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_EQ(exitedAt - start, c.endsAt);
        // A hanging step does not cancel the next one: the window's destroy is still tried after
        // setPreventClose(false) has run out of time.
        EXPECT_EQ(window.recorder.calls, (std::vector<std::string>{"setPreventClose(false)", "destroy"}));
        EXPECT_EQ(tray.recorder.calls, std::vector<std::string>{"destroy"});
    }
}

TEST_F(AppTrayManagerTest, AFailingExitStepDoesNotStopTheExit) {
    initialize();
    tray.recorder.failing.insert("destroy");
    window.recorder.failing.insert("destroy");
    (void)testing::watch(manager->exitApp());
    // Both destroy calls fail, yet the process ends with code 0, the same as after a smooth exit.
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    // Runs once.
    (void)testing::watch(manager->exitApp());
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(AppTrayManagerTest, TrayClicksToggleTheWindowAndShowingBringsItToTheFront) {
    initialize();
    tray.raise(TrayEvent::leftButtonDown);
    EXPECT_TRUE(window.recorder.called("hide"));
    EXPECT_FALSE(manager->isWindowVisible());

    // A minimised window has to be restored before it is shown and focused, so the full order of
    // calls is compared.
    window.minimized = true;
    window.recorder.calls.clear();
    tray.raise(TrayEvent::leftButtonDown);
    EXPECT_EQ(window.recorder.calls, (std::vector<std::string>{"isVisible", "isMinimized", "restore", "show",
                                                               "focus", "setAlwaysOnTop(true)"}));
    // The window is kept on top for 100 ms to bring it forward and is then released: not yet after
    // 99 ms, but 1 ms later.
    clock().advanceBy(99ms);
    EXPECT_FALSE(window.recorder.called("setAlwaysOnTop(false)"));
    clock().advanceBy(1ms);
    EXPECT_TRUE(window.recorder.called("setAlwaysOnTop(false)"));
    EXPECT_TRUE(manager->isWindowVisible());

    tray.raise(TrayEvent::rightButtonDown);
    EXPECT_TRUE(tray.recorder.called("popUpContextMenu"));
    // The release events must do nothing, or one physical click would toggle the window twice or
    // open the menu again.
    tray.raise(TrayEvent::leftButtonUp);
    tray.raise(TrayEvent::rightButtonUp);
    EXPECT_EQ(tray.recorder.count("popUpContextMenu"), 1u);
}

TEST_F(AppTrayManagerTest, AboutFromTheTrayShowsAHiddenWindowFirst) {
    initialize();
    // This menu entry toggles like a left click, so with the window visible it hides it.
    tray.raise(TrayEvent::menuItemClicked, "show_window");
    ASSERT_FALSE(manager->isWindowVisible());
    tray.raise(TrayEvent::menuItemClicked, "about");
    EXPECT_EQ(dialogs.aboutDialogsOpened, 0) << "the window comes first";
    // The dialog opens once the 100 ms of bringing the window to the front have passed.
    clock().advanceBy(100ms);
    EXPECT_TRUE(manager->isWindowVisible());
    EXPECT_EQ(dialogs.aboutDialogsOpened, 1);

    // An unknown key must be ignored and not fall through to the exit entry.
    tray.raise(TrayEvent::menuItemClicked, "no_such_item");
    EXPECT_FALSE(exited());
}

} // namespace
} // namespace qelmor::app
