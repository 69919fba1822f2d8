// SystemDisplayController against the real plug-ins on the simulated Windows,
// on virtual time: selection, change detection, rotation sync, the portrait
// panel, the catalogues, the colour profile and opening the Windows settings.
#include "app/modules/system_display_settings/system_display_controller.h"

#include "app/frame/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "tests/app/frame/log_capture.h"
#include "tests/app/system_display/simulated_desk.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::ErrorReply;
using engine::MethodCall;
using engine::MethodReply;
using testing::LogCapture;
using testing::scenarioWorld;
using testing::SimulatedDesk;
namespace sim = platform::windows::sim;

// The desk looks up an override by channel and method together, so these must equal the channel
// names it relays, or the override would not be used.
constexpr const char* kPanelBridge = "panel_bridge/display";
constexpr const char* kTuner = "display_tuner";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on behind each hit, so overlapping hits count once: "aa" is found twice in
    // "aaaa". The part must not be empty, as the position would then not advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Notice {
    std::string title;
    std::string message;
    bool isError;
    int durationMs;
};

// Holds one desk and one controller per run. Tests change the simulated Windows or the overrides,
// move virtual time forward, and then compare the controller's state, the log and the collected
// notices.
class Inventory : public ::testing::Test {
protected:
    void start(sim::World world, std::optional<int64_t> storedId = std::nullopt) {
        // The desk comes first because the controller is given references to its channel wrappers,
        // scheduler, launcher and memory.
        desk = std::make_unique<SimulatedDesk>(std::move(world));
        // The stored id and the notice connection have to be in place before onInit(), which
        // starts the first load; set later, that load would miss them.
        desk->memory.stored = storedId;
        controller = std::make_unique<SystemDisplayController>(SystemDisplayServices{
            desk->panelBridge, desk->tuner, desk->displayMode, desk->scheduler, desk->processes,
            desk->listedDisplays, [this] { return chinese; }, &desk->memory});
        QObject::connect(
            controller.get(), &SystemDisplayController::notice,
            [this](const QString& title, const QString& message, bool isError, int duration) {
                notices.push_back({title.toStdString(), message.toStdString(), isError, duration});
            });
        controller->onInit();
    }
    void start(const std::string& scenario, std::optional<int64_t> storedId = std::nullopt) {
        start(scenarioWorld(scenario), storedId);
    }

    // The controller is closed and destroyed before the desk it refers to. Some tests call this
    // themselves to start a second desk, so it has to cope with a controller that is already gone.
    // The notices are kept.
    void TearDown() override {
        if (controller) controller->onClose();
        controller.reset();
        desk.reset();
    }

    // Less than one check period: every settle delay of a load has passed.
    void settle() { desk->scheduler.advanceBy(1000ms); }
    // Virtual time: nothing waits for real, and a timer that falls due exactly at the end of the
    // step still runs.
    void advance(Milliseconds delta) { desk->scheduler.advanceBy(delta); }

    // Every shipped scenario wires the laptop, the companion and the panel to outputs 1, 2 and 3.
    static int64_t id(const std::string& monitor) {
        // Built once for all tests, since an id depends only on the output number. The result is
        // dereferenced unchecked, so the key must exist in this scenario; the office monitor has
        // officeId() for that reason.
        static const sim::World world = scenarioWorld("laptop+companion+portrait");
        return *testing::displayIdIn(world, monitor);
    }
    std::optional<int64_t> selectedId() const {
        const auto& selected = controller->selectedDisplay();
        return selected ? std::optional<int64_t>(selected->displayId) : std::nullopt;
    }
    // The pointer leads into the controller's own list, so fetch it again after anything that can
    // reload the displays. It is null for a display that is not listed.
    const DisplayInfo* listed(int64_t displayId) const {
        for (const DisplayInfo& display : controller->displays())
            if (display.displayId == displayId) return &display;
        return nullptr;
    }
    // Reads what Windows was really set to, not what the controller believes. 99 lies outside the
    // DMDO range 0 to 3, so a missing monitor fails every comparison made here.
    uint32_t orientationOf(const std::string& monitor) const {
        for (const sim::MonitorSpec& spec : desk->windows.snapshot().monitors)
            if (spec.key == monitor) return spec.current.orientation;
        return 99;
    }

    bool chinese = false;
    std::unique_ptr<SimulatedDesk> desk;
    std::unique_ptr<SystemDisplayController> controller;
    std::vector<Notice> notices;
};

// ---- selection

TEST_F(Inventory, WithoutAStoredChoiceTheFirstDisplayIsSelectedAndTheCataloguesLoad) {
    // The capture starts before the controller does, so that the lines of the first load are in
    // it.
    LogCapture log;
    start("laptop+companion");
    // Both states are accepted here, as the load may or may not have finished inside start(). What
    // is ruled out is an empty list with no sign of loading.
    EXPECT_TRUE(controller->isLoading() || !controller->displays().empty());
    settle();
    const std::string lines = log.take();
    EXPECT_FALSE(controller->isLoading());
    ASSERT_EQ(controller->displays().size(), 2u);
    EXPECT_EQ(selectedId(), controller->displays().front().displayId);
    EXPECT_TRUE(contains(lines, "loadDisplayInfo: [DisplayInfo(displayId: ")) << lines;
    EXPECT_TRUE(contains(lines, "使用默认显示器选择: ID " + std::to_string(*selectedId()))) << lines;
    EXPECT_FALSE(controller->resolutions().empty());
    EXPECT_TRUE(controller->currentResolutionIndex());
    EXPECT_FALSE(controller->refreshRates().empty());
    EXPECT_TRUE(controller->currentRefreshRate());
    EXPECT_TRUE(controller->displayConfigHash());
    EXPECT_EQ(controller->rotationMode(), "hidden"); // the laptop is primary
    EXPECT_EQ(desk->memory.writes, 0);               // a default choice is not stored
}

