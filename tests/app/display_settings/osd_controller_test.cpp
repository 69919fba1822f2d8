/*
 * Drives the display settings controller against simulated monitors on virtual time and checks
 * what it shows, sends, stores and logs. A change shows at once and enters a write queue, which
 * drains in rounds 120 ms apart and keeps the newest value of each setting; a reading is scaled to
 * the setting's range before it is shown. Coroutine calls are held through watch(), and the tests
 * move the clock with run() or advance(), so a timed result must not be read before enough time
 * has passed. Later fixtures change the world: mirrored, with several monitors, or without one
 * that answers.
 */
#include "app/core/sp.h"
#include "app/l10n/app_localizations.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "app/modules/home/home_controller.h"
#include "osd_fixture.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/app/frame/log_capture.h"
#include "tests/support/display_settings_controller_test_api.h"
#include "tests/support/home_pages.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::VcpWrite;
using testing::watch;
using Osd = DisplaySettingsController;

// The OSD command whose VCP code that is.
int vcpCodeCommand(uint8_t code) {
    // The shared mapping goes from command to code, so the way back is a search over commands 1 to
    // 16: 0x10 gives 1 and 0x8D gives 15. A code that no command uses gives 0.
    for (int command = 1; command <= 16; ++command)
        if (contracts::osd_settings::VcpCodeForOsdCommand(
                static_cast<contracts::osd_settings::OsdCommand>(command)) == code)
            return command;
    return 0;
}

// ---- what the app adds to the shared mappings ------------------------------------------------------

TEST(OsdMappings, CodesAreLoggedInHex) {
    // One-digit values are padded and letters are lower case. The log texts compared further down
    // rely on this form.
    EXPECT_EQ(osd::hex2(4), "0x04");
    EXPECT_EQ(osd::hex2(0x8D), "0x8d");
}

// The settings table against what the app has: its preference keys, its
// catalogue's texts (English and Chinese), the simulated companion's codes.
TEST(OsdSettingsTable, EveryRowNamesKeysAndCodesThatExist) {
    namespace settings = contracts::osd_settings;
    // In the order of the table's rows, since the two lists are compared index by index. A new row
    // with a cache key needs its key here at the same place.
    const std::vector<const char*> cacheKeys{
        sp_keys::kDisplayBrightness,      sp_keys::kDisplayContrast,  sp_keys::kDisplaySharpness,
        sp_keys::kDisplayBlueLightFilter, sp_keys::kDisplayColorMode, sp_keys::kDisplayRedLevel,
        sp_keys::kDisplayGreenLevel,      sp_keys::kDisplayBlueLevel, sp_keys::kDisplaySceneMode,
        sp_keys::kDisplayAspectRatio,     sp_keys::kDisplayHdrMode,   sp_keys::kDisplayGravitySensor,
        sp_keys::kDisplayDcrMode,         sp_keys::kDisplayVolume,    sp_keys::kDisplayIsMuted,
        sp_keys::kDisplayLanguageCode};
    std::vector<const char*> tableKeys;
    const platform::windows::sim::MonitorSpec companion = platform::windows::sim::CompanionMonitor();
    for (const settings::OsdSetting& row : settings::kOsdSettings) {
        // Compared below as a C string, so a row's key has to end in a null character, as a string
        // literal does.
        if (!row.cacheKey.empty()) tableKeys.push_back(row.cacheKey.data());
        for (const char* code : {"en", "zh"}) {
            if (!row.catalogueKey.empty()) {
                EXPECT_TRUE(AppLocalizations::forCode(code)->contains(std::string(row.catalogueKey)))
                    << row.name << " " << code;
            }
        }
        // Rows without a code are settings that cannot be sent over DDC/CI, so the companion has
        // nothing to hold for them.
        if (row.vcpCode) {
            EXPECT_TRUE(companion.physicalMonitors.at(0).vcp.contains(*row.vcpCode)) << row.name;
        }
    }
    // Stops here when the lengths differ, as the loop below indexes both lists by the same count.
    ASSERT_EQ(tableKeys.size(), cacheKeys.size());
    for (size_t i = 0; i < cacheKeys.size(); ++i)
        EXPECT_STREQ(tableKeys[i], cacheKeys[i]);
}

TEST(OsdMappings, LevelsAreStoredAsTheirShortestText) {
    EXPECT_EQ(osd::doubleText(50.0), "50.0");
    EXPECT_EQ(osd::doubleText(62.5), "62.5");
    // A third has no exact short decimal, so this checks that the text carries enough digits to
    // give back the very same double.
    const double third = 100.0 / 3.0;
    EXPECT_EQ(osd::parseDouble(osd::doubleText(third)), third);
    // The whole text must be one finite number: trailing characters, empty text and infinity are
    // refused rather than read in part.
    EXPECT_EQ(osd::parseDouble("abc"), std::nullopt);
    EXPECT_EQ(osd::parseDouble("12x"), std::nullopt);
    EXPECT_EQ(osd::parseDouble(""), std::nullopt);
    EXPECT_EQ(osd::parseDouble("inf"), std::nullopt);
    EXPECT_EQ(osd::parseDouble("-7.25"), -7.25);
}

// ---- reading ------------------------------------------------------------------------

class OsdReading : public testing::OsdTest {};

