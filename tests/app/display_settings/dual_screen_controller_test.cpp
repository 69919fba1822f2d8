/*
 * Runs the dual screen controller against a simulated Windows and checks how its mode and rotation
 * follow the monitor's VCP codes 0xAB and 0xAA, and what it writes back. Tests put values or
 * failures into the simulation, then sync or tap, and compare the controller's state with the
 * monitor's values, the recorded calls and the log. Derived fixtures change the simulated world: a
 * clone topology, the laptop alone, two companions, or a companion unplugged beside another
 * monitor. Where several monitors are present, the aim is that nothing reaches the wrong one.
 */
#include "app/modules/dual_screen_settings/dual_screen_controller.h"
#include "osd_fixture.h"
#include "tests/app/frame/log_capture.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using testing::watch;

class DualScreen : public testing::OsdTest {
protected:
    DualScreenController& dual() {
        // Built at the first use, so a fixture that needs other constructor arguments can fill
        // controller_ beforehand and this line leaves it alone.
        if (!controller_) controller_ = std::make_unique<DualScreenController>(services().displayApi);
        return *controller_;
    }
    void releaseTestObjects() override {
        // The controller was built on the app's display API, so it goes before the base class
        // releases its own objects.
        controller_.reset();
        OsdTest::releaseTestObjects();
    }
    std::unique_ptr<DualScreenController> controller_;
};

TEST_F(DualScreen, ReadsMapToTheTilesAndUnknownValuesChangeNothing) {
    // The rows run in order on one controller, and each starts from what the row before left. Mode
    // 3 in the third row is unknown, so cascade stays from the second; rotation 7 in the last is
    // unknown, so off stays from the third. Rotation reads as 180 degrees from either 1 or 180.
    struct Case {
        uint32_t mode, rotation;
        DualScreenMode shownMode;
        ScreenRotation shownRotation;
    } cases[] = {
        {2, 180, DualScreenMode::extend, ScreenRotation::rotate180},
        {1, 1, DualScreenMode::cascade, ScreenRotation::rotate180},
        {3, 2, DualScreenMode::cascade, ScreenRotation::off}, // 3 is no mode: the last one stays
        {0, 7, DualScreenMode::mirror, ScreenRotation::off},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAB, c.mode));
        ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAA, c.rotation));
        // The result is waited for before the state is compared, as the sync reads the monitor
        // asynchronously.
        watch(dual().syncSettingsFromDevice())->result();
        EXPECT_EQ(dual().dualScreenMode(), c.shownMode) << c.mode;
        EXPECT_EQ(dual().screenRotation(), c.shownRotation) << c.rotation;
    }
}

TEST_F(DualScreen, AFailedWriteKeepsThePreviousModeAndIsNotRetried) {
    // Limited to the mode code, so writes to other codes would still work.
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0xAB});
    testing::LogCapture log;
    EXPECT_FALSE(watch(dual().setDualScreenMode(DualScreenMode::extend))->result());
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::mirror);
    // The failed attempt is counted as a call too, so exactly one means there was no second try.
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 1u);
    EXPECT_NE(log.take().find("Windows DDC/CI set dual screen mode failed: ddc_ci_write_failed"),
              std::string::npos);
    // The failure stays in force until cleared; the same controller must then be able to write,
    // which shows that one failure does not block it.
    app->windows().clearFailures();
    EXPECT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::cascade))->result());
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::cascade);
    EXPECT_EQ(vcpValue(0xAB), 1u);
}

TEST_F(DualScreen, RotationTapsCountOnlyInMirrorMode) {
    ASSERT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::cascade))->result());
    // Forgets the write that set cascade, so the count of zero below is about the rotation tap
    // alone.
    app->windows().clearCalls();
    dual().chooseScreenRotation(1);
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::automatic);
    // Index 0 is mirror, the mode in which rotation taps are taken. The same tap that did nothing
    // before now writes 1 to 0xAA.
    dual().chooseDualScreenMode(0);
    dual().chooseScreenRotation(1);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::rotate180);
    EXPECT_EQ(vcpValue(0xAA), 1u);
}

// The laptop duplicated onto the companion: the companion is reached by its
// model through the one mirrored display.
class DualScreenMirrored : public DualScreen {
    void prepareWorld(platform::windows::sim::World& world) override {
        world.topology = platform::windows::kDisplayConfigTopologyClone;
    }
};

