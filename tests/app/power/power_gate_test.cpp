// The DDC/CI gate and the staged re-read after a wake, on virtual time.

#include "app/core/ddc_ci_gate.h"
#include "app/power/power_monitor.h"
#include "app/power/staged_rescan.h"
#include "engine/message_hub.h"
#include "runner/logic/power_channel.h"
#include "tests/support/manual_time.h"
#include "tests/support/task_outcome.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qelmor::testing {
namespace {

using app::DdcCiGate;
using app::StagedRescan;
using namespace std::chrono_literals;

// A transaction that waits for the gate, then records itself.
QCoro::Task<void> transaction(DdcCiGate& gate, const QObject* guard, std::vector<std::string>& log,
                              std::string name) {
    // True means the gate was open or has opened; false means the guard or the gate itself was
    // destroyed during the wait. The name is a by-value parameter because the suspended coroutine
    // can outlive the caller's temporary string.
    const bool open = co_await gate.untilOpen(guard);
    log.push_back(name + (open ? " sent" : " dropped"));
}

TEST(DdcCiGate, HoldsWhileAsleepOrDisplaysOffAndReleasesInOrderOnce) {
    DdcCiGate gate;
    std::vector<std::string> log;
    QObject owner;
    watch(transaction(gate, &owner, log, "awake"));
    EXPECT_EQ(log, (std::vector<std::string>{"awake sent"})) << "an open gate does not suspend";

    int changes = 0;
    QObject::connect(&gate, &DdcCiGate::openChanged, [&] { ++changes; });
    gate.setOpen(false);
    watch(transaction(gate, &owner, log, "first"));
    watch(transaction(gate, &owner, log, "second"));
    // Closing a closed gate must neither release the two waiters nor emit another signal, which
    // the count of changes confirms at the end.
    gate.setOpen(false);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(gate.waiting(), 2);
    // The waiters resume inside this call, in the order in which they began to wait; no event loop
    // or timer is involved.
    gate.setOpen(true);
    EXPECT_EQ(log, (std::vector<std::string>{"awake sent", "first sent", "second sent"}));
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_EQ(changes, 2) << "closed once, opened once";
}

TEST(DdcCiGate, AWaiterWhoseOwnerGoesOrWhoseGateGoesEndsWithFalse) {
    std::vector<std::string> log;
    auto gate = std::make_unique<DdcCiGate>();
    gate->setOpen(false);
    auto owner = std::make_unique<QObject>();
    QObject stays;
    watch(transaction(*gate, owner.get(), log, "owner gone"));
    watch(transaction(*gate, &stays, log, "gate gone"));
    // Destroying the guard ends its own waiter at once, although the gate is still closed. The
    // other waiter has a different guard and goes on waiting.
    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"owner gone dropped"}));
    EXPECT_EQ(gate->waiting(), 1);
    // The gate's end also finishes whoever still waits, so no transaction stays suspended on an
    // object that is gone.
    gate.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"owner gone dropped", "gate gone dropped"}));
}

class StagedRescanTest : public ManualTimeTest {
protected:
    void releaseTestObjects() override { rescan.reset(); }

    // The list Windows reports at each read, in order; the last one repeats.
    std::vector<std::string> lists;
    // Absolute virtual times. The clock is not set back between cases, so a test that runs several
    // subtracts its own start.
    std::vector<app::Milliseconds> readAt;
    int settled = 0;
    std::unique_ptr<StagedRescan> rescan =
        std::make_unique<StagedRescan>(timers, [this]() -> QCoro::Task<std::string> {
            readAt.push_back(timers.now());
            // The read was already counted above, so the first one gets index 0. With the single
            // list {"A"}, the second read gives min(2, 1) - 1 = 0, the same list again. A test
            // must fill lists before the first read, because an empty vector has no last entry to
            // repeat.
            const std::size_t index = std::min(readAt.size(), lists.size()) - 1;
            // A copy: GCC 12 moves from the element a co_return names.
            std::string list = lists[index];
            // A list named "fails" stands for a read that throws instead of answering.
            if (list == "fails") throw std::runtime_error("no answer");
            co_return list;
        });

    void SetUp() override {
        ManualTimeTest::SetUp();
        QObject::connect(rescan.get(), &StagedRescan::settled, [this] { ++settled; });
    }
};

