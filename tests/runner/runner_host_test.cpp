/*
 * Drives the desktop host through its real start-up, window, channel and shutdown paths under
 * Google Test, with one QGuiApplication shared by the whole run. Most tests build a RunnerHost
 * from adjusted options, call start(), then act as the app by opening a MethodChannel on the
 * host's messenger. Replies, events and frames arrive through the event loop, so a test turns the
 * loop with processEventsUntil or a signal spy before checking them. Where simulated Windows
 * support is built in, a scripted world stands behind the host, and tests change that world to see
 * what reaches the app.
 */
#include "runner/runner_host.h"
#include "runner/session_end.h"

#include "app/app_host.h"
#include "contracts/window_manager.h"
#include "engine/method_channel.h"

#ifdef QELMOR_HAVE_SIM_CONTROL
#include "platform/windows/default_windows_api_test_api.h"
#include "platform/windows/sim/control.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/main_window_service_test_api.h"

#include <QTemporaryDir>
#endif

#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;

// Qt's software renderer keeps caches alive until exit; leak checking stays
// on for everything else.
extern "C" const char* __lsan_default_suppressions() {
    // The leak sanitizer's runtime looks this function up by its exact C name, hence the extern
    // "C". Each newline-separated "leak:" entry is matched against the module, function and source
    // file names in an allocation's stack, so a leak in the host itself that passes through one of
    // these libraries is hidden as well.
    return "leak:libQt6Gui\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libfontconfig\n";
}

namespace {

// With no dpi given the field stays empty, so the host is not told a monitor scale. Tests change
// further fields on the returned copy before moving it into a host.
RunnerOptions optionsWith(std::optional<unsigned> dpi = std::nullopt) {
    RunnerOptions options;
    options.mainQml = app::mainQmlUrl();
    options.dpi = dpi;
    return options;
}

// Runs the event loop until `done` holds (a thread hop or a frame, not a
// timing rule), for up to 5 s.
bool processEventsUntil(const std::function<bool()>& done) {
    // The condition is tested before any waiting, so one that already holds returns true at once.
    // On a timeout the result is false, which callers turn into a test failure.
    return QTest::qWaitFor(done, 5000);
}

} // namespace

TEST(RunnerHost, WindowIsTitledAndStaysOutOfSightUntilItsFirstFrame) {
    RunnerHost host(optionsWith());
    // The spy is connected before start() so that no emission can be missed. The count of 0
    // further down matters too: QSignalSpy::wait() reports only emissions that come during the
    // wait, so a frame that had already been signalled would make it time out.
    QSignalSpy firstFrame(&host, &RunnerHost::firstFrameReady);
    ASSERT_TRUE(host.start());
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->title(), QStringLiteral("QELMOR"));
    EXPECT_FALSE(host.firstFrameShown());
    EXPECT_EQ(firstFrame.count(), 0);

    ASSERT_TRUE(firstFrame.wait(5000));
    EXPECT_TRUE(host.firstFrameShown());
    EXPECT_TRUE(host.window()->isVisible());
    EXPECT_EQ(firstFrame.count(), 1);
}

TEST(RunnerHost, RootViewIsBuiltByTheLastStartUpStepAndOnlyThenRevealed) {
    RunnerOptions options = optionsWith();
    // Turning this off leaves the reveal to an explicit revealAtNextFrame(). That lets the test
    // stop between start(), which creates the window, and startRootView(), which fills it.
    options.revealAtFirstFrame = false;
    RunnerHost host(std::move(options));
    QSignalSpy firstFrame(&host, &RunnerHost::firstFrameReady);
    ASSERT_TRUE(host.start());
    // Looks the item up afresh on every call, because the same question is asked before the root
    // view exists (null expected) and after it is built.
    auto touchApp = [&] { return host.window()->findChild<QQuickItem*>("touchApp"); };
    // No empty window is shown or drawn meanwhile; nothing is built or revealed yet.
    EXPECT_FALSE(firstFrame.wait(300));
    EXPECT_EQ(touchApp(), nullptr);
    EXPECT_FALSE(host.window()->isVisible());
    EXPECT_FALSE(host.firstFrameShown());

    ASSERT_TRUE(app::startRootView(host.window()));
    // Text that names no font is drawn in the theme's own face, as the pages' is.
    EXPECT_EQ(QFontInfo(QFont()).family().toStdString(), "Noto Sans SC");
    host.revealAtNextFrame();
    host.revealAtNextFrame(); // asked twice, revealed once
    ASSERT_TRUE(firstFrame.wait(5000));
    EXPECT_TRUE(host.window()->isVisible());
    EXPECT_NE(touchApp(), nullptr);
    EXPECT_EQ(firstFrame.count(), 1);
}

