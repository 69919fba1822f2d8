// The rules both plug-ins and the runner share, checked through each of
// their readers on one simulated desktop: a monitor's PnP identity and the
// outputs a displayId can name.
#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"
#include "plugins/common/display_id.h"
#include "plugins/common/monitor_identity.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "runner/logic/display_mode.h"
#include "tests/plugins/panel_bridge_plugin/sim_fixture.h"

#include "platform/windows/text.h"

#include <gtest/gtest.h>

namespace {

namespace win = qelmor::platform::windows;
namespace sim = win::sim;
namespace panel = qelmor::contracts::panel_bridge_display;
namespace tuner = qelmor::contracts::display_tuner;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableValue;
using qelmor::plugins::MonitorIdentity;
using qelmor::testing::Args;

// The laptop's own panel (primary) and one external monitor on output 2.
sim::World DesktopWith(std::u16string externalHardwareId) {
    sim::World world;
    world.name = "shared-rules";
    world.monitors = {qelmor::testing::LaptopPanel(),
                      qelmor::testing::Monitor("external", std::move(externalHardwareId), u"External", 2)};
    return world;
}

// Both plug-ins on one simulated desktop, reached through their channels.
class SharedRules : public qelmor::testing::PanelBridgeOnSim {
protected:
    void UseWorld(sim::World world) {
        tunerPlugin.reset();
        Use(std::move(world));
        tunerPlugin = std::make_unique<qelmor::plugins::display_tuner::DisplayTunerPlugin>(
            hub.nativeMessenger(), *windows);
    }
    void TearDown() override {
        tunerPlugin.reset();
        PanelBridgeOnSim::TearDown();
    }

    // The display maps "getWindowsDisplayInfo" lists.
    EncodableList Displays() {
        const EncodableValue list = Success(panel::method::kGetWindowsDisplayInfo);
        const auto* displays = list.getIf<EncodableList>();
        return displays ? *displays : EncodableList{};
    }

    // The display-tuner's answer for a displayId: "ok" or the error code.
    std::string TunerLookup(int64_t displayId) {
        std::optional<qelmor::engine::MethodReply> reply;
        tunerApp.invokeMethod(tuner::method::kGetDisplayResolution,
                              Args({{tuner::key::kDisplayId, EncodableValue(displayId)}}),
                              [&reply](qelmor::engine::MethodReply r) { reply = std::move(r); });
        if (!reply) return "no reply";
        if (const auto* error = std::get_if<qelmor::engine::ErrorReply>(&*reply)) return error->code;
        return "ok";
    }

    // Whether the runner's rotation lookup takes the external monitor's
    // active path for this identity.
    bool RunnerMatches(int64_t vendorId, int64_t productId) {
        auto& displayConfig = windows->displayConfig();
        uint32_t pathCount = 0, modeCount = 0;
        EXPECT_EQ(displayConfig.GetDisplayConfigBufferSizes(win::kQdcOnlyActivePaths, &pathCount, &modeCount),
                  0);
        std::vector<win::DisplayConfigPathInfo> paths(pathCount);
        std::vector<win::DisplayConfigModeInfo> modes(modeCount);
        EXPECT_EQ(displayConfig.QueryDisplayConfig(win::kQdcOnlyActivePaths, &pathCount, paths.data(),
                                                   &modeCount, modes.data(), nullptr),
                  0);
        bool matched = false;
        for (uint32_t i = 0; i < pathCount; ++i)
            matched =
                matched || qelmor::runner::TargetMatchesIds(displayConfig, paths[i], vendorId, productId);
        return matched;
    }

