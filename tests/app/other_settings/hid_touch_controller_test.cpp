/*
 * Drives the touch controller on a simulated desktop with virtual time, then checks its geometry
 * rules, the throttled printer and the gesture recognizer by themselves. The fixture hands the
 * controller callbacks that it keeps or counts: frame callbacks wait for drawFrame(), printed
 * lines go into a list and connection attempts only raise a counter. A typical test calls start(),
 * drawFrame() and then advance(), because the controller's timers begin with the first frame. Most
 * expected counts follow from the three-second interval of the display check and the device scan.
 */
#include "app/frame/app_root.h"
#include "app/modules/home/home_controller.h"
#include "app/touch/hid_touch_controller.h"
#include "app/touch/throttled_printer.h"
#include "engine/message_hub.h"
#include "engine/task_runner.h"
#include "tests/app/frame/log_capture.h"
#include "tests/support/app_test_root.h"
#include "tests/support/hid_touch_controller_test_api.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::watch;

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

// A touch controller on the simulated desktop whose first frame the test
// draws, whose printed lines it reads (unthrottled unless a test asks) and
// whose connection attempts it counts.
class HidTouchControllerTest : public testing::AppRootTest {
protected:
    std::string scenario() const override { return "laptop+companion"; }
    // The controller is closed and destroyed before the base class lets go of the services it
    // refers to. A test may have reset touch itself, hence the check.
    void releaseTestObjects() override {
        if (touch) touch->onClose();
        touch.reset();
        AppRootTest::releaseTestObjects();
    }

    // Builds and initialises a controller, replacing any earlier one. A zero window turns
    // throttling off, and a null api means the desktop's own display service. The time of day is
    // fixed at 09:05:03.007, so printed text can be compared exactly.
    HidTouchController& start(Milliseconds repeatWindow = 0ms, PanelBridgeDisplayApi* api = nullptr) {
        touch = std::make_unique<HidTouchController>(HidTouchController::Services{
            api != nullptr ? *api : services().displayApi,
            services().scheduler,
            [this](std::function<void()> callback) { frameCallbacks.push_back(std::move(callback)); },
            [this]() -> QCoro::Task<void> {
                // Counts and returns without connecting anything. The controller stays
                // disconnected, which is why a scan goes on until it is switched off.
                ++connectAttempts;
                co_return;
            },
            [this](std::string_view line) { printed.emplace_back(line); },
            repeatWindow,
            [] { return QTime(9, 5, 3, 7); },
        });
        touch->onInit();
        return *touch;
    }
    void drawFrame() {
        // The list is moved out first, so a callback that asks for another frame lands in the
        // emptied list and waits for the next drawFrame() without disturbing this loop.
        auto callbacks = std::move(frameCallbacks);
        for (auto& callback : callbacks)
            callback();
    }
    size_t printedCount(const std::string& text) const { return countLines(printed, text); }

    int64_t companionId() {
        auto maps = watch(services().displayApi.getDisplayInfo());
        for (const auto& map : maps->result()) {
            // Picks the monitor by the controller's own rule, so a test rotates the same display
            // that the controller tracks.
            DisplayInfo display = DisplayInfo::fromPluginMap(map);
            if (HidTouchController::isTouchMonitor(display)) return display.displayId;
        }
        ADD_FAILURE() << "no companion monitor";
        return 0;
    }

    std::unique_ptr<HidTouchController> touch;
    std::vector<std::function<void()>> frameCallbacks;
    std::vector<std::string> printed;
    int connectAttempts = 0;
};

