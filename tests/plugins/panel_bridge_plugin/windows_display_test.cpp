// Windows orientation, display scale and the DDC/CI rotation sync on a
// simulated machine: what reaches Windows, what is refused before it, and
// every failure message.
#include "sim_fixture.h"

#include "platform/windows/display_config_packets.h"

using namespace qelmor::testing;
using qelmor::engine::EncodableValue;
namespace win = qelmor::platform::windows;

namespace {

// I32 and I64 fix the integer width of a value: replies carry displayId as 64 bits, but VCP values
// and rotation as 32.
EncodableValue I32(int32_t v) {
    return EncodableValue(v);
}
EncodableValue I64(int64_t v) {
    return EncodableValue(v);
}

// These ids belong to the device names \\.\DISPLAY1 and \\.\DISPLAY2: other tests expect the same
// numbers there with different monitors attached.
constexpr int64_t kDisplay1 = 259297668; // the laptop, primary
constexpr int64_t kDisplay2 = 24903871;  // the companion monitor

class PanelBridgeWindowsDisplay : public PanelBridgeOnSim {
protected:
    // Every test starts on the default machine; one that needs another monitor or a clean state
    // calls Use again.
    void SetUp() override { Use(World()); }

    // The laptop and the companion monitor, which Windows recommends at
    // 150 % and allows up to 225 %: relative steps −2 … 3.
    static sim::World World(const char16_t* hardwareId = u"GWD4140") {
        // hardwareId decides how the plug-in treats VCP 0xAA: with the default id a sync is
        // refused, with kOrientationMonitor the value is taken as the orientation.
        sim::World world;
        auto companion = Monitor("companion", hardwareId, u"QELMOR Dual", 2);
        // The last value is the current scale. It equals the recommended one, so a request for 150
        // changes nothing and one for 200 does.
        companion.dpi = {150, 225, 150};
        companion.physicalMonitors = {sim::PhysicalMonitorSpec{}};
        // Current value 1, maximum 8 and the code type; the last two come back in the sync reply
        // as maximumValue 8 and codeType 1.
        companion.physicalMonitors[0].vcp[0xAA] = {1, 8, win::McVcpCodeType::setParameter};
        world.monitors = {LaptopPanel(), companion};
        return world;
    }

    // Takes 64-bit degrees so that a value too large for 32 bits reaches the plug-in unchanged.
    std::string Rotate(int64_t displayId, int64_t degrees) {
        const auto reply = Call("setWindowsDisplayRotation",
                                Args({{"displayId", I64(displayId)}, {"rotation", I64(degrees)}}));
        return Describe(reply);
    }
    std::string Scale(int64_t percent) {
        return Describe(Call("setWindowsDisplayScale",
                             Args({{"displayId", I64(kDisplay2)}, {"scalePercent", I64(percent)}})));
    }
    // Folds all three kinds of reply into one string, "true" for a plain success or "code:
    // message" for an error. Unlike Success and Failure it records no test failure, so the same
    // helper serves calls that should work and calls that should not.
    static std::string Describe(const qelmor::engine::MethodReply& reply) {
        if (const auto* value = std::get_if<EncodableValue>(&reply)) return qelmor::engine::describe(*value);
        if (const auto* error = std::get_if<qelmor::engine::ErrorReply>(&reply))
            return error->code + ": " + error->message;
        return "not implemented";
    }