TEST_F(OsdReading, RepliesOfTheMonitorSetTheFields) {
    // Readings are scaled by the reported maximum: 30 of 60 is 50 %, and gain 128 of 255 is 50.2,
    // shown as 50. Sharpness runs from 0 to 4, so 50 of 100 is 2. A maximum of 0 cannot be divided
    // by; there 120 ends at 100.
    struct Case {
        uint8_t code;
        int command;
        uint32_t current, maximum;
        std::function<int64_t(const Osd&)> field;
        int64_t expected;
    } cases[] = {
        {0x10, 1, 30, 60, [](const Osd& c) { return c.brightness(); }, 50},
        {0x10, 1, 120, 0, [](const Osd& c) { return c.brightness(); }, 100},
        {0x87, 3, 50, 100, [](const Osd& c) { return c.sharpness(); }, 2},
        {0x14, 5, 9, 11, [](const Osd& c) { return static_cast<int64_t>(c.colorMode()); }, 2},
        {0x14, 5, 5, 11, [](const Osd& c) { return static_cast<int64_t>(c.colorMode()); }, 1},
        {0x14, 5, 2, 11, [](const Osd& c) { return static_cast<int64_t>(c.colorMode()); }, 3},
        {0x14, 5, 11, 11, [](const Osd& c) { return static_cast<int64_t>(c.colorMode()); }, 3},
        {0x10, 1, 75, 100, [](const Osd& c) { return c.brightness(); }, 75},
        {0x87, 3, 3, 4, [](const Osd& c) { return c.sharpness(); }, 3},
        {0x16, 6, 128, 255, [](const Osd& c) { return std::lround(c.redLevel()); }, 50},
        {0x8D, 15, 2, 2, [](const Osd& c) { return c.isMuted() ? 1 : 0; }, 1},
    };
    for (const Case& c : cases) {
        // Replaces both the current value and the maximum, so a case does not inherit the scale of
        // the one before it.
        app->windows().mutate([&](platform::windows::sim::World& world) {
            for (auto& monitor : world.monitors)
                if (monitor.key == "GWD4140")
                    monitor.physicalMonitors.at(0).vcp[c.code] = {c.current, c.maximum};
        });
        auto read = watch(controller()._readDdcCiValue(c.command));
        ASSERT_TRUE(read->done);
        // The call returns the monitor's raw number, while the field holds the scaled one: 30
        // against 50 in the first case.
        EXPECT_EQ(read->result(), c.current);
        EXPECT_EQ(c.field(controller()), c.expected) << "vcp " << int(c.code);
    }
}

TEST_F(OsdReading, UnmappedCommandsAndFailedReadsLogAndChangeNothing) {
    testing::LogCapture log;
    // Command 4 has no VCP code, so nothing is asked and the result is empty.
    EXPECT_EQ(watch(controller()._readDdcCiValue(4))->result(), std::nullopt);
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply", .vcpCode = 0x10});
    EXPECT_EQ(watch(controller()._readDdcCiValue(1))->result(), std::nullopt);
    // Still the start value. The simulated monitor holds 80, so a reading applied despite the
    // failure would show.
    EXPECT_EQ(controller().brightness(), 50);
    const std::string text = log.take();
    EXPECT_NE(text.find("⚠️ Windows DDC/CI暂未映射OSD命令: 0x04"), std::string::npos);
    EXPECT_NE(text.find("❌ Windows DDC/CI读取失败: command=0x01, vcp=0x10, error=ddc_ci_read_failed"),
              std::string::npos);
}

TEST_F(OsdReading, StartUpReadsEveryCommandAfterThePauseAndCachesTheResult) {
    testing::LogCapture log;
    auto started = watch(controller().initialize());
    // Stops 10 ms short of the 1480 ms that the start-up takes, to show that it is not done before
    // the cache is written.
    run(1470ms);
    EXPECT_FALSE(started->done); // 100 + 1000 + 14 × 20 + 100 ms before the cache is written
    run(20ms);
    ASSERT_TRUE(started->done);
    EXPECT_TRUE(started->result());
    EXPECT_TRUE(controller().isDdcCiReady());

    // 100 ms settle, the 1 s pause, then one read every 20 ms in the fixed order.
    std::vector<std::pair<std::string, int64_t>> reads;
    // The recorded arguments hold the code after the first space, so the text from there on is
    // kept along with the time.
    for (const auto& call : app->windows().calls())
        if (call.operation == "GetVCPFeatureAndVCPFeatureReply")
            reads.emplace_back(call.arguments.substr(call.arguments.find(' ') + 1), call.time.count());
    // Fourteen commands get a turn of 20 ms each, but nine have a code to read. A command without
    // one still uses its turn, which is why nothing is read at 1200 and the last turns after 1280
    // leave no trace.
    const std::vector<std::pair<std::string, int64_t>> expected{
        {"0x62", 1100}, {"0x8D", 1120}, {"0x10", 1140}, {"0x12", 1160}, {"0x87", 1180},
        {"0x14", 1220}, {"0x16", 1240}, {"0x18", 1260}, {"0x1A", 1280}};
    EXPECT_EQ(reads, expected);
    // The default companion: luminance 80, volume 30, 6500 K, sharpness 5 of 10.
    EXPECT_EQ(controller().brightness(), 80);
    EXPECT_EQ(controller().volume(), 30);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::warm);
    // 5 of 10 is the middle of the range 0 to 4.
    EXPECT_EQ(controller().sharpness(), 2);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayBrightness))->result(), 80);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayColorMode))->result(), 1);
    const std::string text = log.take();
    for (const char* line : {"📱 首先从缓存加载设置...", "🔆 显示器参数控制初始化成功，平台=windows",
                             "🔍 开始批量查询所有OSD设置...", "✅ 批量查询完成", "✅ 所有设置已保存到缓存"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A second start does nothing.
    EXPECT_TRUE(watch(controller().initialize())->result());
    // A second start that planned another round of reads would have left a timer here.
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

TEST_F(OsdReading, WithoutATargetNothingIsRead) {
    inventory.available = false;
    testing::LogCapture log;
    auto started = watch(controller().initialize());
    // Far less than the full start-up takes: without a target the start must end early instead of
    // going through the one-second pause.
    run(300ms);
    ASSERT_TRUE(started->done);
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);
    EXPECT_NE(log.take().find("❌ Windows DDC/CI未找到目标显示器"), std::string::npos);
}

// ---- writing ------------------------------------------------------------------------

class OsdWriting : public testing::OsdTest {};

// The queue holds one entry per setting. A newer value replaces the waiting one and keeps its
// place.
TEST_F(OsdWriting, ADragSendsTheNewestValueOncePerDrainRound) {
    controller().updateVolume(5); // sent at once; the drain then waits its gap
    controller().updateVolume(10);
    controller().updateBrightness(40);
    controller().updateVolume(20);
    controller().updateVolume(30);
    EXPECT_EQ(controller().volume(), 30);
    run(500ms);
    // 10 and 20 are never sent. Volume 30 goes out before brightness 40 although it was set later,
    // because volume was already waiting when brightness joined the queue.
    const std::vector<VcpWrite> expected{{0x62, 5, 0}, {0x62, 30, 120}, {0x10, 40, 240}};
    EXPECT_EQ(vcpWrites(), expected);
    // The drain has to end by itself once the queue is empty, or later tests of pending timers
    // could not hold.
    EXPECT_FALSE(qelmor::testing::DisplaySettingsControllerTestApi::drainActive(controller()));
    EXPECT_EQ(vcpValue(0x62), 30u);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 30);
}