TEST_F(DualScreenMirrored, ReadsAndWritesReachTheCompanion) {
    testing::LogCapture log;
    // Reading comes first, so that the controller's cascade is known to be the monitor's value and
    // not one set by this test.
    watch(dual().syncSettingsFromDevice())->result();
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::cascade); // the monitor holds 1
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::rotate180);
    EXPECT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::extend))->result());
    EXPECT_EQ(vcpValue(0xAB), 2u);
    // A read or write that failed on the way would have left a line in the log, even if the final
    // values happened to match.
    EXPECT_EQ(log.take().find("failed"), std::string::npos);
}

class DualScreenLaptopOnly : public DualScreen {
    std::string scenario() const override { return "laptop-only"; }
};

TEST_F(DualScreenLaptopOnly, WithOnlyThePrimaryTheStartValuesStay) {
    testing::LogCapture log;
    // The sync still completes when no display is found; the errors end up in the log and do not
    // reach the caller.
    watch(dual().syncSettingsFromDevice())->result();
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::mirror);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::automatic);
    const std::string text = log.take();
    // Both messages are expected: the failed mode read must not keep the rotation read from being
    // tried.
    EXPECT_NE(text.find("Windows DDC/CI read dual screen mode failed: display_not_found"), std::string::npos);
    EXPECT_NE(text.find("Windows DDC/CI read screen rotation mode failed: display_not_found"),
              std::string::npos);
}

// Two companions: A (GWD4140, listed first) holds cascade and 180°, B holds
// extend and auto. The page names the one it acts on and writes nothing else.
class DualScreenTwoCompanions : public DualScreen {
protected:
    void prepareWorld(platform::windows::sim::World& world) override {
        platform::windows::sim::MonitorSpec second;
        for (const auto& monitor : world.monitors)
            if (monitor.key == "GWD4140") second = monitor;
        second.key = "companion-b";
        second.friendlyName = u"QELMOR Companion B";
        second.output = 3;
        second.current.position = {3840, 0};
        // The identifiers copied from A are cleared, so that B is not taken for the same monitor.
        second.deviceId.clear();
        second.devicePath.clear();
        second.persistenceKey.clear();
        second.targetId = 0;
        second.physicalMonitors.at(0).vcp[0xAB].current = 2;
        second.physicalMonitors.at(0).vcp[0xAA].current = 0;
        // Appended after the loop has ended, as growing the vector while iterating over it would
        // invalidate the loop's iterators.
        world.monitors.push_back(second);
    }
    void SetUp() override {
        DualScreen::SetUp();
        // The ids are looked up by vendor and name, not by position. An id that is not found stays
        // 0, which the first test asserts against.
        for (const app::OsdDisplay& display : inventory.listed) {
            if (display.vendorId != 7908)
                laptopId = display.displayId;
            else if (display.displayName == "QELMOR Companion B")
                companionB = display.displayId;
            else
                companionA = display.displayId;
        }
        inventory.selectedId = laptopId; // the laptop, as at first start
        // Has to come before the first call of dual(), which would otherwise build a controller
        // without the inventory.
        controller_ = std::make_unique<DualScreenController>(services().displayApi, inventory);
        dual().onInit();
        // Gives the reads started by onInit time to complete, so tests begin with the shown
        // companion's values loaded.
        run(app::Milliseconds(100));
    }
    // Looks the value up in the simulated monitor itself, past the controller, so a write to the
    // wrong companion shows.
    uint32_t vcpOf(const std::string& monitor, uint8_t code) {
        for (const auto& spec : app->windows().snapshot().monitors)
            if (spec.key == monitor) return spec.physicalMonitors.at(0).vcp.at(code).current;
        // None of the values the tests expect, so a mistyped monitor name fails the comparison
        // instead of passing as 0.
        return 99;
    }
    int64_t laptopId = 0, companionA = 0, companionB = 0;
};