TEST_F(Inventory, StoredChoiceIsRestoredAndAMissingOneFallsBackWithoutForgettingIt) {
    {
        LogCapture log;
        start("laptop+companion", id("GWD4140"));
        settle();
        EXPECT_EQ(selectedId(), id("GWD4140"));
        EXPECT_TRUE(contains(log.take(), "成功恢复缓存的显示器选择: ID " + std::to_string(id("GWD4140"))));
        EXPECT_EQ(controller->rotationMode(), "selector");
    }
    // Ends the first desk by hand so that a fresh controller has to read the memory again.
    TearDown();
    // No listed display has the id 4242. The first one is selected instead, but the stored 4242
    // must survive, so that the missing display can be selected again when it returns.
    start("laptop+companion", 4242);
    settle();
    EXPECT_EQ(selectedId(), controller->displays().front().displayId);
    EXPECT_EQ(desk->memory.stored, 4242);
}

TEST_F(Inventory, SelectingStoresTheChoiceAndReloadsItsCataloguesOnce) {
    start("laptop+companion");
    settle();
    // A baseline, because the first load has already fetched these modes.
    const int modeCalls = desk->callCount("getAvailableResolutions");
    // A copy, since the pointer from listed() leads into a list that the controller may replace.
    DisplayInfo companion = *listed(id("GWD4140"));
    LogCapture log;
    controller->selectDisplay(companion);
    EXPECT_EQ(selectedId(), companion.displayId);
    EXPECT_EQ(desk->memory.stored, companion.displayId);
    EXPECT_TRUE(contains(log.take(), "已缓存显示器选择: ID " + std::to_string(companion.displayId)));
    EXPECT_EQ(desk->callCount("getAvailableResolutions"), modeCalls + 2); // resolutions and refresh rates

    controller->selectDisplay(companion); // already selected: nothing at all
    // Still the one write of the first selection: choosing the selected display again neither
    // stores nor reloads.
    EXPECT_EQ(desk->memory.writes, 1);
    EXPECT_EQ(desk->callCount("getAvailableResolutions"), modeCalls + 2);

    // From here on the memory refuses to write. The failure is expected in the log, and the
    // selection must change all the same.
    desk->memory.failWrites = true;
    LogCapture failed;
    controller->selectDisplay(controller->displays().front());
    EXPECT_TRUE(contains(failed.take(), "缓存显示器ID失败: "));
    EXPECT_EQ(selectedId(), controller->displays().front().displayId); // the choice stands
}

TEST_F(Inventory, EmptyDisplayListLeavesNothingSelectedAndEmptiesTheCatalogues) {
    start("laptop+companion");
    settle();
    ASSERT_FALSE(controller->resolutions().empty());
    desk->windows.mutate([](sim::World& world) {
        for (sim::MonitorSpec& monitor : world.monitors)
            monitor.connected = false;
    });
    // Time stands at 1 s after settle(), so this step reaches 4 s and covers the check at 3 s,
    // which finds the list empty.
    advance(3000ms);
    EXPECT_TRUE(controller->displays().empty());
    EXPECT_FALSE(controller->selectedDisplay());
    EXPECT_TRUE(controller->resolutions().empty());
    EXPECT_FALSE(controller->currentResolutionIndex());
    EXPECT_TRUE(controller->refreshRates().empty());
    EXPECT_FALSE(controller->currentColorProfile());
    EXPECT_TRUE(controller->availableColorSpaces().empty());
    // With no displays the layout must come back empty; there are no bounds to scale into the 600
    // by 300 area.
    EXPECT_TRUE(controller->layoutRects(600, 300).isEmpty());
}

// ---- change detection

TEST_F(Inventory, UnplugIsNoticedWithinOneCheckAndTheSelectionMovesToTheFirstDisplay) {
    start("laptop+companion", std::nullopt);
    settle();
    controller->selectDisplay(*listed(id("GWD4140")));
    desk->memory.stored.reset(); // the display goes; nothing else remembers it
    // Kept to show that the refresh replaces the hash. With the old one still in place, each later
    // check would see the same change again.
    const std::optional<std::string> before = controller->displayConfigHash();
    int updates = 0;
    QObject::connect(controller.get(), &Controller::updated, [&] { ++updates; });
    LogCapture log;
    ASSERT_TRUE(desk->windows.unplugMonitor("GWD4140"));
    // settle() used 1000 ms, so this stops at 2999 ms and the next millisecond brings the check at
    // 3000 ms.
    advance(1999ms); // the first tick is 3 s after start
    EXPECT_EQ(controller->displays().size(), 2u);
    advance(1ms);
    const std::string lines = log.take();
    EXPECT_TRUE(contains(lines, "检测到显示器配置变化，自动刷新界面")) << lines;
    EXPECT_FALSE(contains(lines, "loadDisplayInfo:")); // silent: no loading view, no load lines
    EXPECT_FALSE(controller->isLoading());
    ASSERT_EQ(controller->displays().size(), 1u);
    EXPECT_EQ(selectedId(), controller->displays().front().displayId);
    EXPECT_NE(controller->displayConfigHash(), before);
    EXPECT_GT(updates, 0);

    // Nothing changed since: the next tick only compares.
    const int lists = desk->callCount("getWindowsDisplayInfo");
    LogCapture quiet;
    advance(3000ms);
    EXPECT_FALSE(contains(quiet.take(), "检测到显示器配置变化"));
    EXPECT_EQ(desk->callCount("getWindowsDisplayInfo"), lists + 1);
}

