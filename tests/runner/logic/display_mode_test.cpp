// ReadDisplayMode, RotateCloneTarget90 and TargetMatchesIds on the simulated Windows.
#include "runner/logic/display_mode.h"

#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/forwarding_display_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;
namespace win = qelmor::platform::windows;
namespace sim = qelmor::platform::windows::sim;

namespace {

// The three letters are packed as in an EDID, five bits each with A as 1. X is 24, so the id is 24
// * 1024 + 24 * 32 + 24 = 25368.
constexpr int64_t kPortraitVendorId = 25368; // XXX
// Appears as the four digits 0003 at the end of the hardware id XXX0003.
constexpr int64_t kPortraitProductId = 3;

// Forwards to the simulation and remembers what SetDisplayConfig was given.
class RecordingDisplayConfig final : public qelmor::testing::ForwardingDisplayConfig {
public:
    using ForwardingDisplayConfig::ForwardingDisplayConfig;

    struct Applied {
        uint32_t flags;
        std::vector<win::DisplayConfigPathInfo> paths;
        uint32_t modeCount;
    };
    // One entry for each SetDisplayConfig call in call order, so its size tells whether a rotation
    // touched the configuration at all.
    std::vector<Applied> applied;

    int32_t SetDisplayConfig(uint32_t pathCount, const win::DisplayConfigPathInfo* paths, uint32_t modeCount,
                             const win::DisplayConfigModeInfo* modes, uint32_t flags) override {
        // The paths are copied because the caller's array need not outlive the call. Recording
        // comes before forwarding, so a call that the simulation refuses is listed too.
        applied.push_back(
            {flags, std::vector<win::DisplayConfigPathInfo>(paths, paths + pathCount), modeCount});
        return inner_.SetDisplayConfig(pathCount, paths, modeCount, modes, flags);
    }
};

// Builds a named scenario. An unknown name fails the test with the simulation's own error text and
// yields an empty world, so the caller still gets a usable value.
sim::World scenario(std::string_view name) {
    std::string error;
    std::optional<sim::World> world = sim::BuiltInScenario(name, &error);
    EXPECT_TRUE(world.has_value()) << error;
    return world.value_or(sim::World{});
}

// The pointer leads into world.monitors and stays valid only while that vector is neither resized
// nor replaced. It is null when no monitor has the id, so callers check it before writing through
// it.
sim::MonitorSpec* monitorWithHardwareId(sim::World& world, std::u16string_view hardwareId) {
    auto it = std::find_if(world.monitors.begin(), world.monitors.end(),
                           [&](const sim::MonitorSpec& m) { return m.hardwareId == hardwareId; });
    return it == world.monitors.end() ? nullptr : &*it;
}

// Uses the usual Windows sequence: ask for the buffer sizes, allocate, then query. Both calls must
// succeed, so a test that injects a failure into either of them has to clear it before calling
// this helper.
std::vector<win::DisplayConfigPathInfo> activePaths(win::DisplayConfigApi& api) {
    uint32_t pathCount = 0, modeCount = 0;
    EXPECT_EQ(api.GetDisplayConfigBufferSizes(win::kQdcOnlyActivePaths, &pathCount, &modeCount), 0);
    std::vector<win::DisplayConfigPathInfo> paths(pathCount);
    std::vector<win::DisplayConfigModeInfo> modes(modeCount);
    EXPECT_EQ(api.QueryDisplayConfig(win::kQdcOnlyActivePaths, &pathCount, paths.data(), &modeCount,
                                     modes.data(), nullptr),
              0);
    // The query writes back how many paths it really filled, which may be fewer than the size call
    // announced. Trimming drops the unused entries.
    paths.resize(pathCount);
    return paths;
}

// Target id → rotation of every active path, as Windows reports them.
std::map<uint32_t, uint32_t> targetRotations(win::DisplayConfigApi& api) {
    std::map<uint32_t, uint32_t> rotations;
    for (const auto& path : activePaths(api))
        rotations[path.targetInfo.id] = path.targetInfo.rotation;
    return rotations;
}

// Makes a rule under which the named operation returns the given code; it takes effect once it is
// passed to addFailure.
sim::FailureRule failing(std::string operation, int32_t returnCode) {
    sim::FailureRule rule;
    rule.operation = std::move(operation);
    rule.returnCode = returnCode;
    return rule;
}

struct DisplayModeOnSimulatedWindows : ::testing::Test {
    // Declared before api because the recorder forwards to the display configuration that this
    // object hands out. At teardown the recorder therefore goes first.
    std::unique_ptr<sim::SimulatedWindows> windows;
    std::unique_ptr<RecordingDisplayConfig> api;

