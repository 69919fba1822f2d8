// DDC/CI through the channel on a simulated machine: target choice, the
// physical-monitor loop, the rotation reading and every failure message,
// with the physical-monitor handles released on every path (checked after
// each test by the fixture).
#include "sim_fixture.h"

using namespace qelmor::testing;
using qelmor::engine::EncodableValue;
namespace win = qelmor::platform::windows;
using When = sim::FailureRule::When;

namespace {

// Replies carry displayId as a 64-bit integer and VCP numbers as 32-bit ones. Requests may use
// either width, and the tests below send vcpCode and vendorId both ways.
EncodableValue I32(int32_t v) {
    return EncodableValue(v);
}
EncodableValue I64(int64_t v) {
    return EncodableValue(v);
}

// Gives a monitor exactly two VCP codes, 0x10 with a maximum of 100 and 0xAA with a maximum of 8.
// Both have the code type that replies report as 1.
sim::PhysicalMonitorSpec Physical(uint32_t brightness, uint32_t orientation) {
    sim::PhysicalMonitorSpec physical;
    physical.vcp[0x10] = {brightness, 100, win::McVcpCodeType::setParameter};
    physical.vcp[0xAA] = {orientation, 8, win::McVcpCodeType::setParameter};
    return physical;
}

// Holds a world whose one secondary display has two physical monitors behind it, so the tests can
// make either of them fail and see which one the plug-in ends up using.
class PanelBridgeDdcCi : public PanelBridgeOnSim {
protected:
    // The laptop and the companion monitor, whose HMONITOR has two physical monitors.
    void SetUp() override {
        sim::World world;
        auto companion = Monitor("companion", u"GWD4140", u"QELMOR Dual", 2);
        // The brightness values differ so that a reading tells which physical monitor answered: 40
        // is index 0, 70 is index 1.
        companion.physicalMonitors = {Physical(40, 1), Physical(70, 1)};
        world.monitors = {LaptopPanel(), companion};
        Use(world);
    }

    // The rule hits VCP reads of one physical monitor and stays in force for later calls until
    // clearFailures, so rules from successive calls add up.
    void FailRead(uint32_t physicalIndex, uint32_t lastError) {
        windows->addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply",
                             .lastError = lastError,
                             .physicalMonitorIndex = physicalIndex});
    }
    // Changes the live world in place instead of loading a new one. Only the current value moves;
    // the maximum stays at 8.
    void SetOrientationValue(uint32_t physicalIndex, uint32_t value) {
        windows->mutate([&](sim::World& world) {
            MonitorOf(world, "companion").physicalMonitors[physicalIndex].vcp[0xAA].current = value;
        });
    }
};

TEST_F(PanelBridgeDdcCi, FeatureMapOfTheFirstSecondaryDisplay) {
    // With neither a displayId nor a model in the request, the first secondary display is taken;
    // the primary laptop panel is passed over.
    const EncodableValue reply = Success("getDdcCiVcpFeature", Args({{"vcpCode", I32(0x10)}}));
    EXPECT_EQ(reply, Args({{"displayId", I64(24903871)},
                           {"displayName", EncodableValue("QELMOR Dual")},
                           {"deviceName", EncodableValue("\\\\.\\DISPLAY2")},
                           {"vcpCode", I32(16)},
                           {"currentValue", I32(40)},
                           {"maximumValue", I32(100)},
                           {"codeType", I32(1)}}));
}

TEST_F(PanelBridgeDdcCi, SecondPhysicalMonitorAnswersWhenTheFirstFails) {
    FailRead(0, win::kErrorGraphicsI2cErrorTransmittingData);
    const EncodableValue reply = Success("getDdcCiVcpFeature", Args({{"vcpCode", I32(0x10)}}));
    EXPECT_EQ(*reply.find("currentValue"), I32(70));
    // One call releases the whole array of handles, those of the monitor that failed and of the
    // one that answered.
    EXPECT_EQ(windows->callCount("DestroyPhysicalMonitors"), 1u);
}