TEST_F(DualScreenTwoCompanions, ThePageActsOnTheCompanionItShowsAndOnNoOther) {
    ASSERT_NE(companionA, 0);
    ASSERT_NE(companionB, 0);
    EXPECT_EQ(dual().monitorItems().size(), 2);
    EXPECT_EQ(dual().shownMonitorIndex(), 0); // the laptop selected: the first companion
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::cascade);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::rotate180);
    // Mode indices follow the VCP values: 0 is mirror, 1 cascade and 2 extend, so this tap leaves
    // a 2 in A.
    dual().chooseDualScreenMode(2); // extend
    run(app::Milliseconds(100));
    EXPECT_EQ(vcpOf("GWD4140", 0xAB), 2u);

    // B chosen: its own values are read and taps go to it alone.
    dual().chooseMonitor(1);
    EXPECT_EQ(inventory.selectedId, companionB);
    run(app::Milliseconds(100));
    EXPECT_FALSE(dual().isReading());
    EXPECT_EQ(dual().shownMonitorIndex(), 1);
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::extend);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::automatic);
    // B held extend, where rotation taps are ignored. It is put into mirror and synced first, so
    // that the rotation tap below is accepted.
    ASSERT_TRUE(app->windows().setVcpValue("companion-b", 0xAB, 0)); // mirror, from its own menu
    watch(dual().syncSettingsFromDevice())->result();
    // Rotation is chosen before cascade, because leaving mirror mode would make the tap count for
    // nothing.
    dual().chooseScreenRotation(2); // off
    dual().chooseDualScreenMode(1); // cascade
    run(app::Milliseconds(100));
    EXPECT_EQ(vcpOf("companion-b", 0xAA), 2u);
    EXPECT_EQ(vcpOf("companion-b", 0xAB), 1u);
    // A keeps its rotation of 1 and the extend it was given before B was chosen, so neither of the
    // taps on B reached it.
    EXPECT_EQ(vcpOf("GWD4140", 0xAA), 1u);
    EXPECT_EQ(vcpOf("GWD4140", 0xAB), 2u);
}

// B unplugged while the inventory still lists it (it looks every 3 s): the
// plug-in would answer for A, so nothing is read from or written to A.
TEST_F(DualScreenTwoCompanions, AGoneCompanionIsNeitherReadNorWrittenThroughAnother) {
    dual().chooseMonitor(1);
    run(app::Milliseconds(100));
    // B's extend differs from A's cascade. That difference lets the check after the sync tell
    // whether A was read by mistake.
    ASSERT_EQ(dual().dualScreenMode(), DualScreenMode::extend);
    ASSERT_TRUE(app->windows().unplugMonitor("companion-b"));
    testing::LogCapture log;
    // Cleared after the unplugging, so the zero counts below cover the sync and the tap and not
    // the earlier reads.
    app->windows().clearCalls();
    watch(dual().syncSettingsFromDevice())->result();
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::extend); // not A's cascade
    dual().chooseDualScreenMode(0);
    run(app::Milliseconds(100));
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);
    // A still holds the 1 it started with; the mirror tap would have left a 0.
    EXPECT_EQ(vcpOf("GWD4140", 0xAB), 1u);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("is no longer attached: nothing was sent"), std::string::npos) << lines;
    // Asked by its id, a read the plug-in answers for another display is refused too.
    auto read = watch(services().displayApi.getDdcCiDualScreenMode(companionB));
    // The error surfaces when the result is asked for, not when the read is started.
    EXPECT_THROW(read->result(), ChannelError);
}

// The companion unplugged beside an office monitor: the plug-in's fallback
// (the first secondary display) would be the office monitor, so nothing is
// read from it or sent to it.
class DualScreenBesideAnotherMonitor : public DualScreen {
    std::string scenario() const override { return "two-secondaries"; }
    void prepareWorld(platform::windows::sim::World& world) override {
        for (auto& monitor : world.monitors)
            if (monitor.key == "GWD4140") monitor.connected = false;
    }
};

TEST_F(DualScreenBesideAnotherMonitor, NothingReachesAMonitorThatIsNoCompanion) {
    testing::LogCapture log;
    watch(dual().syncSettingsFromDevice())->result();
    dual().chooseDualScreenMode(2);
    // The direct setter reports the refusal as false, while the tap above it has no result to look
    // at.
    EXPECT_FALSE(watch(dual().setScreenRotation(ScreenRotation::off))->result());
    run(app::Milliseconds(100));
    // Counted over all monitors, so a read that went to the office monitor would show here even if
    // its answer was thrown away.
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);
    EXPECT_NE(log.take().find("no companion monitor is attached: nothing was sent"), std::string::npos);
}

} // namespace
} // namespace qelmor::app