TEST_F(Inventory, ResumingRunsOneCheckAtOnce) {
    start("laptop+companion");
    settle();
    ASSERT_TRUE(desk->windows.unplugMonitor("GWD4140"));
    LogCapture log;
    // Virtual time stands still in this test after settle(), so the periodic check cannot be what
    // notices the unplugged monitor. Going inactive must not look either; the list still has two
    // entries.
    controller->didChangeAppLifecycleState(AppLifecycleState::inactive);
    EXPECT_EQ(controller->displays().size(), 2u);
    controller->didChangeAppLifecycleState(AppLifecycleState::resumed);
    const std::string lines = log.take();
    EXPECT_TRUE(contains(lines, "应用从后台恢复，检查显示器配置是否有变化"));
    EXPECT_TRUE(contains(lines, "检测到显示器配置变化，自动刷新界面"));
    EXPECT_EQ(controller->displays().size(), 1u);
}

TEST_F(Inventory, AFailedLoadShowsTheBarAndTheNextCheckRecovers) {
    // Put together by hand instead of through start(), because the override must be in place
    // before onInit() makes its first request.
    desk = std::make_unique<SimulatedDesk>(scenarioWorld("laptop+companion"));
    desk->override(kPanelBridge, "getWindowsDisplayInfo", [](const MethodCall&) -> MethodReply {
        return ErrorReply{"boom", "list unavailable", {}};
    });
    controller = std::make_unique<SystemDisplayController>(
        SystemDisplayServices{desk->panelBridge, desk->tuner, desk->displayMode, desk->scheduler,
                              desk->processes, desk->listedDisplays, [] { return false; }, &desk->memory});
    QObject::connect(controller.get(), &SystemDisplayController::notice,
                     [this](const QString& title, const QString& message, bool isError, int duration) {
                         notices.push_back({title.toStdString(), message.toStdString(), isError, duration});
                     });
    LogCapture log;
    controller->onInit();
    settle();
    const std::string lines = log.take();
    EXPECT_TRUE(contains(lines, "加载显示器信息失败: boom: list unavailable")) << lines;
    EXPECT_FALSE(controller->isLoading());
    // Just one bar for the first load. The failing checks further down must not add to it, which
    // the last line of the test confirms.
    ASSERT_EQ(notices.size(), 1u);
    // The bar names the failure in the UI language; the code is in the log only.
    EXPECT_EQ(notices[0].title, "notice_load_failed");
    EXPECT_EQ(notices[0].message, "notice_display_info_failed");
    EXPECT_TRUE(notices[0].isError);
    EXPECT_TRUE(controller->displays().empty());

    // While the list cannot be read, every check counts as a change.
    LogCapture failingChecks;
    // Two periods in a row, so that a failed check is shown not to stop the ones after it.
    advance(3000ms);
    advance(3000ms);
    const std::string checks = failingChecks.take();
    EXPECT_TRUE(contains(checks, "获取显示器配置哈希值失败: "));
    EXPECT_TRUE(contains(checks, "静默刷新显示器信息失败: "));

    // The real native side answers again, and the next check must fill the list, the selection and
    // the catalogues without any action by the user.
    desk->clearOverrides();
    advance(3000ms);
    EXPECT_EQ(controller->displays().size(), 2u);
    EXPECT_TRUE(controller->selectedDisplay());
    EXPECT_FALSE(controller->resolutions().empty());
    EXPECT_EQ(notices.size(), 1u); // silent refreshes show nothing
}

// ---- rotation sync

// The two-secondaries desk: an office monitor, whose 0xAA is its MCCS
// orientation, on output 2, and the companion on output 3.
int64_t officeId() {
    static const sim::World world = scenarioWorld("two-secondaries");
    // Taken from the scenario's own world, because the one behind id() need not contain this
    // monitor.
    return *testing::displayIdIn(world, "office");
}

// The companion's 0xAA is its top-screen rotation setting (auto 0, 180° 1 or
// 180, off 2): no value of it turns Windows, and a rotation the user chose stays.
TEST_F(Inventory, CompanionsTopScreenSettingNeverTurnsWindows) {
    start("laptop+companion");
    settle();
    // The order makes each write a real change of value, ending at 0. A setting of 2 read as an
    // orientation would turn Windows, which is what must not happen.
    for (const uint32_t setting : {2u, 1u, 180u, 0u}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(desk->windows.setVcpValue("GWD4140", 0xAA, setting));
        // Longer than the 3 s check period plus the 300 ms settle time, so a wrongly started
        // rotation would be finished by the comparison.
        advance(3300ms);
        EXPECT_EQ(orientationOf("GWD4140"), 0u);
    }
    // The setting is put to 2 again, so it disagrees with the rotation requested next.
    ASSERT_TRUE(desk->windows.setVcpValue("GWD4140", 0xAA, 2));
    auto rotated = testing::watch(controller->setDisplayRotation(id("GWD4140"), 180));
    // Seven seconds hold at least two checks, each a chance to turn the display back.
    advance(7000ms);
    EXPECT_TRUE(rotated->done);
    EXPECT_EQ(orientationOf("GWD4140"), 2u); // DMDO_180, as chosen
    // The companion must not even be asked: a read whose result is dropped would still cost a slow
    // DDC/CI call.
    EXPECT_EQ(desk->callCount("getDdcCiRotation"), 0);
}