    // Has to run before the other helpers, since both pointers start out null. Each call brings a
    // new simulation and a new recorder, so rotations, injected failures and recorded calls from
    // an earlier scenario do not carry over.
    void use(std::string_view name) {
        windows = std::make_unique<sim::SimulatedWindows>(scenario(name));
        api = std::make_unique<RecordingDisplayConfig>(windows->displayConfig());
    }
    std::optional<std::string> rotatePortrait() {
        return RotateCloneTarget90(*api, kPortraitVendorId, kPortraitProductId);
    }
    // Finds the panel through TargetMatchesIds, the function that is itself under test below. If
    // no active path matches, the test is marked failed and 0 is returned.
    uint32_t portraitTargetId() {
        for (const auto& path : activePaths(*api))
            if (TargetMatchesIds(*api, path, kPortraitVendorId, kPortraitProductId))
                return path.targetInfo.id;
        ADD_FAILURE() << "no portrait panel among the active paths";
        return 0;
    }
    uint32_t portraitRotation() { return targetRotations(*api)[portraitTargetId()]; }
};

} // namespace

TEST_F(DisplayModeOnSimulatedWindows, ModeIsTheDatabaseTopology) {
    struct Case {
        const char* scenario;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"laptop-only", std::nullopt},
        {"laptop+companion", "extend"},
        {"mirror-with-portrait", "mirror"},
    };
    for (const Case& c : cases) {
        use(c.scenario);
        EXPECT_EQ(ReadDisplayMode(*api), c.expected) << c.scenario;
    }

    use("laptop+companion");
    // The topology is switched on the running simulation while its monitors stay as they are, so
    // the differing answers below come from the topology alone.
    windows->setTopology(win::kDisplayConfigTopologyExternal);
    EXPECT_EQ(ReadDisplayMode(*api), std::nullopt) << "external only";
    windows->setTopology(win::kDisplayConfigTopologyClone);
    EXPECT_EQ(ReadDisplayMode(*api), "mirror");
}

// Either query failing gives the same empty result as a single display. The scenario is one that
// reads "mirror" when nothing fails, so the missing mode can only come from the injected error.
TEST_F(DisplayModeOnSimulatedWindows, FailedQueriesGiveNoMode) {
    for (const char* operation : {"GetDisplayConfigBufferSizes", "QueryDisplayConfig"}) {
        use("mirror-with-portrait");
        windows->addFailure(failing(operation, 87));
        EXPECT_EQ(ReadDisplayMode(*api), std::nullopt) << operation;
    }
}

TEST_F(DisplayModeOnSimulatedWindows, RotatesThePortraitPanelOfAMirrorGroupOnce) {
    use("mirror-with-portrait");
    // The target id and all rotations are read before the change, to serve as the baseline for the
    // comparison afterwards.
    const uint32_t portrait = portraitTargetId();
    std::map<uint32_t, uint32_t> before = targetRotations(*api);

    EXPECT_EQ(rotatePortrait(), std::nullopt);
    ASSERT_EQ(api->applied.size(), 1u);
    EXPECT_EQ(api->applied[0].flags, 0x6A0u);
    // Only the matched monitor turns; the other member of the group keeps its rotation.
    std::map<uint32_t, uint32_t> expected = before;
    // The expectation is the old map with one entry replaced. Comparing whole maps also catches a
    // path that turned, appeared or vanished by mistake.
    expected[portrait] = win::kDisplayConfigRotationRotate90;
    EXPECT_EQ(targetRotations(*api), expected);

    // Already at 90 degrees: success without another SetDisplayConfig.
    EXPECT_EQ(rotatePortrait(), std::nullopt);
    // Still one recorded call, so the second request was answered without applying anything.
    EXPECT_EQ(api->applied.size(), 1u);
}