TEST_F(OsdWriting, WithAnotherVendorsDisplaySelectedTheShownMonitorIsWritten) {
    inventory.selectedId = inventory.listed.front().displayId; // the laptop panel
    // The selection points at a display that is not the companion; the next line makes sure of
    // that, or the test would prove nothing.
    ASSERT_NE(inventory.selectedId, companionId);
    controller().updateBrightness(40);
    run(300ms);
    EXPECT_EQ(vcpValue(0x10), 40u);
    EXPECT_EQ(inventory.selectedId, inventory.listed.front().displayId); // the selection stays
}

TEST_F(OsdWriting, WritesNeverOverlapAndKeepTheirGap) {
    for (int step = 0; step <= 100; step += 5) {
        controller().updateBrightness(step);
        // Mixes a second code into the drag, so the gap is checked between different settings as
        // well as between writes of one.
        if (step % 15 == 0) controller().updateRedLevel(step);
        run(30ms);
    }
    run(1000ms);
    const std::vector<VcpWrite> writes = vcpWrites();
    // Fewer writes would leave too few gaps to check; the loop would pass on an empty list.
    ASSERT_GE(writes.size(), 4u);
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].timeMs - writes[i - 1].timeMs, 120) << i;
    EXPECT_EQ(vcpValue(0x10), 100u);
    // Red changes at multiples of 15, and the last of them up to 100 is 90.
    EXPECT_EQ(vcpValue(0x16), 90u); // the last gain step: 90 % → 230 → 90 %
}

TEST_F(OsdWriting, VolumeAbove100IsStoredAndSentAs100) {
    controller().updateVolume(150);
    // The limit applies before the value is shown, stored or sent, so all three agree on 100.
    EXPECT_EQ(controller().volume(), 100);
    run(200ms);
    EXPECT_EQ(vcpWrites(), (std::vector<VcpWrite>{{0x62, 100, 0}}));
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 100);
}

// The gains belong to the monitor's user preset, so the first gain write is preceded by a switch
// to it. The controller remembers the switch until another preset is written.
TEST_F(OsdWriting, GainsSwitchToTheUserPresetOnceUntilAnotherPresetIsWritten) {
    controller().updateRedLevel(50);
    run(400ms);
    EXPECT_TRUE(qelmor::testing::DisplaySettingsControllerTestApi::customPresetActive(controller()));
    controller().updateGreenLevel(25);
    run(400ms);
    auto warm = watch(controller().updateColorMode(osd::ColorMode::warm));
    run(400ms);
    // Choosing warm took the monitor out of the user preset, so the memory of the switch must be
    // dropped, or the next gain would go to the wrong preset.
    EXPECT_FALSE(qelmor::testing::DisplaySettingsControllerTestApi::customPresetActive(controller()));
    controller().updateBlueLevel(100);
    run(3000ms); // the refresh the colour change starts ends too
    ASSERT_TRUE(warm->done);
    std::vector<std::pair<int, int64_t>> sent;
    for (const VcpWrite& write : vcpWrites())
        sent.emplace_back(write.code, write.value);
    // 0x14 with 11 is the switch. It comes before red, is left out before green, and comes again
    // before blue because warm, sent as 5, lay between.
    const std::vector<std::pair<int, int64_t>> expected{{0x14, 11}, {0x16, 50}, {0x18, 25},
                                                        {0x14, 5},  {0x14, 11}, {0x1A, 100}};
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(qelmor::testing::DisplaySettingsControllerTestApi::customPresetActive(controller()));
    EXPECT_EQ(watch(Sp::getString(sp_keys::kDisplayRedLevel))->result(), "50.0");
}

TEST_F(OsdWriting, AWriteFailingThreeTimesWaits720MsAndLogs) {
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0x62});
    testing::LogCapture log;
    auto written =
        watch(controller()._setDdcCiVcpFeatureWithRetry(*controller()._selectedDdcCiDisplay(), 40, 0x62));
    // The waits after the three attempts are 120, 240 and 360 ms, so the tries fall at 0, 120 and
    // 360 and the task ends at 720. The last wait counts as well, which the missing millisecond
    // shows.
    advance(719ms);
    EXPECT_FALSE(written->done);
    advance(1ms);
    ASSERT_TRUE(written->done);
    EXPECT_FALSE(written->result());
    std::vector<int64_t> attempts;
    for (const VcpWrite& write : vcpWrites())
        attempts.push_back(write.timeMs);
    EXPECT_EQ(attempts, (std::vector<int64_t>{0, 120, 360}));
    EXPECT_NE(log.take().find("[E] ❌ Windows DDC/CI设置失败: vcp=0x62, value=40, error=ddc_ci_write_failed"),
              std::string::npos);
}

// The switch to the user preset is an aid and not a condition: when it fails for good, the gain is
// still sent.
TEST_F(OsdWriting, AFailedPresetSwitchStillWritesTheGain) {
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0x14});
    testing::LogCapture log;
    controller().updateRedLevel(100);
    run(1500ms);
    // The monitor never took the preset, so it must not be remembered as active.
    EXPECT_FALSE(qelmor::testing::DisplaySettingsControllerTestApi::customPresetActive(controller()));
    EXPECT_EQ(vcpValue(0x16), 100u);
    EXPECT_NE(log.take().find(
                  "⚠️ Windows DDC/CI切换自定义色彩预设失败，继续尝试写入RGB增益"),
              std::string::npos);
    // Three attempts at 0, 120, 360; the gap after the last back-off (720) and the switch's 120 ms.
    EXPECT_EQ(vcpWrites().back(), (VcpWrite{0x16, 100, 840}));
}