TEST_F(Inventory, MonitorTurnedThroughItsOsdTurnsWindowsWithinOneCheck) {
    start("two-secondaries");
    settle();
    // Makes sure that the office monitor is not selected beforehand, so its selection further down
    // comes from the sync.
    ASSERT_EQ(selectedId(), id("laptop"));
    ASSERT_TRUE(desk->windows.rotateThroughOsd("office", 90));
    // A decoy: this value changes at the same time, and the sync must pick the office monitor and
    // leave the companion at 0.
    ASSERT_TRUE(desk->windows.setVcpValue("GWD4140", 0xAA, 2)); // the companion's top screen "off"
    LogCapture log;
    advance(3000ms); // the check's sync, then 300 ms settle, then the silent refresh
    advance(300ms);
    const std::string lines = log.take();
    // The line names both sides of the comparison: Windows still reports 0 while the monitor
    // reports 90, and the monitor wins.
    EXPECT_TRUE(contains(lines, "Windows DDC/CI检测到扩展显示器旋转变化: displayId=" +
                                    std::to_string(officeId()) + ", system=0, ddcCi=90"))
        << lines;
    EXPECT_TRUE(contains(lines, "Windows DDC/CI旋转同步成功: displayId=" + std::to_string(officeId()) +
                                    ", rotation=90"));
    EXPECT_EQ(orientationOf("office"), 1u); // DMDO_90
    EXPECT_EQ(orientationOf("GWD4140"), 0u);
    ASSERT_NE(listed(officeId()), nullptr);
    EXPECT_EQ(listed(officeId())->rotation, 90);
    // The 1920 × 1080 mode turned by 90° has its sides swapped, so the height is now 1920. This
    // also proves that the list was read again after the turn.
    EXPECT_EQ(listed(officeId())->height, 1920);
    // No stored choice: the synced monitor stays selected through the silent refresh.
    EXPECT_EQ(selectedId(), officeId());
    EXPECT_EQ(controller->currentRotation(), 90);
    // Its rotated size is not among its landscape modes: it leads the list.
    ASSERT_TRUE(controller->currentResolutionIndex());
    EXPECT_EQ(*controller->currentResolutionIndex(), 0);
    EXPECT_EQ(controller->resolutions().front().name, "1080 × 1920");

    // In step: the next check costs one DDC/CI read and changes nothing.
    LogCapture quiet;
    // Time stands at 4.3 s, so the 3 s that follow contain the check at 6 s and no other. One
    // further read is therefore the whole cost of a check that finds both sides equal.
    const int reads = desk->callCount("getDdcCiRotation");
    advance(3000ms);
    EXPECT_FALSE(contains(quiet.take(), "旋转变化"));
    EXPECT_EQ(desk->callCount("getDdcCiRotation"), reads + 1);
}

TEST_F(Inventory, StoredChoiceWinsAgainAfterASync) {
    // The same sync as in the test before, but with a stored choice. There the turned monitor
    // ended up selected; here the refresh after the sync must return to the laptop.
    start("two-secondaries", id("laptop"));
    settle();
    ASSERT_TRUE(desk->windows.rotateThroughOsd("office", 180));
    advance(3300ms);
    EXPECT_EQ(orientationOf("office"), 2u); // DMDO_180
    EXPECT_EQ(selectedId(), id("laptop"));
}

TEST_F(Inventory, SyncReportsNothingForADisplayWindowsNoLongerListsAndRunsOnceAtATime) {
    start("two-secondaries");
    settle();
    // Answers with id 77, which is not in the Windows list, so the sync has a rotation but no
    // display to apply it to.
    desk->override(kPanelBridge, "getDdcCiRotation", [](const MethodCall&) -> MethodReply {
        return EncodableValue(EncodableMap{{EncodableValue("displayId"), EncodableValue(int64_t{77})},
                                           {EncodableValue("rotation"), EncodableValue(int32_t{90})}});
    });
    LogCapture log;
    // Called directly and without moving time, so no periodic check can mix in. It must finish at
    // once, as the settle delay belongs to a successful turn.
    auto missing = testing::watch(controller->_syncWindowsDisplayRotationFromDdcCi());
    EXPECT_FALSE(missing->result());
    EXPECT_TRUE(contains(log.take(), "Windows DDC/CI旋转同步未找到目标显示器: "));

    // The rotation is there but the displayId is missing. The sync must give up and not guess the
    // display.
    desk->override(kPanelBridge, "getDdcCiRotation", [](const MethodCall&) -> MethodReply {
        return EncodableValue(EncodableMap{{EncodableValue("rotation"), EncodableValue(int32_t{90})}});
    });
    LogCapture incomplete;
    EXPECT_FALSE(testing::watch(controller->_syncWindowsDisplayRotationFromDdcCi())->result());
    EXPECT_TRUE(contains(incomplete.take(), "Windows DDC/CI旋转信息不完整: "));
    // Neither of the two bad answers may have reached Windows.
    EXPECT_EQ(orientationOf("office"), 0u);

    desk->clearOverrides();
    ASSERT_TRUE(desk->windows.rotateThroughOsd("office", 270));
    // Windows has been asked to turn, and the task now waits out the 300 ms settle time. That
    // leaves a gap in which a second call can be tried.
    auto first = testing::watch(controller->_syncWindowsDisplayRotationFromDdcCi());
    EXPECT_FALSE(first->done); // waiting for Windows to settle
    EXPECT_TRUE(controller->isSyncingDdcCiRotation());
    // Counted after the first sync has done its read, so the equal count below shows that the
    // second call returned before asking the monitor.
    const int reads = desk->callCount("getDdcCiRotation");
    auto second = testing::watch(controller->_syncWindowsDisplayRotationFromDdcCi());
    ASSERT_TRUE(second->done);
    EXPECT_FALSE(second->result());
    EXPECT_EQ(desk->callCount("getDdcCiRotation"), reads);
    // The wait ends: the first call reports a change, and the busy flag is cleared so that later
    // checks can sync again.
    advance(300ms);
    EXPECT_TRUE(first->result());
    EXPECT_FALSE(controller->isSyncingDdcCiRotation());
}

TEST_F(Inventory, WithNoMonitorReportingItsOrientationTheSyncReadsNothing) {
    for (const char* scenario : {"laptop-only", "laptop+companion", "laptop+companion+portrait"}) {
        SCOPED_TRACE(scenario);
        // A new capture for each scenario, opened before the start so that the sync attempts of
        // the first load are covered too.
        LogCapture log;
        start(scenario);
        settle();
        // From 1 s to 10 s, which takes in the checks at 3, 6 and 9 s.
        advance(9000ms); // three checks
        const std::string lines = log.take();
        EXPECT_EQ(desk->callCount("getDdcCiRotation"), 0);
        EXPECT_FALSE(contains(lines, "旋转同步失败")) << lines;
        EXPECT_FALSE(contains(lines, "检测到显示器配置变化"));
        // Each scenario needs its own desk; the next start() would otherwise replace the desk
        // while the old controller still refers to it.
        TearDown();
    }
}

