// The simulated machine's power: sleep and wake, the displays' power, what a
// monitor in standby answers, a monitor that loses its settings in sleep,
// and the power-setting registrations.

#include "platform/windows/sim/control.h"
#include "platform/windows/sim/scenario.h"
#include "tests/platform/sim/sim_fixture.h"

#include <string>
#include <vector>

namespace qelmor::platform::windows::sim {
namespace {

// Listens to power events and holds an open physical handle to the companion for the length of
// each test, so the tests can see what an already opened monitor answers as the power state
// changes.
class SimulatedPower : public SimTest {
protected:
    void SetUp() override {
        subscription = windows.subscribePowerEvent([this](PowerEvent event) { events.push_back(event); });
        const MonitorHandle monitor = hmonitorOf(kDisplay2);
        uint32_t count = 0;
        // Asserted fatally: without exactly one monitor the single slot below would not fit, and
        // Google Test skips the test body when the setup fails this way.
        ASSERT_TRUE(dxva2().GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count));
        ASSERT_EQ(count, 1u);
        ASSERT_TRUE(dxva2().GetPhysicalMonitorsFromHMONITOR(monitor, 1, &companion));
    }
    void TearDown() override { dxva2().DestroyPhysicalMonitors(1, &companion); }

    // The companion's brightness as dxva2 reads it, or the last error.
    std::string brightness() {
        uint32_t current = 0, maximum = 0;
        // The error is turned into text at once, so one string comparison covers both a reading
        // such as "80" and a failure with its code.
        if (!dxva2().GetVCPFeatureAndVCPFeatureReply(companion.hPhysicalMonitor, 0x10, nullptr, &current,
                                                     &maximum))
            return "error " + std::to_string(GetLastError());
        return std::to_string(current);
    }

    PhysicalMonitor companion;
    std::vector<PowerEvent> events;
    // Declared after the event list, so it is destroyed first and its handler cannot add to a list
    // that is already gone.
    PowerEventSubscription subscription;
};

// Events follow a change of state, not the call. Each of the four calls is made twice and the list
// still holds four entries, in the order of the first calls.
TEST_F(SimulatedPower, EachChangeRaisesItsEventOnceAndRepeatsRaiseNothing) {
    windows.suspendSystem();
    windows.suspendSystem();
    EXPECT_TRUE(windows.systemAsleep());
    windows.resumeSystem();
    windows.resumeSystem();
    windows.setDisplaysOn(false);
    windows.setDisplaysOn(false);
    EXPECT_FALSE(windows.displaysOn());
    windows.setDisplaysOn(true);
    windows.setDisplaysOn(true);
    EXPECT_EQ(events, (std::vector<PowerEvent>{PowerEvent::suspend, PowerEvent::resume,
                                               PowerEvent::displaysOff, PowerEvent::displaysOn}));
    subscription.reset();
    // The machine was awake, so this is a real change that a live subscription would have recorded
    // as a fifth event.
    windows.suspendSystem();
    EXPECT_EQ(events.size(), 4u) << "an ended subscription hears nothing";
}

// Sleep and switched-off displays silence the monitor in the same way, for reads and writes alike,
// and the same handle works again afterwards.
TEST_F(SimulatedPower, AMonitorInStandbyAcknowledgesNoDdcCi) {
    const std::string noAcknowledgement = "error " + std::to_string(kErrorGraphicsI2cErrorTransmittingData);
    EXPECT_EQ(brightness(), "80");
    windows.suspendSystem();
    EXPECT_EQ(brightness(), noAcknowledgement) << "asleep";
    // A write of 30 during sleep must be lost, not kept for later. The reading after the wake is
    // still 80.
    EXPECT_FALSE(dxva2().SetVCPFeature(companion.hPhysicalMonitor, 0x10, 30));
    EXPECT_EQ(GetLastError(), kErrorGraphicsI2cErrorTransmittingData);
    windows.resumeSystem();
    EXPECT_EQ(brightness(), "80") << "a refused write stores nothing";

    windows.setDisplaysOn(false);
    EXPECT_EQ(brightness(), noAcknowledgement) << "displays off";
    windows.setDisplaysOn(true);
    EXPECT_TRUE(dxva2().SetVCPFeature(companion.hPhysicalMonitor, 0x10, 30));
    EXPECT_EQ(brightness(), "30");
}

// Losing settings takes two things: a monitor marked to reset and a real sleep. Brightness then
// returns from 30 to its factory 80, while the orientation, which has no factory value, keeps what
// it had.
TEST_F(SimulatedPower, OnlyAMonitorThatResetsOnWakeLosesItsSettingsAndOnlyThoseWithAFactoryValue) {
    ASSERT_TRUE(dxva2().SetVCPFeature(companion.hPhysicalMonitor, 0x10, 30));
    // Turning by 180 degrees stores 4 in VCP 0xAA, the value looked for at the end of the test.
    ASSERT_TRUE(windows.rotateThroughOsd("GWD4140", 180));
    windows.suspendSystem();
    windows.resumeSystem();
    EXPECT_EQ(brightness(), "30") << "resets on wake is off by default";

    std::string error;
    ASSERT_TRUE(windows.setResetsOnWake("GWD4140", true, &error)) << error;
    // An unknown monitor is refused with a message, not silently ignored.
    EXPECT_FALSE(windows.setResetsOnWake("nobody", true, &error));
    EXPECT_NE(error.find("no monitor"), std::string::npos) << error;
    windows.setDisplaysOn(false);
    windows.setDisplaysOn(true);
    EXPECT_EQ(brightness(), "30") << "a display turned off keeps its power";
    windows.suspendSystem();
    windows.resumeSystem();
    EXPECT_EQ(brightness(), "80") << "back to the factory value";
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].vcp.at(0xAA).current, 4u)
        << "the orientation has no factory value and stays";
}