TEST_F(OsdWriting, SceneModesDriveTheColourMode) {
    testing::LogCapture log;
    // A scene picks the colour mode with it: movie sets warm, which goes to the monitor as 5 on
    // 0x14.
    auto movie = watch(controller().updateSceneMode(osd::SceneMode::movie));
    run(2000ms);
    ASSERT_TRUE(movie->done);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::warm);
    EXPECT_EQ(vcpWrites().at(0).code, 0x14);
    EXPECT_EQ(vcpWrites().at(0).value, 5);
    // Both modes are stored as numbers, movie as 3 and warm as 1, although the user picked just
    // the scene.
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplaySceneMode))->result(), 3);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayColorMode))->result(), 1);

    // In a game scene the colour mode is not the user's to pick.
    auto refused = watch(controller().updateColorMode(osd::ColorMode::srgb));
    // Done without running the clock: the refusal comes before anything is queued.
    EXPECT_TRUE(refused->done);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::warm);
    const std::string text = log.take();
    EXPECT_NE(text.find("✅ 情景模式 SceneMode.movie 自动设置色彩模式为: ColorMode.warm"), std::string::npos);
    EXPECT_NE(text.find("🔄 手动刷新所有设置..."), std::string::npos);

    auto game = watch(controller().updateSceneMode(osd::SceneMode::game));
    run(2000ms);
    testing::LogCapture refusal;
    watch(controller().updateColorMode(osd::ColorMode::srgb));
    EXPECT_NE(refusal.take().find("⚠️ 当前情景模式下色彩模式不可编辑"), std::string::npos);
    // Cool comes from the game scene; the refused choice of sRGB left no mark.
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::cool);

    // Standard leaves the colour mode alone.
    app->windows().clearCalls();
    auto standard = watch(controller().updateSceneMode(osd::SceneMode::standard));
    run(2000ms);
    ASSERT_TRUE(standard->done && game->done);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::cool);
    // The calls were cleared just before, so an empty list means that the standard scene sent
    // nothing at all.
    EXPECT_TRUE(vcpWrites().empty());
}

// Neither setting has a VCP code. The choice is still stored, so the page can show it at the next
// start, and the log says that nothing was sent.
TEST_F(OsdWriting, UnmappedCommandsSendNothing) {
    testing::LogCapture log;
    controller().updateHDRMode(osd::HDRMode::off);
    controller().updateBlueLightFilter(75);
    run(100ms);
    EXPECT_TRUE(vcpWrites().empty());
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayHdrMode))->result(), 2);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayBlueLightFilter))->result(), 75);
    EXPECT_NE(log.take().find("⚠️ Windows DDC/CI暂未映射OSD命令: 0x0b"), std::string::npos);
}

// Writes are scaled to the maximum the monitor reports, as reads are: what
// is written reads back as the value the user set.
TEST_F(OsdWriting, EveryContinuousSettingIsWrittenOnTheMonitorsOwnScale) {
    // The value sent is the setting's share of the reported maximum, rounded. Brightness 51 of 100
    // on a scale of 200 is 102; volume 23 on 255 is 58.65, sent as 59, and 59 of 255 reads back as
    // 23. Sharpness 3 of 4 on 10 is 7.5, sent as 8, and reads back as 3.2, shown as 3.
    struct Case {
        const char* name;
        uint8_t code;
        uint32_t maximum;
        std::function<void(Osd&)> change;
        int64_t written;
        std::function<int64_t(const Osd&)> shown;
        int64_t expected;
    } cases[] = {
        // The companion's sharpness, 5 of 10, shows 2: one step up is 8, not 3.
        {"sharpness", 0x87, 10, [](Osd& c) { c.updateSharpness(3); }, 8,
         [](const Osd& c) { return c.sharpness(); }, 3},
        {"brightness", 0x10, 200, [](Osd& c) { c.updateBrightness(51); }, 102,
         [](const Osd& c) { return c.brightness(); }, 51},
        {"contrast", 0x12, 40, [](Osd& c) { c.updateContrast(25); }, 10,
         [](const Osd& c) { return c.contrast(); }, 25},
        {"volume", 0x62, 255, [](Osd& c) { c.updateVolume(23); }, 59, [](const Osd& c) { return c.volume(); },
         23},
        {"green gain", 0x18, 255, [](Osd& c) { c.updateGreenLevel(37); }, 94,
         [](const Osd& c) { return std::lround(c.greenLevel()); }, 37},
    };
    for (const Case& c : cases) {
        // Changes just the maximum and leaves the current value alone, so the scale has to come
        // from asking the monitor.
        app->windows().mutate([&](platform::windows::sim::World& world) {
            for (auto& monitor : world.monitors)
                if (monitor.key == "GWD4140") monitor.physicalMonitors.at(0).vcp[c.code].maximum = c.maximum;
        });
        app->windows().clearCalls();
        c.change(controller()); // not read yet: the maximum is asked first
        run(1000ms);
        EXPECT_EQ(vcpValue(c.code), c.written) << c.name;
        // Reads the monitor's value back through the controller, so the field checked next comes
        // from the monitor and not from the change itself.
        watch(controller()._readDdcCiValue(vcpCodeCommand(c.code)));
        EXPECT_EQ(c.shown(controller()), c.expected) << c.name << " read back";
        // Known now: the next write asks nothing first.
        app->windows().clearCalls();
        c.change(controller());
        run(1000ms);
        // The maximum is kept once learned. Asking before every write would slow a drag down.
        EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u) << c.name;
        EXPECT_EQ(vcpValue(c.code), c.written) << c.name;
    }
}

TEST_F(OsdWriting, AMonitorThatReportsNoMaximumTakesTheSettingsOwnScale) {
    // The code can still be written; only the question for its maximum fails.
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply", .vcpCode = 0x87});
    testing::LogCapture log;
    controller().updateSharpness(3);
    run(300ms);
    // With no maximum known the value goes out unscaled, as 3 on the setting's own range of 0 to
    // 4.
    EXPECT_EQ(vcpValue(0x87), 3u);
    EXPECT_NE(log.take().find("⚠️ Windows DDC/CI读取最大值失败: vcp=0x87"), std::string::npos);
}