TEST_F(HidTouchControllerTest, TouchMonitorIsFoundOnTheFirstCheckThreeSecondsAfterTheFirstFrame) {
    HidTouchController& controller = start();
    advance(10s); // nothing runs before the first frame
    EXPECT_EQ(controller.gestureRecognizer(), nullptr);
    EXPECT_FALSE(controller.displayMonitoring());
    EXPECT_EQ(timers.pendingTimers(), 0u);

    drawFrame();
    ASSERT_NE(controller.gestureRecognizer(), nullptr);
    EXPECT_TRUE(controller.displayMonitoring());
    EXPECT_FALSE(controller.deviceScanning()); // scanning waits for the switch or a disconnect
    EXPECT_EQ(connectAttempts, 1);
    int updates = 0;
    QObject::connect(&controller, &Controller::updated, [&] { ++updates; });

    // Stopping one millisecond short and then taking that last step pins the delay to exactly
    // three seconds.
    advance(2999ms);
    EXPECT_FALSE(controller.targetDisplay().has_value());
    advance(1ms);
    ASSERT_TRUE(controller.targetDisplay().has_value());
    // The same number as the 0x1ee4 in the printed line: 4096 + 3584 + 224 + 4 = 7908.
    EXPECT_EQ(controller.targetDisplay()->vendorId, 7908);
    EXPECT_EQ(controller.targetWidth(), 1920.0);
    EXPECT_EQ(controller.targetHeight(), 1080.0);
    ASSERT_TRUE(controller.mainDisplay().has_value());
    EXPECT_TRUE(controller.mainDisplay()->isMain);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(printedCount("显示器配置更新完成，触摸坐标映射已重新配置"), 1u);
    EXPECT_EQ(printedCount("← 已知触摸显示器"), 1u);
    EXPECT_EQ(printedCount("厂商ID=0x1ee4, 产品ID=0x4140"), 1u);
    EXPECT_EQ(printedCount("🎯 触摸坐标映射参数"), 1u);

    advance(3s); // unchanged geometry: the check stops before the update
    EXPECT_EQ(updates, 1);
    // This line comes from the update when it finds nothing new. Its absence shows that the check
    // ended earlier, at the geometry comparison.
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 0u);
    EXPECT_EQ(connectAttempts, 1);
}

TEST_F(HidTouchControllerTest, RotationIsNoticedOnTheNextCheck) {
    HidTouchController& controller = start();
    drawFrame();
    advance(3s);
    ASSERT_EQ(controller.targetWidth(), 1920.0);

    auto rotated = watch(services().displayApi.setDisplayRotation(companionId(), 90));
    ASSERT_TRUE(rotated->result());
    advance(2999ms);
    EXPECT_EQ(controller.targetWidth(), 1920.0);
    advance(1ms);
    EXPECT_EQ(controller.targetWidth(), 1080.0);
    EXPECT_EQ(controller.targetHeight(), 1920.0);
    const DisplayInfo& target = *controller.targetDisplay();
    // The old position in the expected text is taken from the new target, so the rotation must
    // swap the sides without moving the monitor.
    EXPECT_EQ(printedCount("检测到已知显示器配置变化: 1920x1080 at (" + std::to_string(int64_t(target.x)) +
                           ", " + std::to_string(int64_t(target.y)) + ") → 1080x1920 at"),
              1u);
    // One from finding the monitor at three seconds and one from the rotation.
    EXPECT_EQ(printedCount("显示器配置更新完成"), 2u);
}

TEST_F(HidTouchControllerTest, UnpluggedTouchMonitorKeepsItsRecordAndDoesNotFloodTheConsole) {
    HidTouchController& controller = start(timing::kRepeatedPrintWindow);
    drawFrame();
    advance(3s);
    // A copy, so that the comparisons below see the record as it was before unplugging.
    const DisplayInfo found = *controller.targetDisplay();
    ASSERT_TRUE(app->windows().unplugMonitor("GWD4140"));

    // Every check compares the blank record, prints the change and updates,
    // which finds no candidate: the stored target stays.
    advance(3s);
    EXPECT_EQ(controller.targetDisplay(), found);
    EXPECT_EQ(controller.targetWidth(), 1920.0);
    EXPECT_EQ(printedCount("检测到已知显示器配置变化: 1920x1080"), 1u);
    EXPECT_EQ(printedCount("→ 0x0 at (0, 0)"), 1u);
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 1u);

    // The same lines within the window are held back and counted...
    advance(57s);
    EXPECT_EQ(printedCount("检测到已知显示器配置变化"), 1u);
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 1u);
    // ...and shown again once the window has passed, with their count.
    advance(3s);
    // The lines first appear at 6 s. The checks from 9 s to 63 s are 19 held-back repeats (57 /
    // 3), and the check at 66 s is 60 s after the first, so it prints again with that count.
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 2u);
    EXPECT_EQ(printedCount("显示器信息无实际变化 (已省略 19 次重复)"), 1u);
    EXPECT_EQ(controller.targetDisplay(), found);
}