// Start-up asks the window service to show and focus the window before the
// root view exists: the service answers as if done, and the host applies
// what was asked when it shows the window with its content.
TEST(MainWindowService, ShowHideAndFocusBeforeTheContentAreAppliedWhenTheWindowIsFirstShown) {
    // One row of the table: the channel methods called before any content exists, then the state
    // the window must have right after the reveal. For example {"show", "hide"} ends hidden
    // because the last request wins, while {"hide", "show"} ends shown.
    struct Case {
        const char* what;
        std::vector<std::string> calls;
        bool shown;
        bool minimized;
    };
    const Case cases[] = {
        {"nothing asked: the host's own show", {}, true, false},
        {"shown and focused", {"show", "focus"}, true, false},
        {"hidden", {"show", "hide"}, false, false},
        {"hidden, then shown again", {"hide", "show"}, true, false},
        {"minimised", {"show", "minimize"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerOptions options = optionsWith();
        options.revealAtFirstFrame = false;
        RunnerHost host(std::move(options));
        QSignalSpy firstFrame(&host, &RunnerHost::firstFrameReady);
        ASSERT_TRUE(host.start());
        engine::MethodChannel channel(host.appMessenger(), contracts::window_manager::kChannel);
        // Makes a channel call look synchronous: it sends the request, then turns the event loop
        // until the reply callback has filled the local optional. The reply is captured by
        // reference, so the wait has to come before the return.
        auto call = [&channel](const std::string& method) {
            std::optional<engine::MethodReply> reply;
            channel.invokeMethod(method, {},
                                 [&reply](engine::MethodReply answer) { reply = std::move(answer); });
            EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); })) << method;
            return reply.value_or(engine::MethodReply{});
        };
        for (const std::string& method : c.calls)
            EXPECT_TRUE(std::holds_alternative<engine::EncodableValue>(call(method))) << method;
        // The service's answer and the real window differ on purpose at this point. After {"show",
        // "focus"} the service says visible while the QWindow is still hidden, and in the row with
        // no calls it also says visible, since the host will show the window by itself.
        const engine::MethodReply visible = call("isVisible");
        ASSERT_TRUE(std::holds_alternative<engine::EncodableValue>(visible));
        EXPECT_EQ(std::get<engine::EncodableValue>(visible).get<bool>(), c.shown);
        EXPECT_FALSE(host.window()->isVisible()) << "shown before its content";

        ASSERT_TRUE(app::startRootView(host.window()));
        // Both this signal and the window's visibility are checked straight after
        // revealAtNextFrame(), with no event loop turn between. The reveal therefore has to apply
        // the stored requests and announce a hidden start before it returns.
        QSignalSpy startedHidden(&host, &RunnerHost::startedHidden);
        host.revealAtNextFrame();
        EXPECT_EQ(host.window()->isVisible(), c.shown);
        // Hidden, it draws no frame: what waits for one is told to go on.
        EXPECT_EQ(startedHidden.count(), c.shown ? 0 : 1);
        EXPECT_EQ(host.window()->windowStates().testFlag(Qt::WindowMinimized), c.minimized);
        // Only a window that is on screen and not minimised is expected to draw and become active.
        // The minimised row skips the wait, as no frame is promised for it.
        if (c.shown && !c.minimized) {
            ASSERT_TRUE(firstFrame.wait(5000));
            EXPECT_TRUE(processEventsUntil([&] { return host.window()->isActive(); }));
        }
        if (!c.shown) {
            // Revealed once the app shows it after all.
            EXPECT_TRUE(std::holds_alternative<engine::EncodableValue>(call("show")));
            EXPECT_TRUE(host.window()->isVisible());
            // The frame may already have been drawn while call("show") was turning the event loop.
            // In that case wait() would look for a second emission and time out, so the count is
            // tested first.
            ASSERT_TRUE(firstFrame.count() == 1 || firstFrame.wait(5000));
        }
        // What the service reports from now on is the window itself.
        EXPECT_TRUE(std::get<engine::EncodableValue>(call("isVisible")).get<bool>());
    }
}