// Each registration is counted until its handle is given back, so a leaked one shows up in the
// count.
TEST_F(SimulatedPower, RegistrationsAreCountedUntilUnregisteredAndBadOnesRefused) {
    PowerApi& power = windows.power();
    // The window handle is an arbitrary value that is not zero. A zero window and the unknown flag
    // 7 are both refused below without raising the count.
    const PowerNotifyHandle handle = power.RegisterPowerSettingNotification(
        WindowHandle{0x1234}, kGuidConsoleDisplayState, kDeviceNotifyWindowHandle);
    ASSERT_NE(handle, PowerNotifyHandle{});
    EXPECT_EQ(windows.openPowerNotifications(), 1u);

    EXPECT_EQ(power.RegisterPowerSettingNotification(WindowHandle{}, kGuidConsoleDisplayState,
                                                     kDeviceNotifyWindowHandle),
              PowerNotifyHandle{});
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(power.RegisterPowerSettingNotification(WindowHandle{0x1234}, kGuidConsoleDisplayState, 7),
              PowerNotifyHandle{});
    EXPECT_EQ(windows.openPowerNotifications(), 1u);

    EXPECT_TRUE(power.UnregisterPowerSettingNotification(handle));
    EXPECT_EQ(windows.openPowerNotifications(), 0u);
    EXPECT_FALSE(power.UnregisterPowerSettingNotification(handle)) << "twice";
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// System sleep and display power are two separate states: waking leaves the displays off until
// they are switched on. The replies are compared word for word, so a change in the wording breaks
// this test.
TEST_F(SimulatedPower, TheControlCommandSleepsWakesAndCountsCalls) {
    EXPECT_EQ(ExecuteControlCommand(windows, {"sleep"}), "ok power asleep displays on");
    EXPECT_EQ(ExecuteControlCommand(windows, {"display-off"}), "ok power asleep displays off");
    EXPECT_EQ(ExecuteControlCommand(windows, {"wake"}), "ok power awake displays off");
    EXPECT_EQ(ExecuteControlCommand(windows, {"display-on"}), "ok power awake displays on");
    EXPECT_EQ(events.size(), 4u);

    EXPECT_EQ(ExecuteControlCommand(windows, {"reset-on-wake", "GWD4140", "on"}),
              "ok GWD4140 resets on wake: on");
    EXPECT_TRUE(windows.snapshot().monitors[1].resetsOnWake);
    // Bad arguments come back as a reply beginning with "error", so a caller can tell success from
    // failure by the first word.
    EXPECT_EQ(ExecuteControlCommand(windows, {"reset-on-wake", "GWD4140", "maybe"}).rfind("error", 0), 0u);
    EXPECT_EQ(ExecuteControlCommand(windows, {"reset-on-wake", "nobody", "on"}).rfind("error no monitor", 0),
              0u);

    // The count starts from zero here, so the later "ok 1" stands for the single write made in
    // between.
    windows.clearCalls();
    EXPECT_EQ(ExecuteControlCommand(windows, {"calls", "SetVCPFeature"}), "ok 0");
    ASSERT_TRUE(dxva2().SetVCPFeature(companion.hPhysicalMonitor, 0x10, 30));
    EXPECT_EQ(ExecuteControlCommand(windows, {"calls", "SetVCPFeature"}), "ok 1");
}

TEST(SimulatedPowerScenario, AScenarioNamesTheMonitorsThatResetOnWake) {
    std::string error;
    const auto world = ParseScenario(
        R"({"monitors": [{"preset": "laptop-panel"}, {"preset": "companion", "resetsOnWake": true}]})",
        &error);
    ASSERT_TRUE(world) << error;
    EXPECT_FALSE(world->monitors[0].resetsOnWake);
    EXPECT_TRUE(world->monitors[1].resetsOnWake);
    // The number 1 is not accepted in place of true. The message gives the path of the faulty
    // member, with index 0 because the companion is the first entry in this list.
    EXPECT_FALSE(ParseScenario(R"({"monitors": [{"preset": "companion", "resetsOnWake": 1}]})", &error));
    EXPECT_NE(error.find("monitors[0].resetsOnWake"), std::string::npos) << error;
}

} // namespace
} // namespace qelmor::platform::windows::sim