// MCCS 0x04 to the monitor shown, after what was queued; the simulated
// companion restores its factory table.
TEST_F(OsdWriting, FactoryResetSendsRestoreFactoryDefaultsAfterTheQueuedWrites) {
    controller().updateVolume(12);
    controller().updateBrightness(63);
    // Called in the same moment as the two changes, so both are at the front of the queue or ahead
    // of the reset in it.
    auto reset = watch(controller().resetOSDMenu());
    run(1000ms);
    ASSERT_TRUE(reset->done);
    EXPECT_TRUE(reset->result());
    // The reset takes its turn as an ordinary round at 240 ms. Sent earlier, it would be
    // overwritten by the brightness change still waiting.
    const std::vector<VcpWrite> expected{{0x62, 12, 0}, {0x10, 63, 120}, {0x04, 1, 240}};
    EXPECT_EQ(vcpWrites(), expected);
    EXPECT_EQ(vcpValue(0x10), 80u); // the factory values
    EXPECT_EQ(vcpValue(0x62), 30u);
    EXPECT_EQ(vcpValue(0xAA), 1u); // the orientation is no setting
}

TEST_F(OsdWriting, AFactoryResetTheMonitorRefusesReportsFailure) {
    // Without 0x04 in its table the simulated monitor refuses the reset, while the other codes go
    // on working.
    app->windows().mutate([](platform::windows::sim::World& world) {
        for (auto& monitor : world.monitors)
            if (monitor.key == "GWD4140") monitor.physicalMonitors.at(0).vcp.erase(0x04);
    });
    testing::LogCapture log;
    auto reset = watch(controller().resetOSDMenu());
    run(1000ms);
    ASSERT_TRUE(reset->done);
    EXPECT_FALSE(reset->result());
    // A refused reset is tried three times, like any other write, before it reports failure.
    EXPECT_EQ(vcpWrites().size(), 3u); // three attempts
    EXPECT_NE(log.take().find("command=0x0d, vcp=0x04, value=1, success=false"), std::string::npos);

    inventory.available = false; // no monitor shown: nothing is sent
    app->windows().clearCalls();
    auto nowhere = watch(controller().resetOSDMenu());
    // With no target the call ends at once, without a queue entry or a wait.
    ASSERT_TRUE(nowhere->done);
    EXPECT_FALSE(nowhere->result());
    EXPECT_TRUE(vcpWrites().empty());
}

TEST_F(OsdWriting, AControllerRemovedMidDrainLeavesNoTimerBehind) {
    controller().updateVolume(10);
    controller().updateVolume(20);
    controller().updateRedLevel(30);
    // Volume 10 has gone out, while volume 20 and the red gain still wait for the drain.
    // Destroying the controller has to cancel the timer, which would otherwise fire into a deleted
    // object.
    osd.reset();
    EXPECT_EQ(timers.pendingTimers(), 0u);
    run(500ms);
    // The clock runs on to show that neither of the waiting values is sent afterwards.
    EXPECT_EQ(vcpWrites().size(), 1u);
}

// ---- the cache ----------------------------------------------------------------------

class OsdCache : public testing::OsdTest {};

// Nothing is stored yet, so the load must leave the start values as they are and still count as
// completed in the log.
TEST_F(OsdCache, FirstRunKeepsTheStartValuesAndLogsTheSummary) {
    testing::LogCapture log;
    watch(controller().loadAllSettingsFromCache())->result();
    EXPECT_EQ(controller().brightness(), 50);
    EXPECT_EQ(controller().sharpness(), 2);
    EXPECT_EQ(controller().blueLightFilter(), 2);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::custom);
    EXPECT_EQ(controller().hdrMode(), std::nullopt); // no monitor reports it: unknown
    EXPECT_TRUE(controller().isDisplayAdjustmentEnabled());
    EXPECT_EQ(controller().redLevel(), 50.0);
    const std::string text = log.take();
    for (const char* line :
         {"📱 从本地缓存加载所有设置...", "✅ 从缓存加载设置完成", "💡 缓存中的亮度值: 50",
          "🎨 缓存中的色彩模式: ColorMode.custom", "🎮 缓存中的情景模式: SceneMode.standard"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// A value of the right type that makes no sense is skipped by itself: 7 is no colour mode and
// "abc" no number, yet the keys around them in the same load are applied.
TEST_F(OsdCache, StoredValuesOutOfRangeOrUnreadableAreIgnored) {
    watch(Sp::setInt(sp_keys::kDisplayBrightness, 70));
    watch(Sp::setInt(sp_keys::kDisplayColorMode, 7));
    watch(Sp::setString(sp_keys::kDisplayRedLevel, "abc"));
    watch(Sp::setString(sp_keys::kDisplayGreenLevel, "62.5"));
    watch(Sp::setInt(sp_keys::kDisplaySceneMode, 4));
    watch(Sp::setBool(sp_keys::kDisplayIsMuted, true));
    watch(controller().loadAllSettingsFromCache())->result();
    EXPECT_EQ(controller().brightness(), 70);
    EXPECT_EQ(controller().colorMode(), osd::ColorMode::custom);
    EXPECT_EQ(controller().redLevel(), 50.0);
    EXPECT_EQ(controller().greenLevel(), 62.5);
    EXPECT_EQ(controller().sceneMode(), osd::SceneMode::lowLatency);
    EXPECT_TRUE(controller().isMuted());
}

// A key of the wrong type ends the whole load, unlike a value out of range. What was loaded before
// it stays; what comes after keeps its old value.
TEST_F(OsdCache, AWronglyTypedKeyStopsTheLoadThere) {
    watch(Sp::setInt(sp_keys::kDisplayBrightness, 70));
    watch(Sp::setString(sp_keys::kDisplayContrast, "80")); // an integer key holding text
    watch(Sp::setInt(sp_keys::kDisplaySharpness, 4));
    testing::LogCapture log;
    watch(controller().loadAllSettingsFromCache())->result();
    EXPECT_EQ(controller().brightness(), 70); // before the broken key
    EXPECT_EQ(controller().contrast(), 50);
    EXPECT_EQ(controller().sharpness(), 2); // after it
    EXPECT_NE(log.take().find("[E] ❌ 从缓存加载设置失败: "), std::string::npos);

    // With contrast repaired the load gets past it and reaches sharpness, then stops at the
    // negative HDR index before it comes to the volume.
    watch(Sp::setInt(sp_keys::kDisplayContrast, 60));
    watch(Sp::setInt(sp_keys::kDisplayHdrMode, -1)); // a negative index is broken too
    watch(Sp::setInt(sp_keys::kDisplayVolume, 10));
    watch(controller().loadAllSettingsFromCache())->result();
    EXPECT_EQ(controller().sharpness(), 4);
    // Still the start value and not the stored 10.
    EXPECT_EQ(controller().volume(), 50);
}

// The C++ type decides how a value is stored: a double as text, a bool as a bool, an int64_t as an
// integer. A key saved as another kind would stop the next load, as the test above shows.
TEST_F(OsdCache, SavedValuesKeepTheirKinds) {
    watch(controller().saveSettingToCache(sp_keys::kDisplayRedLevel, 50.0));
    watch(controller().saveSettingToCache(sp_keys::kDisplayIsMuted, true));
    watch(controller().saveSettingToCache(sp_keys::kDisplayVolume, int64_t{42}));
    EXPECT_EQ(watch(Sp::getString(sp_keys::kDisplayRedLevel))->result(), "50.0");
    EXPECT_EQ(watch(Sp::getBool(sp_keys::kDisplayIsMuted))->result(), true);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 42);
    settle();
}

} // namespace
} // namespace qelmor::app