TEST(RunnerHost, FirstWindowIsPlacedAndSizedForTheMonitorDpi) {
    // The expected rectangles are the 96 dpi placement scaled by dpi / 96. At 120 dpi the factor
    // is 1.25: 1280 x 720 becomes 1600 x 900, and the offset 10 becomes 12.5, which has to come
    // out as 12. At 144 dpi the factor is 1.5, giving 15 and 1920 x 1080.
    struct Case {
        unsigned dpi;
        QRect expected;
    };
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
    };
    for (const Case& c : cases) {
        RunnerHost host(optionsWith(c.dpi));
        ASSERT_TRUE(host.start());
        // Offscreen windows have no frame: outer and client rectangles agree.
        EXPECT_EQ(host.window()->frameGeometry(), c.expected) << "dpi " << c.dpi;
    }
}

TEST(RunnerHost, AnEngineThatCannotStartIsAFailedStart) {
    RunnerOptions missing = optionsWith();
    missing.mainQml = QUrl(QStringLiteral("qrc:/qt/qml/Qelmor/qml/NoSuchFile.qml"));
    // The host is a temporary, so it is also destroyed right after the failed start: teardown has
    // to cope with a host whose root QML was never loaded.
    EXPECT_FALSE(RunnerHost(missing).start());
}

// The window's own incubation controller would take over an engine without
// one: the host's stays, and builds an asynchronous Loader's many objects
// over several returns to the event loop, to the end.
TEST(RunnerHost, AsynchronousQmlIsIncubatedByTheHostsSlicesToTheEnd) {
    RunnerHost host(optionsWith());
    ASSERT_TRUE(host.start());
    // The cast gives null both when the engine has no controller and when it has one of another
    // type, so this single check covers a missing controller and one replaced by the window's.
    ASSERT_NE(dynamic_cast<IncubationSlices*>(host.qmlEngine().incubationController()), nullptr);

    QQmlComponent component(&host.qmlEngine());
    component.setData("import QtQuick\n"
                      "Loader { asynchronous: true; sourceComponent: Column {\n"
                      "  Repeater { model: 400; Rectangle { width: 10; height: 2 + index % 3 } } } }",
                      QUrl());
    // create() hands ownership to the caller. The pointer is declared after the host and the
    // component, so the Loader and its children are destroyed while their engine still exists.
    std::unique_ptr<QObject> loader(component.create());
    ASSERT_NE(loader, nullptr) << qPrintable(component.errorString());
    // Nothing is built before the event loop runs a slice.
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr);
    // A Loader publishes its item once the whole tree has been incubated, so a non-null item means
    // the Column and its Repeater are complete. The zero count at the end confirms that no
    // incubation is left pending.
    ASSERT_TRUE(processEventsUntil([&] { return loader->property("item").value<QObject*>() != nullptr; }));
    auto* column = loader->property("item").value<QQuickItem*>();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->childItems().size(), 401); // the rectangles and the repeater
    EXPECT_EQ(host.qmlEngine().incubationController()->incubatingObjectCount(), 0);
}

TEST(RunnerHost, RegistersPluginsInTheFixedOrderBeforeTheAppStarts) {
    RunnerOptions options = optionsWith();
    std::vector<std::string> registered;
    // The roles are filled in exactly the reverse of the expected order, so a host that simply
    // followed the order of insertion would fail. Each callback only notes its registrar's name.
    // The vector it writes to is declared before the host and so outlives it.
    for (PluginRole role : {PluginRole::windowManager, PluginRole::trayIcon, PluginRole::screenInformation,
                            PluginRole::networkConnectivity, PluginRole::autoUpdater}) {
        options.appServices[role] = [&registered](engine::PluginRegistrar& registrar) {
            registered.push_back(registrar.pluginName());
        };
    }
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());

    EXPECT_EQ(registered,
              (std::vector<std::string>{"AppUpdaterService", "NetworkStatusService", "ScreenInfoService",
                                        "TrayIconService", "MainWindowService"}));
#ifdef QELMOR_NATIVE_PLUGINS_BUILT
    // The registrar list also holds the native plug-ins, which have no entry in appServices and so
    // do not show up in the vector above. Their place is fixed as well: after the network service
    // and before the screen information service.
    EXPECT_EQ(host.plugins().registrarNames(),
              (std::vector<std::string>{"AppUpdaterService", "NetworkStatusService", "PanelBridgePlugin",
                                        "DisplayTunerPlugin", "ScreenInfoService", "TrayIconService",
                                        "MainWindowService"}));