    // The DpiValue Windows will restore for the companion monitor, as a signed step.
    std::optional<int32_t> StoredScaleStep() {
        const auto value = windows->registryValue(u"HKCU\\Control Panel\\Desktop\\PerMonitorSettings\\" +
                                                      Current("companion").persistenceKey,
                                                  u"DpiValue");
        // No value is kept apart from a stored 0, which means the recommended scale.
        if (!value) return std::nullopt;
        EXPECT_EQ(value->type, win::kRegDword);
        EXPECT_EQ(value->data.size(), 4u);
        // The bytes are joined lowest first and then read as signed: FE FF FF FF becomes
        // 0xFFFFFFFE, which is -2. The i < 4 bound keeps the shift below 32 even when the data has
        // the wrong length, which the check above has already reported.
        uint32_t bits = 0;
        for (std::size_t i = 0; i < value->data.size() && i < 4; ++i)
            bits |= uint32_t{value->data[i]} << (8 * i);
        return static_cast<int32_t>(bits);
    }
};

// The steps build on each other, from 0 through 90 and 270 to 180 degrees, so they cover a swap, a
// turn without one, and a swap back. Reordering them changes which sizes are right.
TEST_F(PanelBridgeWindowsDisplay, RotationChangesTheModeAndSwapsItsSizeAcrossOrientations) {
    EXPECT_EQ(Rotate(kDisplay2, 90), "true");
    sim::CurrentMode mode = Current("companion").current;
    EXPECT_EQ(mode.orientation, win::kDmdo90);
    EXPECT_EQ(mode.width, 1080u);
    EXPECT_EQ(mode.height, 1920u);

    EXPECT_EQ(Rotate(kDisplay2, 270), "true"); // portrait to portrait: no swap
    mode = Current("companion").current;
    EXPECT_EQ(mode.orientation, win::kDmdo270);
    EXPECT_EQ(mode.width, 1080u);

    // Portrait back to landscape: 1080x1920 becomes 1920x1080 again.
    EXPECT_EQ(Rotate(kDisplay2, 180), "true");
    mode = Current("companion").current;
    EXPECT_EQ(mode.orientation, win::kDmdo180);
    EXPECT_EQ(mode.width, 1920u);
    EXPECT_EQ(mode.height, 1080u);

    // The primary display can be rotated too.
    EXPECT_EQ(Rotate(kDisplay1, 0), "true");
}

TEST_F(PanelBridgeWindowsDisplay, RotationToTheCurrentOrientationStillAppliesTheMode) {
    EXPECT_EQ(Rotate(kDisplay2, 0), "true");
    // A rotation is not skipped when nothing would change, unlike a scale request for the current
    // percentage, which sends no set packet.
    EXPECT_EQ(windows->callCount("ChangeDisplaySettingsExW"), 1u);
}

TEST_F(PanelBridgeWindowsDisplay, RotationRefusalsAndFailures) {
    EXPECT_EQ(Rotate(kDisplay2, 45), "rotation_failed: Rotation must be one of 0, 90, 180, or 270");
    // 90 + 2^32 is 4294967386, whose low 32 bits are 90. It is refused only if the range check
    // sees the full 64-bit value, before any narrowing.
    EXPECT_EQ(Rotate(kDisplay2, 90 + (int64_t{1} << 32)),
              "rotation_failed: Rotation must be one of 0, 90, 180, or 270");
    // Neither refused angle got as far as a mode change.
    EXPECT_EQ(windows->callCount("ChangeDisplaySettingsExW"), 0u);
    EXPECT_EQ(Current("companion").current.orientation, win::kDmdoDefault);

    EXPECT_EQ(Rotate(12345, 90), "display_not_found: No matching Windows display found");

    windows->addFailure({.operation = "ChangeDisplaySettingsExW", .returnCode = win::kDispChangeBadMode});
    EXPECT_EQ(Rotate(kDisplay2, 90), "rotation_failed: ChangeDisplaySettingsEx failed with code -2");
    // Drops the bad-mode rule, so that the next case rests on the failed read alone.
    windows->clearFailures();

    // The enumeration reads the mode once; the rotation's own read is the second.
    windows->addFailure({.operation = "EnumDisplaySettingsExW",
                         .when = sim::FailureRule::When::nth,
                         .n = 2,
                         .lastError = win::kErrorBadConfiguration,
                         .monitor = "companion"});
    // A failed read reports the last error, here 1610 from the rule, whereas a failed mode change
    // reports the function's own return code, -2 above.
    EXPECT_EQ(Rotate(kDisplay2, 90),
              "rotation_failed: Unable to read current display settings (Win32 error 1610)");
}

TEST_F(PanelBridgeWindowsDisplay, ScaleStepsRelativeToTheRecommendedScale) {
    struct Case {
        int64_t percent;
        std::optional<int32_t> step; // none: outside the supported range
    };
    // Absolute step i is relative step i − 2; the source allows up to 3, so
    // 250 % (absolute 6, relative 4) is already out of range.
    const Case cases[] = {{100, -2}, {125, -1}, {200, 2}, {225, 3}, {250, std::nullopt}, {300, std::nullopt}};
    // Each case gets a new machine, so the call count starts at zero and a stored step can only
    // come from this request. For 200 %, absolute step 4 less 2 gives relative step 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Use(World());
        if (c.step) {
            EXPECT_EQ(Scale(c.percent), "true");
            EXPECT_EQ(windows->callCount("DisplayConfigSetDeviceInfo"), 1u);
            // Both results count: the scale in force now and the step stored for Windows to
            // restore later.
            EXPECT_EQ(Current("companion").dpi.currentPercent, static_cast<uint32_t>(c.percent));
            EXPECT_EQ(StoredScaleStep(), c.step);
        } else {
            // Out of range is refused before either effect: no set packet is sent and no DpiValue
            // is written.
            EXPECT_EQ(Scale(c.percent),
                      "scale_failed: Requested display scale is outside the supported range");
            EXPECT_EQ(windows->callCount("DisplayConfigSetDeviceInfo"), 0u);
            EXPECT_EQ(StoredScaleStep(), std::nullopt);
        }
    }
}