TEST_F(HidTouchControllerTest, WithoutTouchMonitorEveryCheckRunsTheUpdate) {
    ASSERT_TRUE(app->windows().unplugMonitor("GWD4140"));
    HidTouchController& controller = start();
    drawFrame();
    advance(3s); // the first check stores the main display
    EXPECT_FALSE(controller.targetDisplay().has_value());
    EXPECT_TRUE(controller.mainDisplay().has_value());
    EXPECT_EQ(printedCount("显示器配置更新完成"), 1u);
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 0u);
    EXPECT_EQ(printedCount("🎯 触摸坐标映射参数"), 0u);

    advance(9s);
    // Checks at 3, 6, 9 and 12 s, each printing one line because only the main display is left.
    EXPECT_EQ(printedCount("🖥️ 显示器: DisplayInfo("), 4u); // the list printed on every check
    // With no stored target there is no geometry to compare early, so the three later checks go
    // through the whole update and find the main display unchanged.
    EXPECT_EQ(printedCount("显示器信息无实际变化"), 3u);
    EXPECT_EQ(printedCount("显示器配置更新完成"), 1u);
    EXPECT_EQ(controller.targetWidth(), 0.0);
}

TEST_F(HidTouchControllerTest, FailedDisplayListIsPrintedAndPollingGoesOn) {
    // A messenger on which nothing serves the display channel.
    engine::InlineTaskRunner platform, ui;
    engine::MessageHub emptyHub(platform, ui);
    PanelBridgeDisplayApi unanswered(emptyHub.appMessenger(), timers);
    HidTouchController& controller = start(0ms, &unanswered);
    drawFrame();
    advance(6s);
    // One failure each for the checks at 3 s and 6 s. The second shows that a failed check does
    // not stop the polling.
    EXPECT_EQ(printedCount("轮询检查显示器信息失败: "), 2u);
    EXPECT_TRUE(controller.displayMonitoring());
    EXPECT_FALSE(controller.targetDisplay().has_value());
    // The controller refers to unanswered, a local of this test, so it has to be closed and
    // destroyed before the body ends.
    touch->onClose();
    touch.reset();
}

TEST_F(HidTouchControllerTest, SwitchOffAndOnScansEveryThreeSecondsUntilOff) {
    HidTouchController& controller = start();
    drawFrame();
    // Drops the attempt made on the first frame, so the counts below belong to the scan alone.
    connectAttempts = 0;
    EXPECT_TRUE(controller.autoConnectEnabled());

    controller.setAutoConnectEnabled(false);
    EXPECT_FALSE(controller.deviceScanning());
    advance(9s);
    EXPECT_EQ(connectAttempts, 0);

    int updates = 0;
    QObject::connect(&controller, &Controller::updated, [&] { ++updates; });
    controller.setAutoConnectEnabled(true);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(controller.deviceScanning());
    EXPECT_EQ(connectAttempts, 0); // the first attempt comes with the first tick
    advance(2999ms);
    EXPECT_EQ(connectAttempts, 0);
    advance(1ms);
    EXPECT_EQ(connectAttempts, 1);
    advance(27s);
    // One attempt from the first tick plus nine in the next 27 s.
    EXPECT_EQ(connectAttempts, 10); // never connects, so it keeps going
    EXPECT_FALSE(controller.connected());

    // Switching on while already on only prints the skip line. A second timer would double the
    // attempts.
    controller.setAutoConnectEnabled(true); // already scanning
    EXPECT_EQ(printedCount("定时扫描已在运行，跳过启动"), 1u);

    controller.setAutoConnectEnabled(false);
    EXPECT_FALSE(controller.deviceScanning());
    advance(9s);
    EXPECT_EQ(connectAttempts, 10);
}