TEST_F(PanelBridgeDdcCi, EveryReadFailingReportsTheFirstErrorAndReleasesTheHandles) {
    FailRead(0, win::kErrorGraphicsDdcciVcpNotSupported);
    FailRead(1, win::kErrorTimeout);
    // 3223725444 is 0xC0262584, the code set for monitor 0, printed as an unsigned decimal. The
    // timeout of monitor 1 came second and is dropped.
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", I32(0x10)}})),
              "ddc_ci_read_failed: Unable to read DDC/CI VCP feature (Win32 error 3223725444)");
    EXPECT_EQ(Failure("getDdcCiRotation"),
              "ddc_ci_read_failed: Unable to read DDC/CI VCP feature (Win32 error 3223725444)");
    // The count runs over the whole test: two requests, each opening the handles and releasing
    // them once.
    EXPECT_EQ(windows->callCount("DestroyPhysicalMonitors"), 2u);
    EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
}

TEST_F(PanelBridgeDdcCi, WritesGoToTheFirstPhysicalMonitorThatAcceptsThem) {
    // No clamping in the plug-in: 300 reaches the monitor as it was sent.
    EXPECT_EQ(Success("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}, {"value", I32(300)}})),
              EncodableValue(true));
    EXPECT_EQ(Current("companion").physicalMonitors[0].vcp[0x10].current, 300u);
    // Untouched, because the loop stops at the first monitor that accepts the write. Going on
    // would have set both to 300.
    EXPECT_EQ(Current("companion").physicalMonitors[1].vcp[0x10].current, 70u);

    // With monitor 0 refusing, the write moves on to monitor 1, which takes the 55.
    windows->addFailure({.operation = "SetVCPFeature", .lastError = 31, .physicalMonitorIndex = 0});
    EXPECT_EQ(Success("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}, {"value", I32(55)}})),
              EncodableValue(true));
    EXPECT_EQ(Current("companion").physicalMonitors[1].vcp[0x10].current, 55u);

    // Added to the rule for monitor 0, which is still active, so now both refuse. The message
    // carries 31 from the first monitor, not 1460 from the second.
    windows->addFailure({.operation = "SetVCPFeature", .lastError = 1460, .physicalMonitorIndex = 1});
    EXPECT_EQ(Failure("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}, {"value", I32(56)}})),
              "ddc_ci_write_failed: Unable to set DDC/CI VCP feature (Win32 error 31)");
}

TEST_F(PanelBridgeDdcCi, WideCodesAddressTheirLowByteAndAreReportedAsSent) {
    SetOrientationValue(0, 4);
    // 426 is 0x1AA. Its low byte 0xAA selects the feature, while the reply repeats the full 426
    // the caller sent.
    const EncodableValue reply = Success("getDdcCiVcpFeature", Args({{"vcpCode", I64(426)}}));
    EXPECT_EQ(*reply.find("vcpCode"), I32(426));
    EXPECT_EQ(*reply.find("currentValue"), I32(4)); // VCP 0xAA's value
}

TEST_F(PanelBridgeDdcCi, RotationReading) {
    // Bit-flag 4 is 180 degrees; the raw value is reported as read.
    SetOrientationValue(0, 4);
    // No vcpCode is sent, so the default 0xAA applies and is reported as 170.
    EXPECT_EQ(Success("getDdcCiRotation"), Args({{"displayId", I64(24903871)},
                                                 {"displayName", EncodableValue("QELMOR Dual")},
                                                 {"deviceName", EncodableValue("\\\\.\\DISPLAY2")},
                                                 {"vcpCode", I32(170)},
                                                 {"rawValue", I32(4)},
                                                 {"maximumValue", I32(8)},
                                                 {"rotation", I32(180)},
                                                 {"codeType", I32(1)}}));

    // An unknown value on the first monitor and a failed read on the second:
    // the unknown value is the more telling message.
    SetOrientationValue(0, 5);
    // An unknown value does not end the loop: monitor 1 is still tried, and its timeout must not
    // replace the message already found.
    FailRead(1, win::kErrorTimeout);
    EXPECT_EQ(Failure("getDdcCiRotation"), "ddc_ci_read_failed: DDC/CI rotation value is not recognized");

    // The other order: the later unknown value replaces the read error.
    windows->clearFailures();
    // Monitor 0 still holds the unknown 5 from the step above. Failing its read hides that value,
    // so the message can only come from the 7 in monitor 1.
    FailRead(0, win::kErrorTimeout);
    SetOrientationValue(1, 7);
    EXPECT_EQ(Failure("getDdcCiRotation"), "ddc_ci_read_failed: DDC/CI rotation value is not recognized");

    // An unknown value on the first and a known one on the second: the second wins.
    windows->clearFailures();
    // Monitor 0 is readable again and still answers 5. The value 90 is taken as plain degrees,
    // where 4 was taken as a flag, so both notations have to stay recognized.
    SetOrientationValue(1, 90);
    EXPECT_EQ(*Success("getDdcCiRotation").find("rotation"), I32(90));
}

TEST_F(PanelBridgeDdcCi, PhysicalMonitorDiscoveryFailures) {
    const auto args = Args({{"vcpCode", I32(0x10)}});
    struct Case {
        sim::FailureRule rule;
        std::string expected;
    };
    // One case for each step of discovery, in the order of the steps: find the HMONITOR, count its
    // physical monitors, open them. The first has no Win32 error number in its message, the other
    // two do.
    const Case cases[] = {
        {{.operation = "GetMonitorInfoW"}, "ddc_ci_read_failed: Unable to find HMONITOR for display"},
        {{.operation = "GetNumberOfPhysicalMonitorsFromHMONITOR", .lastError = win::kErrorCallNotImplemented},
         "ddc_ci_read_failed: Unable to get physical monitor count (Win32 error 120)"},
        {{.operation = "GetPhysicalMonitorsFromHMONITOR", .lastError = win::kErrorInvalidMonitorHandle},
         "ddc_ci_read_failed: Unable to get physical monitors (Win32 error 1461)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.operation);
        // Each case needs its own rule alone. A rule left over from an earlier step would fail
        // first and hide the step under test.
        windows->clearFailures();
        windows->addFailure(c.rule);
        EXPECT_EQ(Failure("getDdcCiVcpFeature", args), c.expected);
        EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
    }
    windows->clearFailures();
    // The error code follows the method called, not the step that failed: the same count failure
    // is a read error above and a write error here.
    windows->addFailure({.operation = "GetNumberOfPhysicalMonitorsFromHMONITOR", .lastError = 120});
    EXPECT_EQ(Failure("setDdcCiVcpFeature", Args({{"vcpCode", I32(16)}, {"value", I32(1)}})),
              "ddc_ci_write_failed: Unable to get physical monitor count (Win32 error 120)");
}

TEST_F(PanelBridgeDdcCi, OnlyThePrimaryDisplayMeansNoTarget) {
    sim::World world;
    world.monitors = {LaptopPanel()};
    Use(world);
    // One map serves all four methods, since keys a method does not use do no harm. The displayId
    // matches nothing, and with no secondary display there is nothing to fall back to.
    const auto target = Args({{"vcpCode", I32(16)}, {"value", I32(1)}, {"displayId", I64(12345)}});
    const std::string notFound = "display_not_found: No matching Windows display found";
    EXPECT_EQ(Failure("getDdcCiVcpFeature", target), notFound);
    EXPECT_EQ(Failure("setDdcCiVcpFeature", target), notFound);
    EXPECT_EQ(Failure("getDdcCiRotation", target), notFound);
    EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi", target), notFound);
    // The lookup ends before any physical monitor is opened, so there are no handles to release on
    // this path.
    EXPECT_EQ(windows->callCount("GetPhysicalMonitorsFromHMONITOR"), 0u);
    // The primary display is still listed; it is just not a target for the DDC/CI methods when
    // nothing identifies a monitor.
    EXPECT_EQ(Success("getWindowsDisplayInfo").get<qelmor::engine::EncodableList>().size(), 1u);
}

TEST_F(PanelBridgeDdcCi, IdentityArgumentsChooseAmongSecondaries) {
    sim::World world;
    auto portrait = Monitor("portrait", u"XXX0003", u"Portrait Panel", 2);
    portrait.physicalMonitors = {Physical(11, 1)};
    auto companion = Monitor("companion", u"GWD4140", u"QELMOR Dual", 3);
    companion.physicalMonitors = {Physical(22, 1)};
    world.monitors = {LaptopPanel(), portrait, companion};
    Use(world);
    // The two secondaries differ in brightness, 11 for the portrait panel and 22 for the
    // companion, so the value read shows which display was chosen.
    auto brightness = [&](EncodableValue args) {
        return *Success("getDdcCiVcpFeature", args).find("currentValue");
    };
    EXPECT_EQ(brightness(Args({{"vcpCode", I32(16)}})), I32(11));
    // The ids come from GWD4140: GWD packs to 7 * 1024 + 23 * 32 + 4 = 7908, and 4140 read as hex
    // is 16704. They pick the companion although the portrait panel is listed first.
    EXPECT_EQ(brightness(Args({{"vcpCode", I32(16)}, {"vendorId", I32(7908)}, {"productId", I32(16704)}})),
              I32(22));
    // A stale displayId falls through to the identity.
    EXPECT_EQ(brightness(Args({{"vcpCode", I32(16)}, {"displayId", I64(1)}, {"vendorId", I64(7908)}})),
              I32(22));
}

TEST_F(PanelBridgeDdcCi, AMonitorMirroringTheLaptopIsReachedByItsModel) {
    // Duplicated: one source, one GDI output (the primary) listing both
    // monitors, one HMONITOR whose physical monitors are both of them.
    sim::World world;
    auto laptop = LaptopPanel();
    // This panel has no VCP values, so the 40 read and the 65 written below can only belong to the
    // companion.
    laptop.physicalMonitors = {sim::PhysicalMonitorSpec{u"Laptop Panel", false, {}}};
    auto companion = Monitor("companion", u"GWD4140", u"QELMOR Dual", 2);
    companion.physicalMonitors = {Physical(40, 1)};
    world.monitors = {laptop, companion};
    world.topology = win::kDisplayConfigTopologyClone;
    Use(world);
    // Confirms that cloning really left one listed output. If two were listed, the companion would
    // be an ordinary secondary display and the rest would prove nothing about the group.
    ASSERT_EQ(Success("getWindowsDisplayInfo").get<qelmor::engine::EncodableList>().size(), 1u);

    // Starts from the companion's vendor and product ids and adds the given entries, so each
    // request below names the model.
    const auto model = [](std::initializer_list<std::pair<const char*, EncodableValue>> more) {
        qelmor::engine::EncodableMap map{{EncodableValue("vendorId"), I32(7908)},
                                         {EncodableValue("productId"), I32(16704)}};
        for (const auto& [key, value] : more)
            map[EncodableValue(key)] = value;
        return EncodableValue(std::move(map));
    };
    const EncodableValue read = Success("getDdcCiVcpFeature", model({{"vcpCode", I32(0x10)}}));
    EXPECT_EQ(*read.find("displayId"), I64(259297668)); // the group's output, DISPLAY1
    EXPECT_EQ(*read.find("currentValue"), I32(40));
    EXPECT_EQ(Success("setDdcCiVcpFeature", model({{"vcpCode", I32(0x10)}, {"value", I32(65)}})),
              EncodableValue(true));
    EXPECT_EQ(Current("companion").physicalMonitors[0].vcp[0x10].current, 65u);
    // The companion's extended displayId, no longer listed, falls through to the group.
    EXPECT_EQ(*Success("getDdcCiVcpFeature", model({{"vcpCode", I32(0x10)}, {"displayId", I64(24903871)}}))
                   .find("currentValue"),
              I32(65));

    // The orientation methods keep to secondary displays: the reading would
    // turn the group's source, the laptop's panel with it.
    const std::string notFound = "display_not_found: No matching Windows display found";
    EXPECT_EQ(Failure("getDdcCiRotation", model({})), notFound);
    EXPECT_EQ(Failure("syncWindowsDisplayRotationFromDdcCi", model({})), notFound);
    // Without a model nothing is guessed inside the group.
    EXPECT_EQ(Failure("getDdcCiVcpFeature", Args({{"vcpCode", I32(0x10)}})), notFound);
}

TEST_F(PanelBridgeDdcCi, CapabilitiesRawAndParsed) {
    windows->mutate([&](sim::World& world) {
        // Code 10 is listed twice on purpose. Only monitor 0 gets this string; it answers first,
        // so monitor 1 is not asked.
        MonitorOf(world, "companion").physicalMonitors[0].capabilities =
            "(prot(monitor)type(lcd)model(Dual)cmds(01 02 03)vcp(10 12 14(05 08 0B) 10)mccs_ver(2.2))";
    });
    using qelmor::engine::EncodableList;
    using qelmor::engine::EncodableMap;
    // Both codes and values are hexadecimal in the string and integers in the reply: 14(05 08 0B)
    // becomes code 20 with 5, 8 and 11. A code without brackets gets an empty list.
    const auto feature = [](int32_t code, EncodableList values) {
        return EncodableValue(EncodableMap{{EncodableValue("code"), I32(code)},
                                           {EncodableValue("values"), EncodableValue(std::move(values))}});
    };
    // The repeated code yields one entry in vcpFeatures and one line in problems, which names it
    // in hex as the monitor wrote it. A duplicate does not make the call fail.
    EXPECT_EQ(
        Success("getDdcCiCapabilities"),
        Args({{"displayId", I64(24903871)},
              {"displayName", EncodableValue("QELMOR Dual")},
              {"deviceName", EncodableValue("\\\\.\\DISPLAY2")},
              {"capabilities", EncodableValue("(prot(monitor)type(lcd)model(Dual)cmds(01 02 03)vcp(10 12 "
                                              "14(05 08 0B) 10)mccs_ver(2.2))")},
              {"mccsVersion", EncodableValue("2.2")},
              {"model", EncodableValue("Dual")},
              {"vcpListed", EncodableValue(true)},
              {"vcpFeatures", EncodableValue(EncodableList{feature(0x10, {}), feature(0x12, {}),
                                                           feature(0x14, {I32(5), I32(8), I32(11)})})},
              {"problems", EncodableValue(EncodableList{EncodableValue("vcp code 10 is listed twice")})}}));
    EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
}

TEST_F(PanelBridgeDdcCi, CapabilitiesOfAMonitorWithoutOneOfItsOwnListItsVcpTable) {
    const EncodableValue reply = Success("getDdcCiCapabilities", Args({{"displayId", I64(24903871)}}));
    // The fixture sets no capabilities, so the simulator builds the string from its VCP table,
    // whose keys are 0x10 and 0xAA.
    EXPECT_EQ(*reply.find("capabilities"),
              EncodableValue("(prot(monitor)type(lcd)model(Generic PnP Monitor)cmds(01 02 03 07 0C E3 F3)"
                             "vcp(10 AA)mccs_ver(2.2))"));
    // A string without faults gives an empty list here, not a null or a missing key.
    EXPECT_EQ(*reply.find("problems"), EncodableValue(qelmor::engine::EncodableList{}));
}

TEST_F(PanelBridgeDdcCi, ACapabilitiesLengthPastAnyRealStringIsRefused) {
    windows->mutate([&](sim::World& world) {
        // Both physical monitors get the long string, because a usable one on the second would
        // answer and turn the refusal into a success.
        for (auto& physical : MonitorOf(world, "companion").physicalMonitors)
            physical.capabilities = "(vcp(" + std::string(70000, '1') + "))";
    });
    // 5 characters before the digits, 70000 digits and 2 after make 70007; the terminating null,
    // which the Win32 length includes, makes 70008.
    EXPECT_EQ(Failure("getDdcCiCapabilities"),
              "ddc_ci_capabilities_failed: DDC/CI capabilities string length 70008 is not plausible");
    // The length is judged before the string is requested, so the monitor is never asked to send
    // it.
    EXPECT_EQ(windows->callCount("CapabilitiesRequestAndCapabilitiesReply"), 0u);
    EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
}

TEST_F(PanelBridgeDdcCi, CapabilitiesFailures) {
    // Noise: sent escaped, nothing parsed.
    windows->mutate([&](sim::World& world) {
        // Both monitors get the same six bytes, so the case below in which monitor 0 fails still
        // expects the same text from monitor 1.
        for (auto& physical : MonitorOf(world, "companion").physicalMonitors)
            physical.capabilities = std::string("\xff\x02(vcp", 6);
    });
    // Unreadable text is still a success: the caller gets it with bytes such as 0xFF written as
    // \xFF, vcpListed false and a null version.
    const EncodableValue noise = Success("getDdcCiCapabilities");
    EXPECT_EQ(*noise.find("capabilities"), EncodableValue("\\xFF\\x02(vcp"));
    EXPECT_EQ(*noise.find("vcpListed"), EncodableValue(false));
    EXPECT_EQ(*noise.find("mccsVersion"), EncodableValue());

    struct Case {
        std::vector<sim::FailureRule> rules;
        std::string expected;
    };
    // A rule without a monitor index fails on both physical monitors, otherwise the second would
    // answer. Where length and request both fail, the length error is reported, as that step comes
    // first.
    const Case cases[] = {
        // The first physical monitor fails, the second answers.
        {{{.operation = "GetCapabilitiesStringLength",
           .lastError = win::kErrorTimeout,
           .physicalMonitorIndex = 0}},
         ""},
        {{{.operation = "GetCapabilitiesStringLength", .lastError = win::kErrorGraphicsDdcciInvalidData},
          {.operation = "CapabilitiesRequestAndCapabilitiesReply"}},
         "ddc_ci_capabilities_failed: Unable to get DDC/CI capabilities string length (Win32 error "
         "3223725445)"},
        {{{.operation = "CapabilitiesRequestAndCapabilitiesReply", .lastError = win::kErrorTimeout}},
         "ddc_ci_capabilities_failed: Unable to read DDC/CI capabilities string (Win32 error 1460)"},
        {{{.operation = "GetNumberOfPhysicalMonitorsFromHMONITOR",
           .lastError = win::kErrorCallNotImplemented}},
         "ddc_ci_capabilities_failed: Unable to get physical monitor count (Win32 error 120)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        windows->clearFailures();
        for (const auto& rule : c.rules)
            windows->addFailure(rule);
        // An empty expectation marks the case that has to succeed through the second monitor.
        if (c.expected.empty())
            EXPECT_EQ(*Success("getDdcCiCapabilities").find("capabilities"),
                      EncodableValue("\\xFF\\x02(vcp"));
        else
            EXPECT_EQ(Failure("getDdcCiCapabilities"), c.expected);
        // Checked inside the loop as well, so a leaked handle is pinned to the case that caused
        // it.
        EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
    }
}

} // namespace
