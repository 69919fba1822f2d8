// What Windows does with display changes: orientation changes and topology
// switches are applied and read back. Wine only pretends to make some of
// them; there the tests check Wine's actual answer. Every test puts the
// desktop back as it found it.

#include "tests/platform/contract/contract_fixture.h"

#include <set>

namespace qelmor::platform::windows::contract {
namespace {

class DisplayChangeContract : public ContractTest {
protected:
    // The output changed in each test: the last attached one (a secondary
    // output when there are several).
    std::u16string target() {
        const auto attached = attachedOutputs();
        return attached.empty() ? std::u16string() : attached.back().device.DeviceName;
    }

    int32_t change(const std::u16string& name, uint32_t fields, uint32_t orientation, uint32_t width,
                   uint32_t height) {
        DevMode request;
        request.dmFields = fields;
        request.dmDisplayOrientation = orientation;
        request.dmPelsWidth = width;
        request.dmPelsHeight = height;
        return display().ChangeDisplaySettingsExW(name.c_str(), &request, kCdsUpdateRegistry);
    }

    void expectMode(const std::u16string& name, uint32_t orientation, uint32_t width, uint32_t height) {
        const DevMode mode = currentMode(name);
        EXPECT_EQ(mode.dmDisplayOrientation, orientation);
        EXPECT_EQ(mode.dmPelsWidth, width);
        EXPECT_EQ(mode.dmPelsHeight, height);
    }

    // How many distinct sources the active paths use.
    std::size_t activeSources() {
        uint32_t pathCount = 0, modeCount = 0;
        EXPECT_EQ(display().GetDisplayConfigBufferSizes(kQdcOnlyActivePaths, &pathCount, &modeCount), 0);
        std::vector<DisplayConfigPathInfo> paths(pathCount);
        std::vector<DisplayConfigModeInfo> modes(modeCount);
        EXPECT_EQ(display().QueryDisplayConfig(kQdcOnlyActivePaths, &pathCount, paths.data(), &modeCount,
                                               modes.data(), nullptr),
                  0);
        std::set<std::u16string> sources;
        for (uint32_t i = 0; i < pathCount; ++i) {
            std::u16string name;
            GetSourceDeviceName(display(), paths[i].sourceInfo.adapterId, paths[i].sourceInfo.id, &name);
            sources.insert(name);
        }
        return sources.size();
    }
};

TEST_F(DisplayChangeContract, PortraitWithSwappedSizeIsAppliedAndUndone) {
    const std::u16string name = target();
    ASSERT_FALSE(name.empty());
    const DevMode before = currentMode(name);
    ASSERT_EQ(before.dmDisplayOrientation, kDmdoDefault);
    const uint32_t fields = kDmDisplayOrientation | kDmPelsWidth | kDmPelsHeight;

    const int32_t result = change(name, fields, kDmdo90, before.dmPelsHeight, before.dmPelsWidth);
    if (RunningUnderWine()) {
        // Wine's X11 driver offers no rotated modes: the swapped size is not listed.
        EXPECT_EQ(result, kDispChangeBadMode);
        expectMode(name, kDmdoDefault, before.dmPelsWidth, before.dmPelsHeight);
        return;
    }
    ASSERT_EQ(result, kDispChangeSuccessful);
    expectMode(name, kDmdo90, before.dmPelsHeight, before.dmPelsWidth);
    EXPECT_EQ(change(name, fields, kDmdoDefault, before.dmPelsWidth, before.dmPelsHeight),
              kDispChangeSuccessful);
    expectMode(name, kDmdoDefault, before.dmPelsWidth, before.dmPelsHeight);
}

TEST_F(DisplayChangeContract, UpsideDownKeepsTheSize) {
    const std::u16string name = target();
    ASSERT_FALSE(name.empty());
    const DevMode before = currentMode(name);
    ASSERT_EQ(before.dmDisplayOrientation, kDmdoDefault);

    EXPECT_EQ(change(name, kDmDisplayOrientation, kDmdo180, 0, 0), kDispChangeSuccessful);
    if (RunningUnderWine()) {
        // Wine reports success and leaves the orientation as it was.
        expectMode(name, kDmdoDefault, before.dmPelsWidth, before.dmPelsHeight);
        return;
    }
    expectMode(name, kDmdo180, before.dmPelsWidth, before.dmPelsHeight);
    EXPECT_EQ(change(name, kDmDisplayOrientation, kDmdoDefault, 0, 0), kDispChangeSuccessful);
    expectMode(name, kDmdoDefault, before.dmPelsWidth, before.dmPelsHeight);
}

TEST_F(DisplayChangeContract, CloneTopologyPutsTheDisplaysOnOneSourceAndExtendSeparatesThem) {
    const std::size_t before = activeSources();
    const uint32_t clone = kSdcApply | kSdcTopologyClone;
    if (RunningUnderWine()) {
        // Wine's SetDisplayConfig is a stub: success, and nothing changes.
        EXPECT_EQ(display().SetDisplayConfig(0, nullptr, 0, nullptr, clone), 0);
        EXPECT_EQ(activeSources(), before);
        return;
    }
    if (attachedOutputs().size() < 2) GTEST_SKIP() << "cloning needs two displays";
    ASSERT_EQ(display().SetDisplayConfig(0, nullptr, 0, nullptr, clone), 0);
    EXPECT_EQ(activeSources(), 1u);
    ASSERT_EQ(display().SetDisplayConfig(0, nullptr, 0, nullptr, kSdcApply | kSdcTopologyExtend), 0);
    EXPECT_EQ(activeSources(), before);
}

} // namespace
} // namespace qelmor::platform::windows::contract