TEST_F(PanelBridgeWindowsDisplay, CurrentScaleSendsNoSetPacketButIsPersisted) {
    EXPECT_EQ(Scale(150), "true");
    EXPECT_EQ(windows->callCount("DisplayConfigSetDeviceInfo"), 0u);
    // The stored step is 0, not absent: the request is recorded even though the live scale already
    // matched.
    EXPECT_EQ(StoredScaleStep(), 0);
}

TEST_F(PanelBridgeWindowsDisplay, ScaleFailures) {
    // 110 is not a scale step at all, which gets a different message from a known step beyond the
    // monitor's maximum, such as 250.
    EXPECT_EQ(Scale(110), "scale_failed: Unsupported display scale percentage");
    EXPECT_EQ(
        Describe(Call("setWindowsDisplayScale", Args({{"displayId", I64(99)}, {"scalePercent", I32(100)}}))),
        "display_not_found: No matching Windows display found");

    using R = sim::FailureRule;
    struct Case {
        R rule;
        std::string expected;
        bool persisted; // whether DpiValue was written regardless
    };
    // The cases run from reading the display configuration, through setting the scale, to writing
    // the registry, and each message names the stage that failed. A failed set leaves no DpiValue
    // behind. Where a message has a code, it is the rule's return code: 87, 5 or 8.
    const Case cases[] = {
        {{.operation = "GetDisplayConfigBufferSizes"}, "Unable to read active display configuration", false},
        {{.operation = "QueryDisplayConfig"}, "Unable to query active display configuration", false},
        // The display is attached, but no active path's source carries its name.
        {{.operation = "DisplayConfigGetDeviceInfo",
          .packetType = win::kDisplayConfigDeviceInfoGetSourceName},
         "No active display path matched the requested display",
         false},
        {{.operation = "DisplayConfigGetDeviceInfo",
          .returnCode = static_cast<int32_t>(win::kErrorInvalidParameter),
          .packetType = win::kDisplayConfigDeviceInfoGetDpiScale},
         "Unable to read display scale",
         false},
        {{.operation = "DisplayConfigSetDeviceInfo"}, "Unable to set display scale", false},
        {{.operation = "DisplayConfigGetDeviceInfo",
          .returnCode = static_cast<int32_t>(win::kErrorInvalidParameter),
          .packetType = win::kDisplayConfigDeviceInfoGetMonitorUniqueName},
         "Unable to get display persistence key (code 87)",
         false},
        {{.operation = "RegCreateKeyExW", .returnCode = static_cast<int32_t>(win::kErrorAccessDenied)},
         "Unable to open display scale persistence key (code 5)",
         false},
        {{.operation = "RegSetValueExW", .returnCode = static_cast<int32_t>(win::kErrorAccessDenied)},
         "Unable to persist display scale (registry code 5)",
         false},
        {{.operation = "RegFlushKey", .returnCode = static_cast<int32_t>(win::kErrorNotEnoughMemory)},
         "Unable to persist display scale (registry code 8)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new machine also discards the previous case's failure rule and any value it stored.
        Use(World());
        windows->addFailure(c.rule);
        // 200 differs from the current 150, so the request needs a set packet and passes through
        // every stage. With 150 no packet would be sent, and the DisplayConfigSetDeviceInfo rule
        // would never fire.
        EXPECT_EQ(Scale(200), "scale_failed: " + c.expected);
        // Only the flush case leaves a value: RegSetValueExW has already succeeded by then, so the
        // call reports failure although DpiValue is there.
        EXPECT_EQ(StoredScaleStep().has_value(), c.persisted);
        // The key must be closed on the failing paths too. This is checked per case because
        // TearDown sees only the last machine.
        EXPECT_EQ(windows->openRegistryKeys(), 0u);
    }
}

// A monitor that reports its orientation in 0xAA, as MCCS defines the code.
constexpr const char16_t* kOrientationMonitor = u"QQQ2460";

TEST_F(PanelBridgeWindowsDisplay, SyncAppliesTheMonitorsOrientationToWindows) {
    // Replaces the default machine, whose companion would refuse the sync.
    Use(World(kOrientationMonitor));
    windows->setVcpValue("companion", 0xAA, 8);
    // No displayId is passed, so the plug-in picks the companion itself rather than the primary
    // laptop. Raw value 8 stands for 270 degrees, and vcpCode 170 is 0xAA, used when the caller
    // names no code.
    EXPECT_EQ(Success("syncWindowsDisplayRotationFromDdcCi"),
              Args({{"displayId", I64(kDisplay2)},
                    {"displayName", EncodableValue("QELMOR Dual")},
                    {"deviceName", EncodableValue("\\\\.\\DISPLAY2")},
                    {"vcpCode", I32(170)},
                    {"rawValue", I32(8)},
                    {"maximumValue", I32(8)},
                    {"rotation", I32(270)},
                    {"codeType", I32(1)},
                    {"success", EncodableValue(true)},
                    {"error", EncodableValue()}}));
    // The reply alone does not prove the turn, so the machine's mode is checked as well: 270
    // degrees gives the swapped width 1080.
    EXPECT_EQ(Current("companion").current.orientation, win::kDmdo270);
    EXPECT_EQ(Current("companion").current.width, 1080u);
}

TEST_F(PanelBridgeWindowsDisplay, SyncReportsAFailedRotationInItsReply) {
    Use(World(kOrientationMonitor));
    windows->setVcpValue("companion", 0xAA, 2);
    // With no return code given, the rule makes the call fail with -1, the number in the error
    // text below.
    windows->addFailure({.operation = "ChangeDisplaySettingsExW"});
    // The monitor was read successfully, so the channel call succeeds and the reply still carries
    // the decoded 90 degrees. A caller has to look at success and error to learn that Windows did
    // not turn.
    const EncodableValue reply = Success("syncWindowsDisplayRotationFromDdcCi");
    EXPECT_EQ(*reply.find("rotation"), I32(90));
    EXPECT_EQ(*reply.find("success"), EncodableValue(false));
    EXPECT_EQ(*reply.find("error"), EncodableValue("ChangeDisplaySettingsEx failed with code -1"));

    // Only a failed DDC/CI read is a channel error.
    windows->setVcpValue("companion", 0xAA, 6);
    // 6 matches no orientation, so this ends as a channel error with no reply map.
    EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi"),
              "ddc_ci_read_failed: DDC/CI rotation value is not recognized");
}

