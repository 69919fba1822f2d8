// Each app wrapper against the real native side of its channel on the
// simulated Windows, over the hub as the program builds it: native handlers
// on the platform worker thread, replies and events queued to the Qt event
// loop, so every call suspends and resumes from the loop as in production.
#include "app/channels/display_mode_api.h"
#include "app/channels/display_tuner_api.h"
#include "app/channels/panel_bridge_display_api.h"
#include "app/core/qt_task_runner.h"
#include "contracts/display_mode.h"
#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"
#include "engine/channel_errors.h"
#include "engine/message_hub.h"
#include "engine/plugin_registrar.h"
#include "platform/windows/sim/simulated_windows.h"
#include "plugins/common/display_id.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"
#include "runner/logic/display_mode.h"
#include "runner/logic/display_mode_channel.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace qelmor;
using namespace std::chrono_literals;
using app::ChannelError;
using app::ReplyMap;
using engine::EncodableValue;
using qelmor::testing::TaskOutcome;
using qelmor::testing::watch;
namespace sim = platform::windows::sim;
namespace win = platform::windows;
namespace panel = contracts::panel_bridge_display;
namespace tuner = contracts::display_tuner;
namespace mode = contracts::display_mode;

// Processes UI events until `done` holds; fails after a generous bound so a
// lost reply fails the test instead of hanging it.
void ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10s);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(done()) << "no reply reached the event loop";
}

// The outcome of a wrapper call once its reply came back through the event
// loop. The call must not finish before the loop runs: the reply is queued.
template <typename T> std::shared_ptr<TaskOutcome<T>> Settle(QCoro::Task<T> task) {
    auto outcome = watch(std::move(task));
    EXPECT_FALSE(outcome->done) << "the reply did not take the queued path";
    ProcessEventsUntil([&outcome] { return outcome->done; });
    return outcome;
}

template <typename T> T Await(QCoro::Task<T> task) {
    return Settle(std::move(task))->result();
}

// The channel error a call ended in, as "code: message".
template <typename T> std::string ErrorOf(QCoro::Task<T> task) {
    const auto outcome = Settle(std::move(task));
    try {
        outcome->result();
    } catch (const ChannelError& e) {
        return e.code() + ": " + e.message();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "no error";
}

std::string Error(const char* code, const std::string& message) {
    return std::string(code) + ": " + message;
}

// The laptop (primary), the companion monitor and the portrait panel, extended.
sim::World ThreeDisplays() {
    sim::World world = sim::DefaultWorld();
    world.monitors.push_back(sim::PortraitPanel());
    return world;
}

const int64_t kCompanionId = plugins::ComputeDisplayId(u"\\\\.\\DISPLAY2");
const int64_t kPortraitId = plugins::ComputeDisplayId(u"\\\\.\\DISPLAY3");
const int64_t kDetachedId = plugins::ComputeDisplayId(u"\\\\.\\DISPLAY9");

// The program's native side: both plug-ins and the runner's display-mode
// channel on the platform thread, the app side on the Qt event loop.
class ThreadedChannels : public ::testing::Test {
protected:
    ~ThreadedChannels() override {
        displayChanges.reset();
        // Native objects go on the thread that runs their handlers, after
        // the work already queued there.
        platform.post([this] {
            displayMode.reset();
            panelBridgeRegistrar.reset();
            displayTunerRegistrar.reset();
        });
        platform.stop();
    }

    sim::SimulatedWindows windows{ThreeDisplays()};
    QObject uiContext;
    engine::WorkerThreadTaskRunner platform{"platform"};
    app::QtTaskRunner ui{&uiContext};
    engine::MessageHub hub{platform, ui};

    std::unique_ptr<engine::PluginRegistrar> panelBridgeRegistrar = [this] {
        auto registrar =
            std::make_unique<engine::PluginRegistrar>(hub.nativeMessenger(), "PanelBridgePlugin");
        plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(*registrar, windows);
        return registrar;
    }();
    std::unique_ptr<engine::PluginRegistrar> displayTunerRegistrar = [this] {
        auto registrar =
            std::make_unique<engine::PluginRegistrar>(hub.nativeMessenger(), "DisplayTunerPlugin");
        plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(*registrar, windows);
        return registrar;
    }();
    std::unique_ptr<runner::DisplayModeChannel> displayMode = std::make_unique<runner::DisplayModeChannel>(
        hub.nativeMessenger(), runner::displayModeRoutines(windows));
    // The simulation's stand-in for WM_DISPLAYCHANGE, handled as the runner does.
    win::DisplayChangeSubscription displayChanges =
        windows.subscribeDisplayChange([this](const win::DisplayChange&) {
            platform.post([this] {
                if (displayMode) displayMode->onDisplayChanged();
            });
        });

    // Real time, as in the program: each call's wait for its reply is bounded on it.
    app::QtScheduler timers;
    app::PanelBridgeDisplayApi panelBridge{hub.appMessenger(), timers};
    app::DisplayTunerApi displayTuner{hub.appMessenger(), timers};
    app::DisplayModeApi displayModeClient{hub.appMessenger(), timers};
};

TEST_F(ThreadedChannels, PanelBridgeDisplayApiReachesThePlugIn) {
    const std::vector<ReplyMap> displays = Await(panelBridge.getDisplayInfo());
    ASSERT_EQ(displays.size(), 3u);
    EXPECT_EQ(displays[1].at(panel::key::kDisplayId), EncodableValue(kCompanionId));
    EXPECT_EQ(displays[1].at(panel::key::kVendorId),
              EncodableValue(app::PanelBridgeDisplayApi::kCompanionVendorId));
    EXPECT_EQ(displays[2].at(panel::key::kProductId), EncodableValue(int64_t{3}));

    // The companion operations address the companion monitor by its identity.
    EXPECT_TRUE(Await(panelBridge.setDdcCiDualScreenMode(2)));
    EXPECT_EQ(Await(panelBridge.getDdcCiDualScreenMode()), 2);
    const std::optional<ReplyMap> rotation = Await(panelBridge.getDdcCiRotationInfo(kCompanionId));
    ASSERT_TRUE(rotation.has_value());
    EXPECT_EQ(rotation->at(panel::key::kDisplayId), EncodableValue(kCompanionId));
    EXPECT_EQ(rotation->at(panel::key::kRotation), EncodableValue(int32_t{0}));

    EXPECT_TRUE(Await(panelBridge.setDisplayRotation(kPortraitId, 90)));
    EXPECT_EQ(Await(panelBridge.getDisplayInfo())[2].at(panel::key::kRotation), EncodableValue(int32_t{90}));

    EXPECT_EQ(ErrorOf(panelBridge.setDisplayRotation(kDetachedId, 90)),
              Error(panel::error::kDisplayNotFound, panel::error::kDisplayNotFoundMessage));
    EXPECT_EQ(windows.openPhysicalMonitorHandles(), 0u);
}

TEST_F(ThreadedChannels, DisplayTunerReachesThePlugIn) {
    const std::vector<ReplyMap> modes = Await(displayTuner.getAvailableResolutions(kCompanionId));
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front().at(tuner::key::kWidth), EncodableValue(1920.0));

    EXPECT_TRUE(Await(displayTuner.setDisplayResolution(kCompanionId, 1280, 720, 60.0)));
    const ReplyMap current = Await(displayTuner.getDisplayResolution(kCompanionId));
    EXPECT_EQ(current.at(tuner::key::kWidth), EncodableValue(1280.0));
    EXPECT_EQ(current.at(tuner::key::kHeight), EncodableValue(720.0));
    EXPECT_FALSE(Await(displayTuner.getDisplayColorProfile(kCompanionId)).empty());

    EXPECT_EQ(ErrorOf(displayTuner.getDisplayResolution(kDetachedId)),
              Error(tuner::error::kDisplayNotFound, tuner::error::kDisplayNotFoundMessage));
    EXPECT_THROW(Settle(displayTuner.isRetinaDisplay(kCompanionId))->result(), app::ChannelNotImplemented);
}