TEST_F(HidTouchControllerTest, AutoConnectIsOnAgainAfterEveryStart) {
    start().setAutoConnectEnabled(false);
    touch->onClose();
    // start() builds a new controller, and the "off" set on the old one must not carry over to it.
    EXPECT_TRUE(start().autoConnectEnabled());
}

TEST_F(HidTouchControllerTest, CloseBeforeTheFirstFrameStartsNothing) {
    HidTouchController& controller = start();
    controller.onClose();
    // The frame callback was queued before the close and still runs here. It must notice that the
    // controller is closed and start neither the recognizer nor a timer.
    drawFrame();
    EXPECT_EQ(controller.gestureRecognizer(), nullptr);
    EXPECT_FALSE(controller.displayMonitoring());
    EXPECT_EQ(timers.pendingTimers(), 0u);
    EXPECT_EQ(connectAttempts, 0);
}

TEST_F(HidTouchControllerTest, CloseStopsEveryTimerResetsGesturesAndLogsTheDisconnect) {
    HidTouchController& controller = start();
    drawFrame();
    advance(3s);
    // Adds the scan to the display check, so both repeating timers are running when the close has
    // to stop them.
    controller.setAutoConnectEnabled(true);
    ASSERT_TRUE(controller.deviceScanning());

    // Capturing begins just before the close, so the disconnect line cannot come from an earlier
    // step.
    testing::LogCapture log;
    controller.onClose();
    const std::string logged = log.take();
    EXPECT_TRUE(controller.closed());
    EXPECT_EQ(controller.gestureRecognizer(), nullptr);
    EXPECT_FALSE(controller.gestureActive());
    EXPECT_FALSE(controller.threeFingerSwiping());
    EXPECT_FALSE(controller.twoFingerGesture().zooming);
    EXPECT_FALSE(controller.displayMonitoring());
    EXPECT_FALSE(controller.deviceScanning());
    EXPECT_EQ(timers.pendingTimers(), 0u);
    EXPECT_NE(logged.find("[I] [09:05:03.007] 🔌 触摸设备已断开，自动连接: 开启"), std::string::npos);
    EXPECT_TRUE(controller.deviceList().isEmpty());
    EXPECT_FALSE(controller.deviceName().has_value());
}

TEST_F(HidTouchControllerTest, PrintedLinesCarryTheLocalTimeOfDay) {
    start();
    drawFrame();
    // Keeps the loop below from passing without having checked a line.
    ASSERT_FALSE(printed.empty());
    for (const std::string& line : printed)
        EXPECT_EQ(line.rfind("[09:05:03.007] ", 0), 0u) << line;
    EXPECT_EQ(qelmor::testing::HidTouchControllerTestApi::timestamp(*touch), "09:05:03.007");
}

TEST_F(HidTouchControllerTest, HomeControllerRegistersTheTouchLinkFirst) {
    ASSERT_NE(root().acquire<HomeController>(), nullptr);
    HidTouchController* registered = root().controllers().find<HidTouchController>();
    ASSERT_NE(registered, nullptr);
    EXPECT_TRUE(root().controllers().isPermanent(registered));
}

TEST(TouchLinkRules, CoordinatesAreEqualOnlyWhenNeitherIsNaN) {
    // Zero and negative zero count as equal, while NaN differs even from itself. A display with a
    // NaN size compared with itself therefore reads as changed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        bool same;
    } cases[] = {{1920, 1920, true}, {0, -0.0, true}, {1920, 1080, false},
                 {nan, nan, false},  {nan, 1, false}, {1, nan, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HidTouchController::sameCoordinate(c.a, c.b), c.same) << c.a << " vs " << c.b;

    DisplayInfo display;
    display.width = nan;
    EXPECT_FALSE(HidTouchController::sameGeometry(display, display));
    display.height = std::numeric_limits<double>::infinity();
    display.x = -1919.9;
    display.y = 1e300;
    // Fractions are cut toward zero, so -1919.9 prints as -1919. 1e300 does not fit a 64-bit
    // integer and prints as inf instead of being converted.
    EXPECT_EQ(HidTouchController::describeGeometry(display), "nanxinf at (-1919, inf)");
}

