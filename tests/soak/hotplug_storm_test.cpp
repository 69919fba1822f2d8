// The display inventory through a hot-plug storm: every 100 ms of virtual
// time the simulated Windows plugs or unplugs a monitor, turns one through
// its OSD or switches the topology, and now and then the user picks a
// display or a rotation, while the 3-second check and the loads it starts
// run against the real plug-ins. Afterwards nothing may be left busy, the
// inventory must show the world as it ended, and every native handle must
// be back.
//
// QELMOR_SOAK_SECONDS sets the storm's virtual length (default 60 s);
// QELMOR_SOAK_SEED replays one storm.
#include "app/modules/system_display_settings/system_display_controller.h"

#include "platform/windows/display_config.h"
#include "tests/app/system_display/simulated_desk.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::scenarioWorld;
using testing::SimulatedDesk;
using testing::watch;
namespace sim = platform::windows::sim;
namespace win = platform::windows;

constexpr Milliseconds kStep = 100ms;

int64_t environmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

// The guard flags and busy states that must all be down once the world is quiet.
std::vector<std::string> raisedFlags(const SystemDisplayController& controller) {
    std::vector<std::string> raised;
    const auto check = [&](bool raisedNow, const char* name) {
        if (raisedNow) raised.emplace_back(name);
    };
    check(controller.isLoading(), "isLoading");
    check(controller.isSyncingDdcCiRotation(), "isSyncingDdcCiRotation");
    check(controller.isForcingSecondaryRotation(), "isForcingSecondaryRotation");
    check(controller.isLoadingResolutions(), "isLoadingResolutions");
    check(controller.isLoadingRefreshRates(), "isLoadingRefreshRates");
    check(controller.isLoadingColorProfile(), "isLoadingColorProfile");
    check(controller.isLoadingColorSpaces(), "isLoadingColorSpaces");
    check(controller.isApplyingChange(), "isApplyingChange");
    check(controller.isOpeningSettings(), "isOpeningSettings");
    return raised;
}

class HotPlugStorm : public ::testing::Test {
protected:
    void SetUp() override {
        desk = std::make_unique<SimulatedDesk>(scenarioWorld("laptop+companion+portrait"));
        controller = std::make_unique<SystemDisplayController>(SystemDisplayServices{
            desk->panelBridge, desk->tuner, desk->displayMode, desk->scheduler, desk->processes,
            desk->listedDisplays, [] { return false; }, &desk->memory});
        controller->onInit();
        desk->scheduler.advanceBy(1000ms);
        for (const sim::MonitorSpec& monitor : desk->windows.snapshot().monitors)
            monitors.push_back(monitor.key);
    }
    void TearDown() override {
        if (controller) controller->onClose();
        controller.reset();
        desk.reset();
    }

    // One thing a user does at the machine (or, rarely, in the app).
    void disturb(std::mt19937& random) {
        const std::string& monitor = monitors[random() % monitors.size()];
        switch (random() % 10) {
        case 0:
        case 1:
            desk->windows.plugMonitor(monitor);
            break;
        case 2:
        case 3:
            desk->windows.unplugMonitor(monitor);
            break;
        case 4:
        case 5:
            desk->windows.rotateThroughOsd(monitor, 90 * static_cast<uint32_t>(random() % 4));
            break;
        case 6:
        case 7: {
            static constexpr uint32_t kTopologies[] = {
                win::kDisplayConfigTopologyInternal, win::kDisplayConfigTopologyClone,
                win::kDisplayConfigTopologyExtend, win::kDisplayConfigTopologyExternal};
            desk->windows.setTopology(kTopologies[random() % 4]);
            break;
        }
        case 8:
            if (!controller->displays().empty())
                controller->selectDisplayAt(static_cast<int>(random() % controller->displays().size()));
            break;
        default:
            controller->chooseRotation(90 * static_cast<int>(random() % 4));
            break;
        }
    }

    std::unique_ptr<SimulatedDesk> desk;
    std::unique_ptr<SystemDisplayController> controller;
    std::vector<std::string> monitors;
};

TEST_F(HotPlugStorm, EndsIdleShowingTheFinalWorldWithEveryHandleBack) {
    const int64_t seconds = environmentNumber("QELMOR_SOAK_SECONDS", 60);
    const auto seed = static_cast<uint32_t>(environmentNumber("QELMOR_SOAK_SEED", 19));
    SCOPED_TRACE("QELMOR_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    ASSERT_GE(monitors.size(), 3u);

    const Milliseconds end = desk->scheduler.now() + std::chrono::seconds(seconds);
    int checksThatChanged = 0;
    std::optional<std::string> lastHash = controller->displayConfigHash();
    while (desk->scheduler.now() < end) {
        disturb(random);
        desk->scheduler.advanceBy(kStep);
        QCoreApplication::processEvents();
        if (controller->displayConfigHash() != lastHash) {
            ++checksThatChanged;
            lastHash = controller->displayConfigHash();
        }
    }
    // The storm must really have been seen, not slept through.
    EXPECT_GT(checksThatChanged, static_cast<int>(seconds / 3 / 4));

    // Quiet: a forced portrait rotation may itself change the world once
    // more, so a few check periods are given to come to rest.
    desk->memory.stored.reset();
    for (int period = 0; period < 4; ++period)
        desk->scheduler.advanceBy(SystemDisplayController::kDisplayCheckInterval);
    desk->scheduler.advanceBy(1000ms);

    EXPECT_EQ(raisedFlags(*controller), std::vector<std::string>{});
    auto fresh = watch(desk->panelBridge.getDisplays());
    ASSERT_TRUE(fresh->done);
    const std::vector<DisplayInfo>& world = fresh->result();
    EXPECT_EQ(controller->displays(), world);
    auto hash = watch(controller->_getDisplayConfigHash());
    ASSERT_TRUE(hash->done);
    EXPECT_EQ(controller->displayConfigHash(), hash->result());
    if (world.empty()) {
        EXPECT_FALSE(controller->selectedDisplay());
    } else {
        ASSERT_TRUE(controller->selectedDisplay());
        EXPECT_NE(std::find(world.begin(), world.end(), *controller->selectedDisplay()), world.end());
        EXPECT_FALSE(controller->resolutions().empty());
        EXPECT_FALSE(controller->refreshRates().empty());
    }
    EXPECT_EQ(desk->windows.openPhysicalMonitorHandles(), 0u);
    EXPECT_EQ(desk->windows.openDeviceContexts(), 0u);
    EXPECT_EQ(desk->windows.openRegistryKeys(), 0u);
    EXPECT_EQ(desk->windows.openFileHandles(), 0u);
}

} // namespace
} // namespace qelmor::app