TEST_F(Inventory, ASyncProblemIsLoggedAgainOnlyAfterTheStateChanged) {
    LogCapture log;
    start("two-secondaries"); // the office monitor has no 0xAA until its OSD is used
    settle();
    // Several checks meet the same failing read here, and none of them may log it again.
    advance(9000ms);
    // With the monitor gone the problem is over, and these 6 s of checks let the controller notice
    // that. Plugged back in, the monitor fails anew, which is worth one more line.
    ASSERT_TRUE(desk->windows.unplugMonitor("office"));
    advance(6000ms);
    ASSERT_TRUE(desk->windows.plugMonitor("office"));
    advance(9000ms);
    const std::string lines = log.take();
    // One line each time the problem began: at start, and once plugged back.
    EXPECT_EQ(occurrences(lines, "Windows DDC/CI旋转同步失败: ddc_ci_read_failed"), 2u) << lines;
}

// ---- the portrait panel

TEST_F(Inventory, PortraitPanelListedAtZeroIsTurnedTo90AndReRead) {
    // Opened before the start, because the panel is turned during the first load.
    LogCapture log;
    start("laptop+companion+portrait");
    settle();
    const std::string lines = log.take();
    const int64_t panel = id("XXX0003");
    EXPECT_TRUE(
        contains(lines, "检测到目标副屏 displayId=" + std::to_string(panel) + ", 当前 0°，强制旋转到 90°"))
        << lines;
    EXPECT_TRUE(contains(lines, "强制旋转副屏 " + std::to_string(panel) + " 到 90° 成功"));
    // The log shows what the controller believes; this shows that Windows itself was turned, to
    // DMDO_90.
    EXPECT_EQ(orientationOf("XXX0003"), 1u);
    ASSERT_NE(listed(panel), nullptr);
    // The listed entry must carry the new rotation, so the list has to be read again after the
    // turn; the first reading still said 0.
    EXPECT_EQ(listed(panel)->rotation, 90);
    EXPECT_EQ(controller->displayVendorIds().back(), kPortraitPanelVendorId);

    controller->selectDisplay(*listed(panel));
    EXPECT_EQ(controller->rotationMode(), "readOnly");
    controller->chooseRotation(0); // read-only: never sent
    // Calls cross the hubs synchronously, so a request that had been sent would already show here,
    // without moving time.
    EXPECT_EQ(orientationOf("XXX0003"), 1u);
}

TEST_F(Inventory, InMirrorModeTheRunnerTurnsThePanelInsideTheCloneGroup) {
    LogCapture log;
    start("mirror-with-portrait");
    settle();
    const std::string lines = log.take();
    EXPECT_TRUE(contains(lines, "复制模式下旋转指定副屏到 90° 成功")) << lines;
    const sim::World world = desk->windows.snapshot();
    // In a clone group the turn is recorded in cloneRotation, not in the monitor's own
    // orientation, so orientationOf() would not show it.
    const auto panel = std::find_if(world.monitors.begin(), world.monitors.end(),
                                    [](const sim::MonitorSpec& monitor) { return monitor.key == "XXX0003"; });
    ASSERT_NE(panel, world.monitors.end());
    // This enumeration starts at 1 for no rotation, so 90° is 2 here, while the same angle is 1 in
    // the DMDO values used by the other tests.
    EXPECT_EQ(panel->cloneRotation, 2u); // DISPLAYCONFIG_ROTATION_ROTATE90
}

TEST_F(Inventory, InMirrorModeWithoutThePanelTheRunnersErrorIsLogged) {
    start("laptop+companion");
    settle();
    LogCapture log;
    // The desk changes to mirroring while it runs, and the following check must take the mirror
    // path although no portrait panel is attached.
    ASSERT_TRUE(desk->windows.setTopology(platform::windows::kDisplayConfigTopologyClone));
    advance(3000ms);
    const std::string lines = log.take();
    // The runner's code and message must both reach the log, so that a failed turn can be told
    // apart from other errors.
    EXPECT_TRUE(contains(lines, "强制旋转副屏失败: rotation_failed: Requested monitor was not found"))
        << lines;
    EXPECT_EQ(controller->displays().size(), 1u); // one mirror group
}

// ---- catalogue changes

