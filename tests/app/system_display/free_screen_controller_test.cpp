// FreeScreenController against the runner's display-mode channel and
// DisplaySwitch.exe of the simulated Windows.
#include "app/modules/free_screen_settings/free_screen_controller.h"

#include "tests/app/frame/log_capture.h"
#include "tests/app/system_display/simulated_desk.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodReply;
using testing::LogCapture;
using testing::scenarioWorld;
using testing::SimulatedDesk;
namespace sim = platform::windows::sim;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test calls start with a scenario name and then decides itself when onInit runs. Until then
// the controller has asked the runner nothing, which leaves room to install overrides or replace
// programs first.
class FreeScreen : public ::testing::Test {
protected:
    void start(const std::string& scenario) {
        desk = std::make_unique<SimulatedDesk>(scenarioWorld(scenario));
        controller = std::make_unique<FreeScreenController>(desk->displayMode, desk->processes);
    }
    // The controller works on the desk's display-mode channel and process runner, so it is closed
    // and destroyed before the desk. A test may have called onClose already, as the first one
    // does, so onClose has to tolerate a second call.
    void TearDown() override {
        if (controller) controller->onClose();
        controller.reset();
        desk.reset();
    }
    // Takes a fresh snapshot on each call, so tests compare what the simulated Windows holds now
    // with what the controller reports.
    uint32_t topology() const { return desk->windows.snapshot().topology; }

    std::unique_ptr<SimulatedDesk> desk;
    std::unique_ptr<FreeScreenController> controller;
};

TEST_F(FreeScreen, ShowsMirrorUntilTheRunnerAnswersThenFollowsItsEvents) {
    start("laptop+companion");
    bool answered = false;
    // Has to be in place before onInit, which sends the query. The flag shows that the answer came
    // from here and not from the simulated runner.
    desk->override(DisplayModeApi::kChannelName, "getDisplayMode", [&](const MethodCall&) -> MethodReply {
        answered = true;
        return EncodableValue("extend");
    });
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    controller->onInit();
    EXPECT_TRUE(answered);
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::extend);

    // A topology change made elsewhere reaches the page through the runner's event.
    desk->clearOverrides();
    // There is no wait between this call and the check below: the runner's event has to reach the
    // controller before setTopology returns.
    ASSERT_TRUE(desk->windows.setTopology(platform::windows::kDisplayConfigTopologyClone));
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    // Unknown texts and arguments that are no text change nothing.
    engine::MethodChannel runner(desk->nativeMessenger(), DisplayModeApi::kChannelName);
    // The mode is mirror before these three messages, so one of them misread as extend would fail
    // the check after them.
    runner.invokeMethod("displayModeChanged", EncodableValue("landscape"));
    runner.invokeMethod("displayModeChanged", EncodableValue(int32_t{2}));
    runner.invokeMethod("displayModeChanged", EncodableValue());
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    runner.invokeMethod("displayModeChanged", EncodableValue("extend"));
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::extend);
    // Puts the controller back on mirror, so that the switch to extend after onClose would show if
    // it were still listening.
    runner.invokeMethod("displayModeChanged", EncodableValue("mirror"));

    // Without its page nobody listens.
    controller->onClose();
    ASSERT_TRUE(desk->windows.setTopology(platform::windows::kDisplayConfigTopologyExtend));
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
}

TEST_F(FreeScreen, MirrorRunsDisplaySwitchThenTurnsThePortraitPanelInTheCloneGroup) {
    start("laptop+companion+portrait");
    controller->onInit();
    ASSERT_EQ(controller->currentMode(), FreeScreenMode::extend);
    testing::watch(controller->switchFreeScreenMode(FreeScreenMode::mirror))->result();
    ASSERT_EQ(desk->processes.calls.size(), 1u);
    EXPECT_EQ(desk->processes.calls[0].program,
              u"C:\\WINDOWS\\System32\\DisplaySwitch.exe"); // the world's %SystemRoot%
    EXPECT_EQ(desk->processes.calls[0].arguments, std::vector<std::u16string>{u"/clone"});
    EXPECT_EQ(topology(), platform::windows::kDisplayConfigTopologyClone);
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    // The rotation is a separate call to the runner, made once after DisplaySwitch.exe has
    // produced the clone topology.
    EXPECT_EQ(desk->callCount("rotateCloneSecondaryDisplay90"), 1);
    for (const sim::MonitorSpec& monitor : desk->windows.snapshot().monitors)
        if (monitor.key == "XXX0003") {
            EXPECT_EQ(monitor.cloneRotation, 2u);
        }

    testing::watch(controller->switchFreeScreenMode(FreeScreenMode::extend))->result();
    // The recorded calls accumulate, so the first entry is still the /clone run and the newest is
    // at the back.
    EXPECT_EQ(desk->processes.calls.back().arguments, std::vector<std::u16string>{u"/extend"});
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::extend);
    // Still 1 from the mirror switch: going back to extend asks for no rotation.
    EXPECT_EQ(desk->callCount("rotateCloneSecondaryDisplay90"), 1);
}