#endif
}

TEST(RunnerHost, ADisplayChangeReachesTheAppOnTheUiThreadWhenTheModeIsKnown) {
    RunnerOptions options = optionsWith();
    // These are atomic because the read routine may run on another thread than the test, which
    // polls the counter and sets the flag meanwhile.
    std::atomic<int> reads = 0;
    std::atomic<bool> known = false;
    options.displayMode = DisplayModeRoutines{[&]() -> std::optional<std::string> {
                                                  ++reads;
                                                  if (!known) return std::nullopt;
                                                  return "mirror";
                                              },
                                              [](int64_t, int64_t) { return std::optional<std::string>(); }};
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());

    engine::MethodChannel app(host.appMessenger(), kDisplayModeChannelName);
    std::vector<engine::EncodableValue> events;
    app.setMethodCallHandler(
        [&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // The handler compares its own thread with the application's, so a change that was
            // noticed elsewhere must have been handed over to the UI thread before the app hears
            // of it.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            if (call.method == kDisplayModeChangedEvent) events.push_back(call.arguments);
            result->success();
        });

    host.notifyDisplayChanged(); // no mode: read, nothing sent
    // The read must have happened before the mode becomes known. Otherwise the first notification
    // could find "mirror" too and add an event that the final comparison does not expect.
    ASSERT_TRUE(processEventsUntil([&] { return reads == 1; }));
    known = true;
    // Two notifications must give two events even though the mode is "mirror" both times: neither
    // merging them nor dropping a repeated value is allowed.
    host.notifyDisplayChanged();
    host.notifyDisplayChanged();
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<engine::EncodableValue>{"mirror", "mirror"}));
}

#ifdef QELMOR_HAVE_SIM_CONTROL
namespace {

namespace sim = platform::windows::sim;

// The app's end of the display-mode channel: calls it and records the events.
struct AppDisplayModeSide {
    // The handler captures this, so the object has to stay where it was built: a copied or moved
    // one would leave the handler writing to the old object's events. Members are initialised
    // before the constructor body runs, so events is ready when the handler is installed.
    explicit AppDisplayModeSide(RunnerHost& host) : channel(host.appMessenger(), kDisplayModeChannelName) {
        channel.setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
                if (call.method == kDisplayModeChangedEvent) events.push_back(call.arguments);
                r->success();
            });
    }
    engine::MethodReply call(const std::string& method, const engine::EncodableValue& arguments = {}) {
        std::optional<engine::MethodReply> reply;
        channel.invokeMethod(method, arguments, [&](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
        // A timeout yields a NotImplementedReply, so a caller's std::get for an EncodableValue
        // throws instead of taking silence for an answer. The check above is an EXPECT because
        // Google Test's ASSERT macros need a function that returns void.
        return reply.value_or(engine::NotImplementedReply{});
    }
    engine::MethodChannel channel;
    std::vector<engine::EncodableValue> events;
};

// Looks up a built-in world by name. An unknown name fails the test with the reported error but
// still returns a default world, so the caller runs on and may report follow-up failures; the
// first message is the one to read.
sim::World scenario(std::string_view name) {
    std::string error;
    std::optional<sim::World> world = sim::BuiltInScenario(name, &error);
    EXPECT_TRUE(world.has_value()) << error;
    return world.value_or(sim::World{});
}

} // namespace

TEST(RunnerHostOnSimulatedWindows, AControlCommandDisplayChangeReachesTheAppAsAnEvent) {
    // The host and the control server both work on this object, through a pointer and a reference.
    // It is declared first so that it is destroyed last, after both have gone.
    sim::SimulatedWindows windows(scenario("laptop+companion"));
    QTemporaryDir folder;
    std::string error;
    auto control = sim::ControlServer::Start(windows, folder.filePath("sim.sock").toStdString(), &error);
    ASSERT_NE(control, nullptr) << error;

    RunnerOptions options = optionsWith();
    options.windows = &windows;
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());
    AppDisplayModeSide app(host);
    EXPECT_EQ(std::get<engine::EncodableValue>(app.call("getDisplayMode")), engine::EncodableValue("extend"));

    std::string reply;
    ASSERT_TRUE(sim::SendControlCommand(control->socketPath(), {"topology", "clone"}, &reply, &error))
        << error;
    // Each event is awaited before the next command. If both topology changes were made at once,
    // the mode could be read for the first time when the world is already back to "extend", and
    // "mirror" would be lost. Note that the command says "clone" where the app is told "mirror".
    ASSERT_TRUE(processEventsUntil([&] { return app.events.size() == 1; })) << reply;
    ASSERT_TRUE(sim::SendControlCommand(control->socketPath(), {"topology", "extend"}, &reply, &error))
        << error;
    ASSERT_TRUE(processEventsUntil([&] { return app.events.size() == 2; })) << reply;
    EXPECT_EQ(app.events, (std::vector<engine::EncodableValue>{"mirror", "extend"}));
}