    std::unique_ptr<qelmor::plugins::display_tuner::DisplayTunerPlugin> tunerPlugin;
    qelmor::engine::MethodChannel tunerApp{hub.appMessenger(), tuner::kChannel};
};

std::optional<int64_t> OptionalInteger(const EncodableValue& map, const char* key) {
    const EncodableValue* value = map.find(key);
    return value == nullptr ? std::nullopt : value->asInteger();
}

// One table for every reader: the plug-in reads the hardware id from the
// monitor's device id, the runner from its device path. Each half stands on
// its own (the plug-in lists a product code without a manufacturer code);
// the runner's match needs both halves, so such a monitor is never rotated.
TEST_F(SharedRules, OneIdentityTableForThePlugInAndTheRunner) {
    struct Case {
        std::u16string hardwareId;
        std::optional<int64_t> vendorId;
        std::optional<int64_t> productId;
    };
    const Case cases[] = {
        {u"GWD4140", 7908, 0x4140},             // the companion monitor
        {u"XXX0003", 25368, 3},                 // the portrait panel: X is the 24th letter
        {u"aoc27ab", 1507, 0x27AB},             // letters and hex digits in either case
        {u"GWD41404567", 7908, 0x4140},         // units after the seventh ignored
        {u"AB3C702", std::nullopt, 0xC702},     // a digit among the letters: no manufacturer code
        {u"GWDZ140", 7908, std::nullopt},       // Z is no hex digit: no product code
        {u"ABC12", std::nullopt, std::nullopt}, // too short to carry an identity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::Utf16ToUtf8(c.hardwareId));
        const auto parsed = qelmor::plugins::ParseHardwareId(c.hardwareId);
        EXPECT_EQ(parsed.value_or(MonitorIdentity{}), (MonitorIdentity{c.vendorId, c.productId}));

        UseWorld(DesktopWith(c.hardwareId));
        const EncodableList displays = Displays();
        ASSERT_EQ(displays.size(), 2u);
        EXPECT_EQ(OptionalInteger(displays[1], panel::key::kVendorId), c.vendorId);
        EXPECT_EQ(OptionalInteger(displays[1], panel::key::kProductId), c.productId);

        // The ids the plug-in reports (or what the app would send without them).
        const int64_t vendorId = c.vendorId.value_or(0);
        const int64_t productId = c.productId.value_or(0);
        EXPECT_EQ(RunnerMatches(vendorId, productId), c.vendorId && c.productId);
        EXPECT_FALSE(RunnerMatches(vendorId, productId + 1));
    }
}

// Every displayId "getWindowsDisplayInfo" lists resolves in the display
// tuner, and an output either plug-in leaves out the other leaves out too.
TEST_F(SharedRules, BothPlugInsAddressTheSameOutputs) {
    sim::World world = DesktopWith(u"GWD4140");
    world.adapter.outputCount = 3; // \\.\DISPLAY3 drives nothing
    UseWorld(world);
    const EncodableList displays = Displays();
    ASSERT_EQ(displays.size(), 2u);
    for (const EncodableValue& display : displays)
        EXPECT_EQ(TunerLookup(*OptionalInteger(display, panel::key::kDisplayId)), "ok");
    EXPECT_EQ(TunerLookup(qelmor::plugins::ComputeDisplayId(u"\\\\.\\DISPLAY3")),
              tuner::error::kDisplayNotFound);

    // An attached output whose current mode cannot be read is no display for either.
    const int64_t externalId = *OptionalInteger(displays[1], panel::key::kDisplayId);
    sim::FailureRule unreadable;
    unreadable.operation = "EnumDisplaySettingsExW";
    unreadable.monitor = "external";
    windows->addFailure(unreadable);
    EXPECT_EQ(Displays().size(), 1u);
    EXPECT_EQ(TunerLookup(externalId), tuner::error::kDisplayNotFound);
    EXPECT_EQ(Failure(panel::method::kSetWindowsDisplayRotation,
                      Args({{panel::key::kDisplayId, EncodableValue(externalId)},
                            {panel::key::kRotation, EncodableValue(int32_t{90})}})),
              std::string(panel::error::kDisplayNotFound) + ": " + panel::error::kDisplayNotFoundMessage);
}

} // namespace