TEST_F(DisplayModeOnSimulatedWindows, RotationNeedsTheMonitorAttachedAndInACloneGroup) {
    // Here the panel is attached but not cloned, and in the next scenario it is absent. Each case
    // has its own message, so the caller can tell them apart.
    use("laptop+companion+portrait");
    EXPECT_EQ(rotatePortrait(), "Requested monitor is not part of a clone group");
    use("laptop+companion");
    EXPECT_EQ(rotatePortrait(), "Requested monitor was not found in the active display paths");
    EXPECT_TRUE(api->applied.empty());
}

TEST_F(DisplayModeOnSimulatedWindows, DevicePathIsMatchedWithoutCaseAndShortIdsNeverMatch) {
    use("mirror-with-portrait");
    windows->mutate([](sim::World& world) {
        sim::MonitorSpec* portrait = monitorWithHardwareId(world, u"XXX0003");
        // ASSERT leaves only this lambda, not the test. It still keeps the null pointer from being
        // used on the next line.
        ASSERT_NE(portrait, nullptr);
        // The same panel with "display" and the hardware id in lower case; it must still be
        // recognised and turned.
        portrait->devicePath =
            u"\\\\?\\display#xxx0003#5&1a2b3c4d&0&uid4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    });
    EXPECT_EQ(rotatePortrait(), std::nullopt);
    EXPECT_EQ(portraitRotation(), win::kDisplayConfigRotationRotate90);

    use("mirror-with-portrait");
    windows->mutate([](sim::World& world) {
        sim::MonitorSpec* portrait = monitorWithHardwareId(world, u"XXX0003");
        ASSERT_NE(portrait, nullptr);
        // The product part has three digits here, XXX000 instead of XXX0003. The path must match
        // no product, so the panel counts as not found.
        portrait->devicePath =
            u"\\\\?\\DISPLAY#XXX000#5&1a2b3c4d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    });
    EXPECT_EQ(rotatePortrait(), "Requested monitor was not found in the active display paths");
}

TEST_F(DisplayModeOnSimulatedWindows, EachFailingStepIsReportedWithItsResultAndNothingChanges) {
    struct Case {
        const char* operation;
        int32_t result;
        std::string expected;
    };
    const Case cases[] = {
        {"GetDisplayConfigBufferSizes", 87, "GetDisplayConfigBufferSizes failed: 87"},
        {"QueryDisplayConfig", 122, "QueryDisplayConfig failed: 122"},
        {"SetDisplayConfig", 1610, "SetDisplayConfig failed: 1610"},
    };
    for (const Case& c : cases) {
        use("mirror-with-portrait");
        // Read before the failure is injected, because targetRotations goes through two of the
        // calls that are about to fail.
        const std::map<uint32_t, uint32_t> before = targetRotations(*api);
        windows->addFailure(failing(c.operation, c.result));
        EXPECT_EQ(rotatePortrait(), c.expected) << c.operation;
        // The rule has to go before the rotations are read again; otherwise the helper's own
        // queries would fail instead of showing the state.
        windows->clearFailures();
        EXPECT_EQ(targetRotations(*api), before) << c.operation;
    }
}

TEST_F(DisplayModeOnSimulatedWindows, TargetMatchesIdsOnlyTheEncodedIdentity) {
    use("mirror-with-portrait");
    const std::vector<win::DisplayConfigPathInfo> paths = activePaths(*api);
    const auto matching = std::count_if(paths.begin(), paths.end(), [&](const auto& path) {
        return TargetMatchesIds(*api, path, kPortraitVendorId, kPortraitProductId);
    });
    // Exactly one path matches: the other member of the mirror group has a different identity.
    // With product id 4 in place of 3, not even the panel matches.
    EXPECT_EQ(matching, 1);
    EXPECT_EQ(
        std::count_if(paths.begin(), paths.end(),
                      [&](const auto& path) { return TargetMatchesIds(*api, path, kPortraitVendorId, 4); }),
        0);

    // A failed target-name query is no match.
    windows->addFailure(failing("DisplayConfigGetDeviceInfo", 87));
    EXPECT_FALSE(TargetMatchesIds(*api, paths[0], kPortraitVendorId, kPortraitProductId));
}
