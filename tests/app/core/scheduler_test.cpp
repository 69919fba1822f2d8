/*
 * Pins down how timers and coroutine sleeps behave, mostly on ManualScheduler, whose clock the
 * tests move with advanceBy so that exact firing times can be checked. A timer lives as long as
 * its TimerHandle, so the tests keep handles in locals and cancel, reassign or drop them to end
 * timers. The coroutines suspend in sleep and are resumed from inside advanceBy. QtScheduler is
 * run on a real event loop, and the last test follows an exception from a spawned task into the
 * log.
 */
#include "app/core/log.h"
#include "app/core/scheduler.h"
#include "app/core/tasks.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <qcorotask.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace qelmor::app;

namespace {

TEST(ManualScheduler, FiresInTimeOrderFifoOnTiesIncludingTimersAddedByCallbacks) {
    ManualScheduler s;
    std::vector<std::string> fired;
    TimerHandle late = s.singleShot(300ms, [&] { fired.push_back("300"); });
    TimerHandle tieA = s.singleShot(100ms, [&] { fired.push_back("100a"); });
    TimerHandle chained;
    TimerHandle tieB = s.singleShot(100ms, [&] {
        fired.push_back("100b");
        // Due at 100 ms, the current virtual time, so it still fires within the same advanceBy,
        // behind the timers already due. The handle is stored outside the callback because letting
        // it go would end the timer.
        chained = s.singleShot(0ms, [&] { fired.push_back("100c"); });
    });
    s.advanceBy(299ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"100a", "100b", "100c"}));
    EXPECT_EQ(s.now(), 299ms);
    s.advanceBy(1ms);
    EXPECT_EQ(fired.back(), "300");
    EXPECT_FALSE(late.active());
}

TEST(ManualScheduler, PeriodicTimerRepeatsUntilCancelledOrDestroyed) {
    ManualScheduler s;
    int ticks = 0;
    {
        TimerHandle check = s.periodic(3000ms, [&] { ++ticks; });
        // A deadline equal to the new time counts: ticks fall at 3000, 6000 and 9000 ms.
        s.advanceBy(9000ms);
        EXPECT_EQ(ticks, 3);
        check.cancel();
        s.advanceBy(9000ms);
        EXPECT_EQ(ticks, 3);
        check = s.periodic(1000ms, [&] { ++ticks; });
        s.advanceBy(1000ms);
        EXPECT_EQ(ticks, 4);
    } // handle destroyed: timer gone
    s.advanceBy(5000ms);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(s.pendingTimers(), 0u);
}

TEST(ManualScheduler, CallbackMayCancelItsOwnPeriodicTimer) {
    ManualScheduler s;
    int ticks = 0;
    TimerHandle timer;
    // The handle is declared first so the callback can reach it by reference. Ticks come at 10 and
    // 20 ms, and the remaining 80 ms add none.
    timer = s.periodic(10ms, [&] {
        if (++ticks == 2) timer.cancel();
    });
    s.advanceBy(100ms);
    EXPECT_EQ(ticks, 2);
}

TEST(ManualScheduler, HandleOutlivingSchedulerIsHarmless) {
    // Declared outside the block so that it is destroyed after the scheduler.
    TimerHandle handle;
    {
        ManualScheduler s;
        handle = s.singleShot(10ms, [] {});
    }
    EXPECT_FALSE(handle.active());
    handle.cancel();
}

// Both references are kept in the coroutine frame, so the scheduler and the vector must outlive
// the task. Sleeps of 120, 240 and 360 ms end at 120, 360 and 720 ms.
QCoro::Task<void> retryLikeSequence(Scheduler& s, std::vector<Milliseconds>& wokeAt) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        co_await s.sleep(attempt * 120ms);
        wokeAt.push_back(s.now());
    }
}

TEST(ManualScheduler, CoroutineWithSeveralSleepsCompletesAtExactVirtualTime) {
    ManualScheduler s;
    std::vector<Milliseconds> wokeAt;
    auto task = qelmor::testing::watch(retryLikeSequence(s, wokeAt));
    s.advanceBy(119ms);
    EXPECT_TRUE(wokeAt.empty());
    s.advanceBy(1ms);
    EXPECT_EQ(wokeAt, (std::vector<Milliseconds>{120ms}));
    // One jump to 1120 ms covers two sleeps, yet each wake-up reads its own deadline from now(),
    // not the end of the jump.
    s.advanceBy(1000ms);
    EXPECT_EQ(wokeAt, (std::vector<Milliseconds>{120ms, 360ms, 720ms}));
    EXPECT_TRUE(task->done);
}

QCoro::Task<bool> sleepGuarded(Scheduler& s, const QObject* guard) {
    co_return co_await s.sleep(50ms, guard);
}

TEST(ManualScheduler, GuardedSleepReportsWhetherOwnerSurvived) {
    ManualScheduler s;
    auto owner = std::make_unique<QObject>();
    auto survived = qelmor::testing::watch(sleepGuarded(s, owner.get()));
    auto* gone = new QObject;
    auto died = qelmor::testing::watch(sleepGuarded(s, gone));
    delete gone; // wakes its sleeper at once and takes the timer with it
    EXPECT_TRUE(died->done);
    // The timer left is the surviving owner's.
    EXPECT_EQ(s.pendingTimers(), 1u);
    s.advanceBy(50ms);
    EXPECT_TRUE(survived->result());
    EXPECT_FALSE(died->result());
}

// --- QtScheduler on a real event loop (waits for conditions, asserts no durations)

QCoreApplication& application() {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "app_core_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again after the loop, so a condition met in the last pass before the 5 s limit still
    // counts.
    return done();
}

TEST(QtScheduler, PeriodicTimerReArmsAfterEachTickUntilItCancelsItself) {
    application();
    QtScheduler s;
    int ticks = 0;
    TimerHandle periodic;
    periodic = s.periodic(1ms, [&] {
        if (++ticks == 3) periodic.cancel();
    });
    ASSERT_TRUE(processEventsUntil([&] { return ticks == 3; }));
    // Later single shots fire, the cancelled periodic timer does not.
    bool later = false;
    // Longer than the 1 ms period, which gives a periodic timer that was still running time to
    // tick first.
    TimerHandle sentinel = s.singleShot(5ms, [&] { later = true; });
    ASSERT_TRUE(processEventsUntil([&] { return later; }));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(periodic.active());
}

QCoro::Task<void> failAfterASleep(Scheduler& s) {
    // Suspending first makes the throw happen during advanceBy, after spawn has returned to its
    // caller.
    co_await s.sleep(10ms);
    throw std::runtime_error("display list unreadable");
}

TEST(Spawn, AnExceptionEscapingTheTaskIsLoggedWithItsName) {
    ManualScheduler s;
    ::testing::internal::CaptureStderr();
    spawn(failAfterASleep(s), "SystemDisplayController.loadDisplayInfo");
    s.advanceBy(10ms);
    // Must come before the capture ends, so that the logged line is in the captured text.
    Log::flush();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("[E] ❌ SystemDisplayController.loadDisplayInfo: display list unreadable"),
              std::string::npos)
        << logged;
}

} // namespace