TEST_F(ThreadedChannels, DisplayModeClientReachesTheRunner) {
    // Events arrive on the UI thread, like replies.
    std::vector<std::optional<std::string>> events;
    displayModeClient.setDisplayModeChangedHandler(
        [&events](std::optional<std::string> changed) { events.push_back(std::move(changed)); });

    EXPECT_EQ(Await(displayModeClient.getDisplayMode()), std::optional<std::string>(mode::kExtend));
    // Extended, the portrait panel has its own source: no mirror group to turn it in.
    EXPECT_EQ(ErrorOf(displayModeClient.rotateCloneSecondaryDisplay90(25368, 3)),
              Error(mode::error::kRotationFailed, mode::error::kMonitorNotCloned));

    ASSERT_TRUE(windows.setTopology(win::kDisplayConfigTopologyClone));
    ProcessEventsUntil([&events] { return !events.empty(); });
    EXPECT_EQ(events.front(), std::optional<std::string>(mode::kMirror));
    EXPECT_EQ(Await(displayModeClient.getDisplayMode()), std::optional<std::string>(mode::kMirror));
    EXPECT_TRUE(Await(displayModeClient.rotateCloneSecondaryDisplay90(25368, 3)));
}

// A native side that answers every call with a value of the wrong shape, or
// with bytes that are no reply at all: each wrapper reports malformed_reply.
TEST_F(ThreadedChannels, MalformedRepliesReachTheCaller) {
    std::vector<std::unique_ptr<engine::MethodChannel>> natives;
    const auto answerWith = [&](const char* channel, EncodableValue reply) {
        natives.push_back(std::make_unique<engine::MethodChannel>(hub.nativeMessenger(), channel));
        natives.back()->setMethodCallHandler(
            [reply](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
                result->success(reply);
            });
    };
    answerWith(panel::kChannel, EncodableValue("not a list"));
    answerWith(tuner::kChannel, EncodableValue(int32_t{1}));
    answerWith(mode::kChannel, EncodableValue(true));
    const auto code = [](const std::string& error) { return error.substr(0, error.find(':')); };
    EXPECT_EQ(code(ErrorOf(panelBridge.getDisplayInfo())), engine::channel_error::kMalformedReply);
    EXPECT_EQ(code(ErrorOf(panelBridge.setDdcCiDualScreenMode(1))), engine::channel_error::kMalformedReply);
    EXPECT_EQ(code(ErrorOf(displayTuner.getDisplayResolution(kCompanionId))),
              engine::channel_error::kMalformedReply);
    EXPECT_EQ(code(ErrorOf(displayModeClient.getDisplayMode())), engine::channel_error::kMalformedReply);

    hub.nativeMessenger().setMessageHandler(panel::kChannel,
                                            [](engine::ByteBuffer, engine::BinaryReply reply) {
                                                reply(engine::ByteBuffer{0xFF, 0x00});
                                            });
    EXPECT_EQ(code(ErrorOf(panelBridge.getDisplayInfo())), engine::channel_error::kMalformedReply);
}

} // namespace