TEST_F(StagedRescanTest, ReadsAtTheStagesUntilTwoReadsAgree) {
    struct Case {
        const char* what;
        std::vector<std::string> lists;
        std::vector<app::Milliseconds> reads;
    };
    // In the failed-read case the A from 2 s is still remembered at 10 s: the two agree, and the
    // read at 30 s is not needed. Where no two reads agree, the rescan still settles once after
    // its last stage.
    const Case cases[] = {
        {"stable at once", {"A"}, {2000ms, 5000ms}},
        {"a monitor comes back late", {"A", "A+B", "A+B"}, {2000ms, 5000ms, 10000ms}},
        {"a failed read proves nothing", {"A", "fails", "A"}, {2000ms, 5000ms, 10000ms}},
        {"never stable: every stage", {"A", "B", "C", "D"}, {2000ms, 5000ms, 10000ms, 30000ms}},
    };
    for (const auto& c : cases) {
        lists = c.lists;
        readAt.clear();
        settled = 0;
        const app::Milliseconds start = timers.now();
        rescan->start();
        // Goes well past the last stage at 30 s, so a surplus read or a second settled signal
        // would be caught.
        advance(60s);
        std::vector<app::Milliseconds> reads;
        for (const auto at : readAt)
            reads.push_back(at - start);
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_EQ(settled, 1) << c.what;
        EXPECT_FALSE(rescan->running()) << c.what;
    }
}

TEST_F(StagedRescanTest, ANewWakeStartsOverAndStopEndsIt) {
    lists = {"A", "B", "C", "D"};
    rescan->start();
    advance(6s); // read at +2 and +5
    // The first wake still had its 10 s stage ahead. Starting again drops it and counts from 6 s,
    // so the next read falls at 6 + 2 = 8 s.
    rescan->start();
    advance(3s); // +2 of the new wake: read at 8 s
    EXPECT_EQ(readAt, (std::vector<app::Milliseconds>{2000ms, 5000ms, 8000ms}));
    rescan->stop();
    advance(60s);
    EXPECT_EQ(readAt.size(), 3u);
    // Stopping is not settling: no signal is sent, and no timer is left behind.
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

// The runner's channel on an inline hub, the monitor over its client.
class PowerMonitorTest : public ManualTimeTest {
protected:
    void releaseTestObjects() override { monitor.reset(); }

    // The order of these members matters: the hub takes both runners, the channel and the client
    // take the hub's messengers, and the monitor takes the client. Each is built after what it
    // uses and destroyed before it.
    engine::InlineTaskRunner platform;
    engine::InlineTaskRunner ui;
    engine::MessageHub hub{platform, ui};
    runner::PowerChannel channel{hub.nativeMessenger()};
    app::PowerApi client{hub.appMessenger(), timers};
    std::unique_ptr<app::PowerMonitor> monitor = std::make_unique<app::PowerMonitor>(client, timers);
    int resumed = 0;

    void SetUp() override {
        ManualTimeTest::SetUp();
        QObject::connect(monitor.get(), &app::PowerMonitor::resumed, [this] { ++resumed; });
        // Started after the connection is made, so that no resumed signal can be missed.
        watch(monitor->start());
    }
};

TEST_F(PowerMonitorTest, TheGateClosesAtOnceAndOpensAMomentAfterTheWake) {
    using platform::windows::PowerEvent;
    EXPECT_TRUE(monitor->gate().isOpen());
    channel.onPowerEvent(PowerEvent::displaysOff);
    EXPECT_FALSE(monitor->gate().isOpen());
    channel.onPowerEvent(PowerEvent::suspend);
    // The machine is awake here, but the gate also needs the displays on, so even 5 s later it
    // stays closed.
    channel.onPowerEvent(PowerEvent::resume);
    advance(5s);
    EXPECT_FALSE(monitor->gate().isOpen()) << "awake with the displays still off";
    EXPECT_EQ(resumed, 0);
    channel.onPowerEvent(PowerEvent::displaysOn);
    // The wait counts from the moment the displays come on, not from the resume event.
    advance(app::PowerMonitor::kWakeSettle - 1ms);
    EXPECT_FALSE(monitor->gate().isOpen()) << "the monitors get their moment";
    advance(1ms);
    EXPECT_TRUE(monitor->gate().isOpen());
    EXPECT_EQ(resumed, 1);

    channel.onPowerEvent(PowerEvent::displaysOff);
    channel.onPowerEvent(PowerEvent::displaysOn);
    advance(1s);
    // This must cancel the opening that is already under way; otherwise the gate would open during
    // the next 5 s with the displays off.
    channel.onPowerEvent(PowerEvent::displaysOff);
    advance(5s);
    EXPECT_FALSE(monitor->gate().isOpen()) << "off again before the moment passed";
    channel.onPowerEvent(PowerEvent::displaysOn);
    advance(5s);
    EXPECT_TRUE(monitor->gate().isOpen());
    EXPECT_EQ(resumed, 1) << "displays coming on is no wake from sleep";
}

TEST_F(PowerMonitorTest, StartedWhileTheMachineSleepsTheGateIsClosedFromTheStart) {
    // Sent before the second monitor exists, so its start() has to learn the current state from
    // the channel and cannot rely on a later event.
    channel.onPowerEvent(platform::windows::PowerEvent::displaysOff);
    auto late = std::make_unique<app::PowerMonitor>(client, timers);
    watch(late->start());
    EXPECT_FALSE(late->gate().isOpen());
    late.reset();
}

} // namespace
} // namespace qelmor::testing