TEST(RunnerHostOnSimulatedWindows, TheWorldsSleepAndDisplayPowerReachTheAppOverThePowerChannel) {
    sim::SimulatedWindows windows(scenario("laptop+companion"));
    RunnerOptions options = optionsWith();
    options.windows = &windows;
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());
    engine::MethodChannel channel(host.appMessenger(), "com.qelmor.desktop/power");
    std::vector<engine::EncodableValue> events;
    channel.setMethodCallHandler(
        [&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
            if (call.method == "powerStateChanged") events.push_back(call.arguments);
            r->success();
        });

    // The three changes are made back to back without turning the event loop, so each event must
    // carry the state at its own moment, not the state at delivery. Suspend reports sleeping with
    // displays on, displaysOff reports sleeping with displays off, and resume reports awake with
    // displays still off.
    windows.suspendSystem();
    windows.setDisplaysOn(false);
    windows.resumeSystem();
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 3; }));
    auto event = [](const char* name, bool sleeping, bool displaysOn) {
        return engine::EncodableValue(
            engine::EncodableMap{{"event", name}, {"systemSleeping", sleeping}, {"displaysOn", displaysOn}});
    };
    EXPECT_EQ(events, (std::vector<engine::EncodableValue>{event("suspend", true, true),
                                                           event("displaysOff", true, false),
                                                           event("resume", false, false)}));
    std::optional<engine::MethodReply> reply;
    // A query after the events must agree with the last of them: waking the system does not switch
    // the displays back on, so displaysOn stays false.
    channel.invokeMethod("getPowerState", {}, [&](engine::MethodReply r) { reply = std::move(r); });
    ASSERT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(std::get<engine::EncodableValue>(*reply),
              engine::EncodableValue(engine::EncodableMap{{"systemSleeping", false}, {"displaysOn", false}}));
}

TEST(RunnerHostOnSimulatedWindows, RotatingThePortraitPanelOfAMirrorGroupIsFollowedByAnEvent) {
    sim::SimulatedWindows windows(scenario("mirror-with-portrait"));
    RunnerOptions options = optionsWith();
    options.windows = &windows;
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());
    AppDisplayModeSide app(host);

    // The panel to rotate is chosen by its vendor and product ids, which have to match a monitor
    // in the scenario above.
    const engine::EncodableValue portrait(engine::EncodableMap{{"vendorId", engine::EncodableValue(25368)},
                                                               {"productId", engine::EncodableValue(3)}});
    EXPECT_EQ(std::get<engine::EncodableValue>(app.call("rotateCloneSecondaryDisplay90", portrait)),
              engine::EncodableValue(true));
    // The change the rotation made is reported like any other.
    ASSERT_TRUE(processEventsUntil([&] { return !app.events.empty(); }));
    EXPECT_EQ(app.events.front(), engine::EncodableValue("mirror"));
}