namespace qelmor::app {
namespace {

class OsdFromHome : public testing::OsdTest {};

TEST_F(OsdFromHome, TheHomePageStartsTheControllerAndRefreshesItOnTheMonitorPage) {
    // Acquiring the home controller is what brings the display controller into being; the find()
    // below only looks it up.
    HomeController* home = root().acquire<HomeController>();
    // This local is the instance from the app's registry and hides the fixture's member of the
    // same name.
    auto* osd = root().controllers().find<DisplaySettingsController>();
    ASSERT_NE(osd, nullptr);
    EXPECT_TRUE(root().controllers().isPermanent(osd));
    run(1500ms); // its start-up
    testing::LogCapture log;
    home->switchPage(SettingsPageType::display);
    // The page is left 990 ms after it opened and the log is read at 1010 ms, so a refresh held
    // back for up to a second has to appear although the page is closed.
    run(990ms);
    home->switchPage(SettingsPageType::other); // leaving cancels nothing
    run(20ms);
    EXPECT_NE(log.take().find("🔄 手动刷新所有设置..."), std::string::npos);
}

} // namespace
} // namespace qelmor::app

namespace qelmor::app {
namespace {

// The laptop duplicated onto the companion: Windows lists one display, the
// primary, whose output holds both monitors and whose HMONITOR reaches the
// companion's DDC/CI.
class OsdMirrored : public testing::OsdTest {
protected:
    // Sets the topology before the app sees the world, so the single mirrored display is there
    // from the start.
    void prepareWorld(platform::windows::sim::World& world) override {
        world.topology = platform::windows::kDisplayConfigTopologyClone;
    }
};

TEST_F(OsdMirrored, TheCompanionIsReadAndWrittenThroughTheMirroredDisplay) {
    // Two monitors but one listed display: the precondition of this test.
    ASSERT_EQ(inventory.listed.size(), 1u);
    inventory.selectedId = inventory.listed.front().displayId; // what the inventory selects
    testing::LogCapture log;
    auto started = watch(controller().initialize());
    run(1500ms);
    ASSERT_TRUE(started->done);
    // 80 and 30 are the companion's own values. The controller starts at 50 for both, so these can
    // only have been read.
    EXPECT_EQ(controller().brightness(), 80);
    EXPECT_EQ(controller().volume(), 30);
    controller().updateBrightness(35);
    run(200ms);
    EXPECT_EQ(vcpValue(0x10), 35u);
    EXPECT_EQ(log.take().find("读取失败"), std::string::npos);
}

TEST_F(OsdMirrored, TheCompanionsExtendedDisplayStillSelectedReachesItInTheGroup) {
    // Right after the switch to mirror, until the inventory's next check, the
    // selection still names the companion's extended display, no longer listed.
    inventory.listed = {app::OsdDisplay{24903871, "QELMOR Companion", 7908, 16704}};
    // The same id as the one entry just put in the list. The lookup has to go from this old
    // display to the mirrored one that Windows now has.
    inventory.selectedId = 24903871;
    testing::LogCapture log;
    EXPECT_EQ(
        watch(controller()._readDdcCiValue(static_cast<int>(contracts::osd_settings::OsdCommand::volume)))
            ->result(),
        30);
    controller().updateVolume(45);
    run(200ms);
    EXPECT_EQ(vcpValue(0x62), 45u);
    // Reaching the monitor is not enough: the old id must not be logged as a missing display
    // either.
    EXPECT_EQ(log.take().find("display_not_found"), std::string::npos);
}

} // namespace
} // namespace qelmor::app