TEST(TouchLinkRules, TimeOfDayIsZeroPadded) {
    EXPECT_EQ(formatTimeOfDay(QTime(9, 5, 3, 7)), "09:05:03.007");
    EXPECT_EQ(formatTimeOfDay(QTime(23, 59, 59, 999)), "23:59:59.999");
    EXPECT_EQ(formatTimeOfDay(QTime(0, 0, 0, 0)), "00:00:00.000");
}

// The 60 s window follows the virtual timers, while the printed clock is fixed at 12:00. Expected
// lines stay the same however far a test advances.
class ThrottledPrinterTest : public testing::ManualTimeTest {
protected:
    ThrottledPrinter printer{timers, 60s, [this](std::string_view line) { lines.emplace_back(line); },
                             [] { return QTime(12, 0, 0, 0); }};
    std::vector<std::string> lines;
};

TEST_F(ThrottledPrinterTest, InterleavedRepeatsAreHeldBackPerText) {
    // Prints at 0, 3, ... 72 s. Those from 3 s to 57 s are the 19 held back, 60 s shows the line
    // again, and the last four are held back and stay unseen.
    for (int check = 0; check < 25; ++check) { // a cycle of lines every 3 s
        printer.print("a");
        printer.print("b");
        advance(3s);
    }
    // Shown at 0 s and 60 s each, the second time with the count in between.
    EXPECT_EQ(lines, (std::vector<std::string>{"[12:00:00.000] a", "[12:00:00.000] b",
                                               "[12:00:00.000] a (已省略 19 次重复)",
                                               "[12:00:00.000] b (已省略 19 次重复)"}));
}

TEST_F(ThrottledPrinterTest, RememberedTextsAreBounded) {
    // One text more than the printer remembers, so the last one pushes out "text 0". The 1 ms
    // steps give each text its own age.
    for (size_t i = 0; i <= ThrottledPrinter::kRememberedTexts; ++i) {
        printer.print("text " + std::to_string(i));
        advance(1ms);
    }
    // The oldest was forgotten to make room, so it shows again at once; the
    // others are still held back.
    printer.print("text 0");
    // "text 1" would be the wrong probe, since printing "text 0" again has just pushed it out. The
    // expected size is the limit plus one from the loop, plus the repeated "text 0".
    printer.print("text 2");
    EXPECT_EQ(lines.size(), ThrottledPrinter::kRememberedTexts + 2);
    EXPECT_EQ(lines.back(), "[12:00:00.000] text 0");
}

TEST(TouchGestureRecognizer, TracksContactsUpToTheLimitAndGoesInertWhenDisposed) {
    TouchGestureRecognizer recognizer;
    EXPECT_TRUE(recognizer.touch({1, 10, 10, 0ms}));
    EXPECT_TRUE(recognizer.touch({2, 20, 20, 0ms}));
    EXPECT_TRUE(recognizer.isTwoFingerGesture());
    // An id that is already down updates its contact in place, so it takes no second slot.
    EXPECT_TRUE(recognizer.touch({1, 15, 12, 16ms})); // a move
    EXPECT_EQ(recognizer.contact(1), (TouchPoint{1, 15, 12, 16ms}));
    recognizer.release(2);
    // Releasing an id that is not down does nothing: the count stays at one, for contact 1.
    recognizer.release(99);
    EXPECT_EQ(recognizer.contactCount(), 1u);
    // Contact 1 plus ids 2 to 10 make ten, which is the limit, so id 11 is refused and the ten
    // stay tracked.
    for (int64_t id = 2; id <= 10; ++id)
        EXPECT_TRUE(recognizer.touch({id, 0, 0, 0ms}));
    EXPECT_FALSE(recognizer.touch({11, 0, 0, 0ms}));
    EXPECT_EQ(recognizer.contactCount(), TouchGestureRecognizer::kMaxContacts);

    recognizer.dispose();
    EXPECT_EQ(recognizer.contactCount(), 0u);
    // A disposed recognizer refuses contacts although it is empty again, so a late touch event
    // cannot bring it back to life.
    EXPECT_FALSE(recognizer.touch({1, 0, 0, 0ms}));
}

} // namespace
} // namespace qelmor::app