#ifdef QELMOR_NATIVE_PLUGINS_BUILT
// The plug-in libraries reach Windows through the process-wide backend, the
// same one the runner uses: a change to the simulated world shows in their
// answers too.
TEST(RunnerHostOnSimulatedWindows, PluginsAndRunnerShareOneProcessWideWorld) {
    // The backend passes into the process-wide slot, and the reference that comes back is to that
    // same object, which is why the downcast is valid. It is installed before the host starts, and
    // the host's options name no world of their own, so runner and plug-ins both fall back to this
    // one.
    auto& windows = static_cast<sim::SimulatedWindows&>(platform::windows::SetDefaultWindowsApi(
        std::make_unique<sim::SimulatedWindows>(scenario("laptop+companion+portrait"))));
    RunnerHost host(optionsWith());
    ASSERT_TRUE(host.start());

    engine::MethodChannel panelBridge(host.appMessenger(), "panel_bridge/display");
    // Any failure on the way, such as no reply, an error reply or a value that is not a list,
    // counts as 0 displays. Neither expected count is 0, so a broken call cannot pass for a right
    // answer.
    auto displayCount = [&]() -> size_t {
        std::optional<engine::MethodReply> reply;
        panelBridge.invokeMethod("getWindowsDisplayInfo", {},
                                 [&](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
        const auto* value = reply ? std::get_if<engine::EncodableValue>(&*reply) : nullptr;
        const auto* list = value ? value->getIf<engine::EncodableList>() : nullptr;
        return list ? list->size() : 0;
    };
    EXPECT_EQ(displayCount(), 3u);
    std::string error;
    ASSERT_TRUE(windows.unplugMonitor("XXX0003", &error)) << error;
    EXPECT_EQ(displayCount(), 2u);
}
#endif
#endif

TEST(RunnerHost, ClosingTheWindowEndsTheEventLoopWithExitCodeZero) {
    RunnerHost host(optionsWith());
    ASSERT_TRUE(host.start());
    // The close is triggered by the first frame, which arrives while exec() is running. The
    // connection therefore has to be made before exec(), which does not return until the loop is
    // ended.
    QObject::connect(&host, &RunnerHost::firstFrameReady, &host, [&host] { host.window()->close(); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
}

// The window options arrive before the root view is built, while the window
// is still hidden and the platform has not reported the new size: the root
// view is built at that size, not at the host's first placement.
TEST(MainWindowService, TheRootViewIsBuiltAtTheSizeTheWindowOptionsSet) {
    RunnerOptions options = optionsWith();
    options.revealAtFirstFrame = false;
    RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());
    // Smaller than the host's placement and than the offscreen screen.
    const QSize asked(640, 480);
    // Guards the test's own meaning: if the host already started at 640 x 480, the final
    // comparison would hold even with the options ignored.
    ASSERT_NE(host.window()->size(), asked);
    engine::MethodChannel channel(host.appMessenger(), contracts::window_manager::kChannel);
    std::optional<engine::MethodReply> reply;
    channel.invokeMethod(
        "waitUntilReadyToShow",
        engine::EncodableMap{{engine::EncodableValue("width"), engine::EncodableValue(asked.width())},
                             {engine::EncodableValue("height"), engine::EncodableValue(asked.height())}},
        [&reply](engine::MethodReply answer) { reply = std::move(answer); });
    ASSERT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<engine::EncodableValue>(*reply));

    ASSERT_TRUE(app::startRootView(host.window()));
    auto* touchApp = host.window()->findChild<QQuickItem*>("touchApp");
    ASSERT_NE(touchApp, nullptr);
    // The item's size is in floating point, so it is rounded to whole pixels for the comparison.
    // It is read straight after startRootView(), with no event loop turn in which a late resize
    // could correct it.
    EXPECT_EQ(touchApp->size().toSize(), asked);
}

// A size no window takes is the caller's error, in the word every channel uses for one.
TEST(MainWindowService, AWindowSizeOutOfRangeIsABadArgument) {
    RunnerHost host(optionsWith());
    ASSERT_TRUE(host.start());
    engine::MethodChannel channel(host.appMessenger(), contracts::window_manager::kChannel);
    std::optional<engine::MethodReply> reply;
    channel.invokeMethod(
        "waitUntilReadyToShow",
        engine::EncodableMap{{engine::EncodableValue("width"), engine::EncodableValue(1 << 20)}},
        [&reply](engine::MethodReply answer) { reply = std::move(answer); });
    ASSERT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
    const auto* error = std::get_if<engine::ErrorReply>(&*reply);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, "bad_args");
    EXPECT_EQ(error->message, "waitUntilReadyToShow: window size out of range");
}

TEST(MainWindowService, FirstGeometryIsCentredAndShrunkToTheVisibleArea) {
    struct Case {
        const char* what;
        QRect available;
        QMargins frame;
        QRect expected; // client area
    };
    const QSize size(1200, 800);
    const QSize minimum(800, 600);
    // The outer window, client plus frame, is what gets centred. In the second row it is 1216 x
    // 839: x is 1920 + (1920 - 1216) / 2 + 8 = 2280, and y is (1040 - 839) / 2, cut to 100, plus
    // 31 = 131. In the third row the height does not fit, so the client keeps 680 - 31 - 8 = 641.
    // The last row shows that the visible area outranks the minimum size.
    const Case cases[] = {
        {"room to spare", {0, 0, 1920, 1040}, {}, {360, 120, 1200, 800}},
        {"with a frame, on a display to the right",
         {1920, 0, 1920, 1040},
         {8, 31, 8, 8},
         {2280, 131, 1200, 800}},
        // 1920 x 1080 at 150 %: 1280 x 720 logical, less a 40 px taskbar.
        {"150 % full HD", {0, 0, 1280, 680}, {8, 31, 8, 8}, {40, 31, 1200, 641}},
        {"smaller than the minimum", {0, 0, 700, 500}, {}, {0, 0, 700, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowService::initialGeometry(c.available, c.frame, size, minimum), c.expected)
            << c.what;
}

TEST(MainWindowService, APreventedCloseBecomesAnEventAndAnAllowedOneQuits) {
    RunnerHost host(optionsWith());
    ASSERT_TRUE(host.start());
    int quits = 0;
    // Quits are counted here, which lets the test see an allowed close and still carry on with its
    // checks.
    qelmor::testing::MainWindowServiceTestApi::setQuitHandler(host.windowService(), [&quits] { ++quits; });
    std::vector<std::string> events;
    engine::MethodChannel channel(host.appMessenger(), contracts::window_manager::kChannel);
    channel.setMethodCallHandler([&events](const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
        // Window events come as a map with the name under "eventName". Anything of another shape
        // makes std::get or at() throw.
        const auto& arguments = std::get<engine::EncodableMap>(call.arguments.variant());
        events.push_back(std::get<std::string>(arguments.at(engine::EncodableValue("eventName")).variant()));
        result->success();
    });
    bool answered = false;
    channel.invokeMethod(
        "setPreventClose",
        engine::EncodableMap{{engine::EncodableValue("value"), engine::EncodableValue(true)}},
        [&answered](engine::MethodReply) { answered = true; });
    // The answer is awaited before closing, so that the new setting is surely in force when
    // close() asks whether it may go ahead.
    ASSERT_TRUE(processEventsUntil([&] { return answered; }));

    host.window()->close();
    // Counts the "close" entries instead of all events, because other window events may come over
    // the same channel. The window must still be visible and nothing may have quit.
    ASSERT_TRUE(processEventsUntil([&] { return std::count(events.begin(), events.end(), "close") == 1; }));
    EXPECT_TRUE(host.window()->isVisible());
    EXPECT_EQ(quits, 0);

    // The flag is shared by both requests. Without this reset the next wait would end at once on
    // the first answer, and close() could run while closing is still prevented.
    answered = false;
    channel.invokeMethod(
        "setPreventClose",
        engine::EncodableMap{{engine::EncodableValue("value"), engine::EncodableValue(false)}},
        [&answered](engine::MethodReply) { answered = true; });
    ASSERT_TRUE(processEventsUntil([&] { return answered; }));
    host.window()->close();
    ASSERT_TRUE(processEventsUntil([&] { return quits == 1; }));
    // Still 1 from the prevented attempt: a close that is allowed leads to a quit and is not
    // announced as a "close" event as well.
    EXPECT_EQ(std::count(events.begin(), events.end(), "close"), 1);
}

#ifndef Q_OS_WIN
// A signal that ends the session reaches the event loop as a session end;
// the process lives on to run the exit sequence (once per signal received).
TEST(SessionEndWatcher, SigtermAndSigintRunTheExitSequence) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        int exits = 0;
        // The watcher must take over the signals in its constructor, since raise() follows at once
        // and the default action would end the test process. Each round builds a new one, so a
        // watcher also has to leave things fit for its successor.
        SessionEndWatcher watcher({[&exits] { ++exits; }, {}});
        ASSERT_EQ(raise(number), 0);
        ASSERT_TRUE(processEventsUntil([&] { return exits == 1; }));
        EXPECT_TRUE(watcher.ending());
        // A second session end on the same watcher must not run the exit callback again, whatever
        // reason is passed: the count stays at 1.
        watcher.onSessionEnding("again");
        EXPECT_EQ(exits, 1);
    }
}
#endif

int main(int argc, char** argv) {
    // Both variables have to be set before Qt reads them. The platform plug-in is loaded in the
    // QGuiApplication constructor, so setting it later would have no effect, and the tests would
    // need a real display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The application object lives in main() and outlasts every test, so hosts can be created and
    // destroyed one after another on the same event loop thread.
    return RUN_ALL_TESTS();
}