TEST_F(Inventory, ResolutionChangeReloadsAfterHalfASecondAndARefusedOneKeepsTheIndex) {
    // The companion is stored as the choice, so it is the display whose catalogue is tested.
    start("laptop+companion", id("GWD4140"));
    settle();
    const std::vector<ResolutionEntry> before = controller->resolutions();
    ASSERT_GE(before.size(), 2u);
    const int current = *controller->currentResolutionIndex();
    // Any index but the current one, as the test depends on a real change: 1 when the current one
    // is 0, otherwise 0.
    const int other = current == 0 ? 1 : 0;
    controller->chooseResolution(other);
    EXPECT_TRUE(controller->isApplyingChange());
    // One millisecond short of the half second that Windows gets to settle. The reload must not
    // have started, though the change is already marked as being applied.
    advance(499ms);
    EXPECT_FALSE(controller->isLoading());
    advance(1ms);
    settle();
    EXPECT_FALSE(controller->isApplyingChange());
    EXPECT_EQ(listed(id("GWD4140"))->width, static_cast<double>(before[other].width));
    // The index is looked up in the reloaded list, so this checks that list and index still belong
    // together.
    EXPECT_EQ(controller->resolutions()[*controller->currentResolutionIndex()].width, before[other].width);

    // Windows refuses the next one: the code is logged, the user told in the
    // UI language what failed and what to do, and the shown index stays.
    desk->windows.addFailure({.operation = "ChangeDisplaySettingsExW", .returnCode = -2});
    const std::optional<int> shown = controller->currentResolutionIndex();
    for (const char* locale : {"en", "zh"}) {
        SCOPED_TRACE(locale);
        // The locale belongs to the whole process, so it is put back to English after the loop for
        // the tests that follow.
        AppLocale::instance().setUiLocale(LocaleId{locale, "", ""});
        // Emptied for each locale so that the count of one below holds for this round alone.
        notices.clear();
        LogCapture log;
        controller->chooseResolution(*shown == 0 ? 1 : 0);
        settle();
        EXPECT_TRUE(
            contains(log.take(),
                     "设置显示器分辨率失败: resolution_failed: ChangeDisplaySettingsEx failed with code -2"));
        // A refused change must leave the shown index where it was, otherwise the selector would
        // show a size that Windows does not run.
        EXPECT_EQ(controller->currentResolutionIndex(), shown);
        ASSERT_EQ(notices.size(), 1u);
        // Catalogue keys: the bar shows them in the UI language.
        EXPECT_EQ(notices[0].title, "resolution_refused_title");
        EXPECT_EQ(notices[0].message, "resolution_refused_message");
        EXPECT_TRUE(notices[0].isError);
        EXPECT_FALSE(contains(notices[0].message, "-2"));
    }
    AppLocale::instance().setUiLocale(LocaleId{"en", "", ""});
}

// A new size that lacks the running rate is asked for at the nearest one it
// has, so Windows takes it: 75 Hz to 1680 × 1050 (60 only), the model's
// native "1920 × 1200 (Default)" from 144 Hz (60 only), 50 Hz to 1280 × 720
// (60: the lowest above).
TEST_F(Inventory, AResolutionChangeTakesARefreshRateTheNewSizeHas) {
    // extraModes are added to the monitor's own modes, and running is the mode it starts in. The
    // rate of running must be missing at the target size, or the case would prove nothing.
    struct Case {
        const char* scenario;
        const char* monitor;
        std::vector<sim::ModeSpec> extraModes;
        sim::ModeSpec running;
        int64_t width;
        int64_t height;
        const char* name;
    };
    const Case cases[] = {
        {"two-secondaries", "office", {}, {1920, 1080, 75, 32}, 1680, 1050, "1680 × 1050"},
        {"laptop+companion",
         "GWD4140",
         {{1920, 1200, 60, 32}, {1920, 1080, 144, 32}},
         {1920, 1080, 144, 32},
         1920,
         1200,
         "1920 × 1200 (Default)"},
        {"laptop+companion", "GWD4140", {}, {1920, 1080, 50, 32}, 1280, 720, "1280 × 720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::World world = scenarioWorld(c.scenario);
        int64_t displayId = 0;
        for (sim::MonitorSpec& monitor : world.monitors) {
            // The world is edited before the desk is built from it, so Windows starts in the
            // wanted mode and the first load already sees the added modes.
            if (monitor.key != c.monitor) continue;
            monitor.modes.insert(monitor.modes.end(), c.extraModes.begin(), c.extraModes.end());
            monitor.current.width = c.running.width;
            monitor.current.height = c.running.height;
            monitor.current.frequency = c.running.frequency;
        }
        // Computed before the world is moved into start(), after which it must not be read.
        displayId = *testing::displayIdIn(world, c.monitor);
        start(std::move(world), displayId);
        settle();
        ASSERT_EQ(selectedId(), displayId);
        const auto& entries = controller->resolutions();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const ResolutionEntry& e) {
            return e.width == c.width && e.height == c.height;
        });
        ASSERT_NE(entry, entries.end());
        EXPECT_EQ(entry->name, c.name);
        // The iterator leads into the controller's own list, which the reload may replace. It is
        // turned into an index here and not used afterwards.
        controller->chooseResolution(static_cast<int>(entry - entries.begin()));
        settle();
        // The streamed text is evaluated only if the check fails, which means a notice exists, so
        // index 0 is valid there.
        EXPECT_TRUE(notices.empty()) << notices[0].message;
        for (const sim::MonitorSpec& monitor : desk->windows.snapshot().monitors) {
            if (monitor.key != c.monitor) continue;
            EXPECT_EQ(monitor.current.width, c.width);
            EXPECT_EQ(monitor.current.height, c.height);
            // Each case ends at 60 Hz from a different start: 75, 144 and 50. Keeping the running
            // rate would ask for a mode that the monitor does not have.
            EXPECT_EQ(monitor.current.frequency, 60u);
        }
        // The controller has to follow what Windows took, not the rate that was running before the
        // change.
        EXPECT_EQ(*controller->currentRefreshRate(), 60);
        TearDown();
    }
}