TEST_F(FreeScreen, ToolPathFollowsSystemRoot) {
    start("laptop+companion");
    // The controller already exists when the variable changes, so the path must be worked out on
    // each call and not kept from construction.
    desk->windows.mutate([](sim::World& world) { world.environment[u"SystemRoot"] = u"D:\\Win"; });
    EXPECT_EQ(controller->displaySwitchPath(), u"D:\\Win\\System32\\DisplaySwitch.exe");
    // Without the variable the path falls back to C:\Windows. The simulated world's own value is
    // spelled C:\WINDOWS, so the check tells the fallback from a remembered value.
    desk->windows.mutate([](sim::World& world) { world.environment.erase(u"SystemRoot"); });
    EXPECT_EQ(controller->displaySwitchPath(), u"C:\\Windows\\System32\\DisplaySwitch.exe");
}

TEST_F(FreeScreen, MirrorWithoutThePanelIsLoggedAndTheTileFollowsTheEvent) {
    start("laptop+companion");
    controller->onInit();
    // Capturing starts after onInit, so the text holds only what the switch logs.
    LogCapture log;
    testing::watch(controller->switchFreeScreenMode(FreeScreenMode::mirror))->result();
    EXPECT_TRUE(
        contains(log.take(), "Set display mode failed: rotation_failed: Requested monitor was not found"));
    // The topology did change; the runner's event says so.
    EXPECT_EQ(topology(), platform::windows::kDisplayConfigTopologyClone);
    // The switch ended in an error after the tool had run, so mirror comes from the event here.
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    // A failed switch must clear the flag too, or later choices would be ignored.
    EXPECT_FALSE(controller->isSwitching());
}

TEST_F(FreeScreen, FailingToolIsLoggedWithItsOutputAndTheModeStays) {
    start("laptop+companion");
    controller->onInit();
    // The path must equal the one the controller builds from the world's SystemRoot. This
    // replacement returns exit code 5 without touching the topology, so no event arrives and the
    // mode stays extend.
    desk->windows.registerProgram(u"C:\\WINDOWS\\System32\\DisplaySwitch.exe",
                                  [](sim::SimulatedWindows&, const std::vector<std::u16string>&) {
                                      platform::windows::ProcessResult result;
                                      result.exitCode = 5;
                                      result.standardError = "access denied";
                                      return result;
                                  });
    LogCapture log;
    testing::watch(controller->switchFreeScreenMode(FreeScreenMode::mirror))->result();
    EXPECT_TRUE(contains(log.take(), "Windows DisplaySwitch failed: exitCode=5, stderr=access denied"));
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::extend);
    // A non-zero exit code ends the switch before the rotation is requested.
    EXPECT_EQ(desk->callCount("rotateCloneSecondaryDisplay90"), 0);
}

TEST_F(FreeScreen, ASecondTapWhileSwitchingIsIgnored) {
    start("laptop+companion+portrait");
    controller->onInit();
    // Holding the process keeps the first switch unfinished, so the choices that follow meet a
    // busy controller.
    desk->processes.hold = true;
    controller->chooseMode(QStringLiteral("mirror"));
    EXPECT_TRUE(controller->isSwitching());
    controller->chooseMode(QStringLiteral("mirror"));
    controller->chooseMode(QStringLiteral("extend")); // the current mode: nothing either
    EXPECT_EQ(desk->processes.calls.size(), 1u);
    // Lets the held process finish. The switch completes inside this call, since the checks follow
    // without waiting.
    desk->processes.release();
    EXPECT_FALSE(controller->isSwitching());
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
    // The controller is idle again, so it is the unknown text that is rejected here, not a choice
    // made while busy.
    controller->chooseMode(QStringLiteral("sideways"));
    EXPECT_EQ(desk->processes.calls.size(), 1u);
}

TEST_F(FreeScreen, UnansweredModeQueryKeepsMirror) {
    start("laptop+companion");
    desk->override(DisplayModeApi::kChannelName, "getDisplayMode", [](const MethodCall&) -> MethodReply {
        return engine::ErrorReply{"gone", "no runner", {}};
    });
    LogCapture log;
    controller->onInit();
    EXPECT_TRUE(contains(log.take(), "Get display mode failed: gone: no runner"));
    // In this scenario an answered query gives extend, so mirror shows that the error left the
    // starting value alone.
    EXPECT_EQ(controller->currentMode(), FreeScreenMode::mirror);
}

} // namespace
} // namespace qelmor::app