namespace qelmor::app {
namespace {

// ---- which monitor a write and a reading are for -------------------------------------

// The value a monitor of the simulated world holds.
uint32_t heldBy(platform::windows::sim::SimulatedWindows& windows, const char* key, uint8_t code) {
    // Looks into the simulated world directly, past the controller, and still finds a monitor that
    // was unplugged. An unknown key gives 0, so a test that expects 0 has to be sure of the key.
    for (const auto& monitor : windows.snapshot().monitors)
        if (monitor.key == key) return monitor.physicalMonitors.at(0).vcp.at(code).current;
    return 0;
}

// The office monitor (QQQ2460, volume 10) is listed before the companion
// and is the display selected on the display page.
class OsdTwoSecondaries : public testing::OsdTest {
protected:
    std::string scenario() const override { return "two-secondaries"; }
    void SetUp() override {
        // The base class fills the inventory, so it has to run before the list is searched.
        OsdTest::SetUp();
        // The last listed display without the vendor id 7908 wins, so the office monitor must come
        // after any other such display.
        for (const OsdDisplay& display : inventory.listed)
            if (!display.vendorId || *display.vendorId != 7908) officeId = display.displayId;
        inventory.selectedId = officeId;
        // Drops the calls made during set-up, so that call counts start at zero for the test body.
        app->windows().clearCalls();
    }
    int64_t officeId = 0;
};

TEST_F(OsdTwoSecondaries, QueuedWritesForAMonitorUnpluggedMeanwhileAreDroppedNeverRedirected) {
    // The inventory notices an unplugged monitor within its next check, or has already.
    for (const bool inventoryNoticed : {false, true}) {
        SCOPED_TRACE(inventoryNoticed ? "the inventory lists it no more" : "the inventory still lists it");
        // Needed for the second pass, since the first one left the companion unplugged.
        ASSERT_TRUE(app->windows().plugMonitor("GWD4140"));
        // Kept so that the end of the pass can put back the list, which the second pass shortens.
        const std::vector<OsdDisplay> attached = inventory.listed;
        testing::LogCapture log;
        controller().updateVolume(50); // sent at once
        controller().updateVolume(55); // queued behind it
        controller().updateBrightness(20);
        // No time has run since the changes, so volume 55 and brightness 20 are still waiting when
        // their monitor goes.
        ASSERT_TRUE(app->windows().unplugMonitor("GWD4140"));
        if (inventoryNoticed)
            std::erase_if(inventory.listed,
                          [](const OsdDisplay& display) { return display.vendorId == 7908; });
        run(1500ms);
        // 10 and 60 are the office monitor's own values. A queue that fell back to whatever
        // monitor is left would have written 55 and 20 here.
        EXPECT_EQ(heldBy(app->windows(), "office", 0x62), 10u);
        EXPECT_EQ(heldBy(app->windows(), "office", 0x10), 60u);
        // The one write that left before the cable was pulled.
        EXPECT_EQ(heldBy(app->windows(), "GWD4140", 0x62), 50u);
        EXPECT_NE(log.take().find(
                      "⚠️ Windows DDC/CI写入已丢弃(显示器已断开): command=0x0e, value=55"),
                  std::string::npos);
        // A dropped write must also let the drain end, or the queue would wait for a monitor that
        // is gone.
        EXPECT_FALSE(qelmor::testing::DisplaySettingsControllerTestApi::drainActive(controller()));
        inventory.listed = attached;
    }
}

TEST_F(OsdTwoSecondaries, WithNoneOfTheMakersMonitorsAttachedNothingIsReadOrWritten) {
    ASSERT_TRUE(app->windows().unplugMonitor("GWD4140"));
    // Removes the companion from the inventory too, since unplugging it in the simulated Windows
    // does not update this list.
    std::erase_if(inventory.listed, [](const OsdDisplay& display) { return display.vendorId == 7908; });
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::noDevice);
    controller().updateVolume(80);
    run(500ms);
    EXPECT_EQ(heldBy(app->windows(), "office", 0x62), 10u);
    // Counts calls to every monitor, so a write sent to the laptop panel would be caught as well.
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);
}

// Two companions: A (volume 30, not muted) listed first, B (volume 70, muted).
class OsdTwoCompanions : public testing::OsdTest {
protected:
    void prepareWorld(platform::windows::sim::World& world) override {
        for (const auto& monitor : world.monitors) {
            if (monitor.key != "GWD4140") continue;
            // Copied before push_back, which may move the vector's elements and leave the loop's
            // reference dangling. The break after it is needed for the same reason.
            auto second = monitor;
            second.key = "companionB";
            second.friendlyName = u"QELMOR Companion B";
            // The copy needs an output and a desktop position of its own to count as a separate
            // display and not as a mirror of the first.
            second.output = 3;
            second.current.position = {3840, 0};
            second.physicalMonitors.at(0).vcp[0x62].current = 70;
            second.physicalMonitors.at(0).vcp[0x8D].current = 1;
            world.monitors.push_back(second);
            break;
        }
    }
    void SetUp() override {
        OsdTest::SetUp();
        for (const OsdDisplay& display : inventory.listed)
            if (display.vendorId == 7908) {
                // The first display with this vendor id is A; without the break the selection
                // would end on B.
                inventory.selectedId = display.displayId; // A
                break;
            }
    }
};

TEST_F(OsdTwoCompanions, ChoosingAnotherMonitorReadsItBeforeItsControlsTakeChanges) {
    ASSERT_EQ(controller().makerDisplays().size(), 2u);
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    EXPECT_EQ(controller().volume(), 30);
    EXPECT_FALSE(controller().isMuted());
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::ready);

    controller().chooseMonitor(1);
    // The state changes at once, before any reading, so the controls are held while they still
    // show A's volume of 30.
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::reading); // A's values are not B's
    run(1600ms);
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::ready);
    EXPECT_EQ(controller().volume(), 70);
    EXPECT_TRUE(controller().isMuted());
    // One step up from what is shown. With A's value left in place this would send 31 and make B
    // jump from 70.
    controller().updateVolume(controller().volume() + 1);
    run(300ms);
    EXPECT_EQ(heldBy(app->windows(), "companionB", 0x62), 71u);
    EXPECT_EQ(heldBy(app->windows(), "GWD4140", 0x62), 30u);
}

TEST_F(OsdTwoCompanions, WritesQueuedForOneMonitorStayItsAfterSwitchingAndItsReadingsStayOffTheOther) {
    auto started = watch(controller().initialize());
    run(1600ms);
    // Keeps the first write under way for 300 ms, so the switch to B happens while one write for A
    // is running and another is waiting.
    app->windows().setVcpLatency(0x62, 300ms);
    controller().updateVolume(40); // A, in flight
    controller().updateVolume(45); // A, queued
    controller().chooseMonitor(1);
    controller().updateMute(false); // B
    run(3000ms);
    ASSERT_TRUE(started->done);
    // A queued write keeps the target it was made for, so 45 goes to A although B is shown by the
    // time it is sent.
    EXPECT_EQ(heldBy(app->windows(), "GWD4140", 0x62), 45u);
    EXPECT_EQ(heldBy(app->windows(), "companionB", 0x62), 70u);
    // Unmuting was asked for after the switch, so it goes to B in the same queue.
    EXPECT_EQ(heldBy(app->windows(), "companionB", 0x8D), 0u);
    EXPECT_EQ(controller().volume(), 70); // B's, read after the switch
}