TEST_F(Inventory, RefusedRefreshRateChangeShowsItsBar) {
    sim::World world = scenarioWorld("laptop+companion");
    // Gives the laptop a second rate at 1920 × 1200, so there is something to change to. The entry
    // is taken by position, so the laptop must stay first in the scenario.
    world.monitors[0].modes.push_back({1920, 1200, 144, 32});
    start(std::move(world), id("laptop"));
    settle();
    ASSERT_EQ(controller->refreshRates(), (std::vector<double>{60, 144})); // 48 Hz is not offered
    // Makes Windows refuse the mode change, so that the request fails in the real plug-in and not
    // in an override.
    desk->windows.addFailure({.operation = "ChangeDisplaySettingsExW", .returnCode = -2});
    LogCapture log;
    controller->chooseRefreshRate(144);
    settle();
    EXPECT_TRUE(contains(
        log.take(), "设置显示器刷新率失败: resolution_failed: ChangeDisplaySettingsEx failed with code -2"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "notice_setting_failed");
    EXPECT_EQ(notices[0].message, "notice_refresh_rate_failed");
    // The shown rate stays at the one that is really running.
    EXPECT_EQ(*controller->currentRefreshRate(), 60);

    // The same choice once more, now without the failure. It must go through, which also shows
    // that the refusal left no busy state behind.
    desk->windows.clearFailures();
    controller->chooseRefreshRate(144);
    advance(500ms);
    settle();
    EXPECT_EQ(*controller->currentRefreshRate(), 144);
    // Still the one notice of the refusal, as a successful change shows no bar.
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(Inventory, UserRotationOfASecondaryDisplayReloadsAfterHalfASecond) {
    // Not the companion: its own orientation setting decides its Windows rotation.
    const sim::World world = scenarioWorld("two-secondaries");
    const int64_t office = *testing::displayIdIn(world, "office");
    start(world, office);
    settle();
    ASSERT_EQ(controller->rotationMode(), "selector");
    LogCapture log;
    controller->chooseRotation(180);
    // The new angle is shown at once, before the reload confirms it, so the selector does not jump
    // back in the meantime.
    EXPECT_EQ(controller->currentRotation(), 180);
    // Time goes from 1000 ms to 1499 ms and then 1500 ms, well before the check at 3000 ms. Any
    // further listing can therefore only come from the reload.
    const int lists = desk->callCount("getWindowsDisplayInfo");
    advance(499ms);
    EXPECT_EQ(desk->callCount("getWindowsDisplayInfo"), lists);
    advance(1ms); // the full reload
    EXPECT_GT(desk->callCount("getWindowsDisplayInfo"), lists);
    settle();
    EXPECT_EQ(orientationOf("office"), 2u); // DMDO_180
    // Read from the reloaded list, so the angle shown early is now backed by what Windows reports.
    EXPECT_EQ(listed(office)->rotation, 180);
    EXPECT_EQ(controller->currentRotation(), 180);
    const std::string lines = log.take();
    EXPECT_TRUE(contains(lines, "开始设置显示器 " + std::to_string(office) + " 旋转到 180°"));
    EXPECT_TRUE(contains(lines, "Windows显示器 " + std::to_string(office) + " 旋转到 180° 成功"));
}

// ---- colour profile

TEST_F(Inventory, ColourProfileSelectorCases) {
    start("laptop+companion", id("GWD4140"));
    settle();
    // A value that is not given leaves its key out of the map, which is how the cases below
    // express a profile without a description or a name.
    auto profile = [](std::optional<std::string> description, std::optional<std::string> name) {
        EncodableMap map;
        if (description) map[EncodableValue("description")] = EncodableValue(*description);
        if (name) map[EncodableValue("name")] = EncodableValue(*name);
        return map;
    };
    auto space = [](const std::string& description, bool supported) {
        return EncodableValue(EncodableMap{{EncodableValue("description"), EncodableValue(description)},
                                           {EncodableValue("isSupported"), EncodableValue(supported)}});
    };
    // currentName is the name read from the profile, offered is the list in the selector, and
    // shown is the entry the selector displays; the last two can differ from the first.
    struct Case {
        const char* what;
        std::optional<EncodableMap> profile; // nullopt: color_profile_failed
        EncodableList spaces;
        std::string currentName;
        std::vector<std::string> offered;
        std::string shown;
        bool fetchFailed;
    };
    // The description wins over the name, the name is used without one, and "sRGB" stands in for
    // both. In the third case "sRGB" is not among the offered {"Wide P3"}, so the selector shows
    // "Wide P3". In the fourth the only space is unsupported and dropped, so nothing is offered
    // and the current name "wide" is shown.
    const Case cases[] = {
        {"system sRGB",
         profile("sRGB IEC61966-2.1", "sRGB Color Space Profile"),
         {space("sRGB IEC61966-2.1", true)},
         "sRGB IEC61966-2.1",
         {"sRGB IEC61966-2.1"},
         "sRGB IEC61966-2.1",
         false},
        {"no profile", std::nullopt, {}, "sRGB", {}, "sRGB", true},
        {"neither description nor name",
         profile(std::nullopt, std::nullopt),
         {space("Wide P3", true)},
         "sRGB",
         {"Wide P3"},
         "Wide P3",
         false},
        {"name only, unsupported item",
         profile(std::nullopt, "wide"),
         {space("wide", false)},
         "wide",
         {},
         "wide",
         false},
    };
    for (const Case& c : cases) {
        // Each round replaces the overrides of the round before, so the one controller goes
        // through all cases and must not keep anything from an earlier one.
        desk->override(kTuner, "getDisplayColorProfile", [&](const MethodCall&) -> MethodReply {
            if (!c.profile) return ErrorReply{"color_profile_failed", "Unable to get ICM profile path", {}};
            return EncodableValue(*c.profile);
        });
        desk->override(kTuner, "getAvailableColorSpaces",
                       [&](const MethodCall&) -> MethodReply { return EncodableValue(c.spaces); });
        testing::watch(controller->refreshColorProfileInfo())->result();
        EXPECT_EQ(controller->currentColorProfileName(), c.currentName) << c.what;
        EXPECT_EQ(controller->offeredColorSpaces(), c.offered) << c.what;
        EXPECT_EQ(controller->shownColorSpace(), c.shown) << c.what;
        // A profile without any text is still a successful fetch; only the error reply sets this
        // flag.
        EXPECT_EQ(controller->colorProfileFetchFailed(), c.fetchFailed) << c.what;
        EXPECT_FALSE(controller->isLoadingColorProfileSelector()) << c.what;
    }

    // Choosing the current name sends nothing; another is sent and refused.
    desk->clearOverrides();
    // Loads the real plug-in's profile again, as the controller still holds the answer of the last
    // case.
    testing::watch(controller->refreshColorProfileInfo())->result();
    const std::string current = controller->currentColorProfileName();
    controller->chooseColorSpace(QString::fromStdString(current));
    // Compared with 0 because nothing before this point may have sent the call either.
    EXPECT_EQ(desk->callCount("setDisplayColorSpace"), 0);
    controller->chooseColorSpace(QStringLiteral("Adobe RGB"));
    EXPECT_EQ(desk->callCount("setDisplayColorSpace"), 1);
    settle();
    // The refused choice must not stay visible as the current profile.
    EXPECT_EQ(controller->currentColorProfileName(), current);
}

TEST_F(Inventory, ProfileOfTheRealPluginIsOfferedAsTheOneColourSpace) {
    start("laptop+companion", id("GWD4140"));
    settle();
    ASSERT_TRUE(controller->currentColorProfile());
    // With no override in place, this shows that the plug-in's answer itself passes the filter for
    // supported spaces.
    ASSERT_EQ(controller->offeredColorSpaces().size(), 1u);
    EXPECT_EQ(controller->shownColorSpace(), controller->currentColorProfileName());
}

// ---- what re-renders

// Each selector has its own change signal: reloading one, or a notice,
// never tells the display list (and the pages that draw it) to re-render.
TEST_F(Inventory, ASelectorOrNoticeChangeSignalsOnlyItsOwnPart) {
    start("laptop+companion", id("GWD4140"));
    settle();
    // Maps the short name of a signal to how often it fired; a signal that did not fire has no
    // entry.
    std::map<std::string, int> signalled;
    // Makes one counting slot per signal. The name is copied into the slot because the argument is
    // gone once count() returns.
    const auto count = [&](const char* name) { return [&signalled, name] { ++signalled[name]; }; };
    QObject::connect(controller.get(), &Controller::updated, count("list"));
    QObject::connect(controller.get(), &SystemDisplayController::colorProfileChanged, count("profile"));
    QObject::connect(controller.get(), &SystemDisplayController::resolutionsChanged, count("resolutions"));
    QObject::connect(controller.get(), &SystemDisplayController::refreshRatesChanged, count("rates"));
    QObject::connect(controller.get(), &SystemDisplayController::currentNoticeChanged, count("notice"));
    struct Step {
        const char* what;
        std::function<void()> run;
        std::string signalled;
    };
    // Each step names the one signal it may fire. The steps build on the same controller, so the
    // earlier ones must not leave late signals behind.
    const std::vector<Step> steps = {
        {"colour profile", [&] { testing::watch(controller->refreshColorProfileInfo())->result(); },
         "profile"},
        {"resolutions", [&] { testing::watch(controller->refreshResolutions())->result(); }, "resolutions"},
        {"refresh rates", [&] { testing::watch(controller->refreshRefreshRates())->result(); }, "rates"},
        {"notice", [&] { controller->openSettings(); }, "notice"},
    };
    for (const Step& step : steps) {
        signalled.clear();
        step.run();
        // Late signals are caught as well. Together these waits run from 1 s to 5 s and so pass
        // the check at 3 s, which finds nothing changed and must stay silent too.
        settle();
        std::string fired;
        // Joins the names of all signals that fired, in alphabetical order, so an unwanted one
        // appears by name in the failure text. How often a signal fired is not compared.
        for (const auto& [name, times] : signalled)
            fired += (fired.empty() ? "" : " ") + name;
        EXPECT_EQ(fired, step.signalled) << step.what;
    }
}

// ---- the Windows display settings

TEST_F(Inventory, OpeningTheSettingsFallsBackToCmdAndReportsBothOutcomes) {
    start("laptop+companion");
    settle();
    // The launcher runs programs inline, so both attempts and the notice are complete when this
    // call returns.
    controller->openSettings();
    // The second program is tried because the first one exits with 1; starting successfully is not
    // enough to count as opened.
    ASSERT_EQ(desk->processes.calls.size(), 2u); // explorer.exe exits 1, as the real one does
    EXPECT_EQ(desk->processes.calls[0].program, u"explorer.exe");
    EXPECT_EQ(desk->processes.calls[0].arguments, std::vector<std::u16string>{u"ms-settings:display"});
    EXPECT_EQ(desk->processes.calls[1].program, u"cmd");
    EXPECT_EQ(desk->processes.calls[1].arguments,
              (std::vector<std::u16string>{u"/c", u"start", u"", u"ms-settings:display"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "notice_system_settings");
    EXPECT_EQ(notices[0].message, "notice_opening_display_settings");
    EXPECT_FALSE(notices[0].isError);
    EXPECT_EQ(notices[0].durationMs, 2000);

    // Now cmd exits with 1 as well, so both ways fail and the error bar must appear.
    desk->windows.registerProgram(u"cmd", [](sim::SimulatedWindows&, const std::vector<std::u16string>&) {
        platform::windows::ProcessResult result;
        result.exitCode = 1;
        return result;
    });
    LogCapture log;
    controller->openSettings();
    EXPECT_TRUE(contains(log.take(), "打开系统设置失败: Failed to open Windows display settings"));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "notice_open_failed");
    EXPECT_EQ(notices[1].message, "notice_open_settings_failed");
    EXPECT_TRUE(notices[1].isError);
    EXPECT_EQ(notices[1].durationMs, 5000);

    // A second request while the first is still running is dropped.
    desk->processes.hold = true;
    controller->openSettings();
    EXPECT_TRUE(controller->isOpeningSettings());
    controller->openSettings();
    // Two calls from each of the finished requests make four, and the fifth is the explorer.exe
    // now held. The dropped request adds none.
    EXPECT_EQ(desk->processes.calls.size(), 5u);
    // Two releases are needed. The first lets explorer.exe exit with 1, whereupon the controller
    // starts cmd, which is held in turn; the second lets cmd finish, and only then is the request
    // over.
    desk->processes.release();
    desk->processes.release();
    EXPECT_FALSE(controller->isOpeningSettings());
}

} // namespace
} // namespace qelmor::app