// The companion's 0xAA is its top-screen rotation setting: no value of it
// (auto 0, 180 degrees 1 or 180, off 2) turns Windows, and nothing is read.
TEST_F(PanelBridgeWindowsDisplay, SyncRefusesTheCompanionsTopScreenSetting) {
    // Value 2 is the telling one: on a monitor that reports its orientation it means 90 degrees,
    // and here it must not turn anything.
    for (const uint32_t setting : {0u, 1u, 2u, 180u}) {
        SCOPED_TRACE(setting);
        windows->setVcpValue("companion", 0xAA, setting);
        // Asked twice, first with the plug-in choosing the monitor and then with displayId naming
        // it; naming it does not lift the refusal.
        EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi"),
                  "no_orientation: VCP 0xAA of this monitor is its top-screen rotation setting, not its "
                  "orientation");
        EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi", Args({{"displayId", I64(kDisplay2)}})),
                  "no_orientation: VCP 0xAA of this monitor is its top-screen rotation setting, not its "
                  "orientation");
        EXPECT_EQ(Current("companion").current.orientation, win::kDmdoDefault);
    }
    // Another code of the same monitor is the caller's to name.
    windows->setVcpValue("companion", 0x10, 2);
    // The refusal covers 0xAA only. Under code 0x10 the same monitor's value 2 is decoded as 90
    // degrees, just as an orientation would be.
    EXPECT_EQ(
        *Success("syncWindowsDisplayRotationFromDdcCi", Args({{"vcpCode", I32(0x10)}})).find("rotation"),
        I32(90));
}

} // namespace