// ---- readings and pending writes ----------------------------------------------------

class OsdReadsAndWrites : public testing::OsdTest {};

TEST_F(OsdReadsAndWrites, AReadingNeverReplacesAValueStillOnItsWay) {
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    // The page-open refresh reads while the user's writes wait in the queue.
    controller().updateVolume(60); // sent at once
    controller().updateVolume(70); // waits 120 ms
    testing::LogCapture log;
    // The call reports the 60 that the monitor holds now, but the field must stay at 70, the newer
    // value on its way. Applying the reading would make the slider jump back.
    EXPECT_EQ(
        watch(controller()._readDdcCiValue(static_cast<int>(contracts::osd_settings::OsdCommand::volume)))
            ->result(),
        60);
    EXPECT_EQ(controller().volume(), 70);
    auto refresh = watch(controller().refreshAllSettings());
    // A further change while the refresh is running: its readings have to respect this one too.
    controller().updateVolume(75);
    run(2000ms);
    ASSERT_TRUE(refresh->done);
    // Drained: the page shows what the monitor holds, and so does the cache.
    EXPECT_EQ(vcpValue(0x62), 75u);
    EXPECT_EQ(controller().volume(), 75);
    // The refresh also stores its results, so a stale 60 could have reached the cache even with
    // the right value on the page.
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 75);
    EXPECT_NE(log.take().find("⏳ Windows DDC/CI读取结果未应用(有待写入的值): command=0x0e, value=60"),
              std::string::npos);
}

// ---- failures and absent monitors ---------------------------------------------------

class OsdFailures : public testing::OsdTest {};

TEST_F(OsdFailures, AFailedWriteReturnsThePageAndTheCacheToTheMonitorsValue) {
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    // Makes writes fail but leaves reads working, so the controller can ask the monitor for the
    // value to go back to.
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0x62});
    testing::LogCapture log;
    controller().updateVolume(65);
    EXPECT_EQ(controller().volume(), 65); // the drag shows at once
    run(1200ms);                          // three attempts, 720 ms of back-off
    EXPECT_EQ(vcpValue(0x62), 30u);
    // The page and the cache both took 65 at once, so both have to be set back to the monitor's
    // 30.
    EXPECT_EQ(controller().volume(), 30);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 30);
    EXPECT_NE(log.take().find("⚠️ Windows DDC/CI写入失败，恢复显示器的值: command=0x0e"),
              std::string::npos);

    // Not answering reads either: the last value it was known to hold.
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply", .vcpCode = 0x62});
    // Now neither writing nor reading works, so the value to return to must come from memory: the
    // 30 last read, not the 90 just asked for.
    controller().updateVolume(90);
    run(1200ms);
    EXPECT_EQ(controller().volume(), 30);
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kDisplayVolume))->result(), 30);
}

// One simulated world and the state the page should reach in it. The ddcci flag acts on the
// companion, so it has no effect where the scenario has none.
struct MonitorStateCase {
    const char* scenario;
    bool ddcci;
    DisplaySettingsController::MonitorState expected;
};

// Adds a parameter to the existing fixture. GoogleTest sets the parameter before the fixture is
// built, so scenario() and prepareWorld() can use it during set-up.
class OsdMonitorStates : public testing::OsdTest, public ::testing::WithParamInterface<MonitorStateCase> {
protected:
    std::string scenario() const override { return GetParam().scenario; }
    void prepareWorld(platform::windows::sim::World& world) override {
        for (auto& monitor : world.monitors)
            if (monitor.key == "GWD4140")
                for (auto& physical : monitor.physicalMonitors)
                    physical.ddcci = GetParam().ddcci;
    }
};

TEST_P(OsdMonitorStates, ThePagesShowWhatTheMonitorAnswered) {
    // Before the first start the state is reading in every world, not an early claim that no
    // device is there.
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::reading);
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    EXPECT_EQ(controller().monitorState(), GetParam().expected);
    if (GetParam().expected != Osd::MonitorState::ready) {
        // Nothing answered: the cache keeps no reading, the panel nothing written.
        controller().updateBrightness(10);
        run(1200ms);
        // Looks at every monitor, not just the companion, so a write that went astray to another
        // panel fails the test too.
        for (const auto& monitor : app->windows().snapshot().monitors)
            for (const auto& physical : monitor.physicalMonitors)
                if (physical.vcp.contains(0x10)) {
                    EXPECT_NE(physical.vcp.at(0x10).current, 10u) << monitor.key;
                }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, OsdMonitorStates,
    ::testing::Values(
        MonitorStateCase{"laptop+companion", true, DisplaySettingsController::MonitorState::ready},
        MonitorStateCase{"laptop+companion", false, DisplaySettingsController::MonitorState::notAnswering},
        MonitorStateCase{"laptop-only", true, DisplaySettingsController::MonitorState::noDevice}),
    [](const ::testing::TestParamInfo<MonitorStateCase>& info) {
        // GoogleTest needs a distinct name without punctuation for each case. The scenario is a
        // char pointer, so it is compared with a std::string to match the text and not the
        // address.
        return std::string(info.param.scenario == std::string("laptop-only") ? "LaptopOnly"
                           : info.param.ddcci                                ? "Companion"
                                                                             : "CompanionWithoutDdcCi");
    });

// The mirrored display stands for two monitors, and the companion behind it must be recognised, or
// the page would report that no device is attached.
TEST_F(OsdMirrored, TheMirroredCompanionIsAnsweringNotAbsent) {
    auto started = watch(controller().initialize());
    run(1600ms);
    ASSERT_TRUE(started->done);
    EXPECT_EQ(controller().monitorState(), Osd::MonitorState::ready);
}

} // namespace
} // namespace qelmor::app

namespace qelmor::app {
namespace {

TEST_F(OsdFailures, ClosingTheControllerIsLoggedAsAWarning) {
    testing::LogCapture log;
    controller().onClose();
    EXPECT_FALSE(controller().isDdcCiReady());
    // The level mark is part of the searched text, so logging the close at another level fails the
    // test.
    EXPECT_NE(log.take().find("[W] deviceOSD close"), std::string::npos);
}

} // namespace
} // namespace qelmor::app
