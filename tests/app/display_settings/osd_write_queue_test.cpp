// The OSD write queue alone on virtual time: a scripted monitor answers its
// sends, so the coalescing, the gap, the retries and the dropped writes are
// seen without the controller or a channel.

#include "app/core/ddc_ci_gate.h"
#include "app/core/method_channel_client.h"
#include "app/modules/display_settings/osd_write_queue.h"
#include "contracts/panel_bridge_display.h"
#include "tests/support/manual_time.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using Outcome = OsdWriteQueue::Outcome;
using Write = OsdWriteQueue::Write;

// One attempt to send, stamped with virtual time in milliseconds. The defaulted equality lets a
// test compare whole sequences, order and spacing included.
struct Sent {
    int64_t displayId;
    int64_t code;
    int64_t value;
    int64_t timeMs;
    bool operator==(const Sent&) const = default;
};

// Monitors 1 and 2; the command is sent as its own VCP code.
class ScriptedMonitors : public QObject {
public:
    // The handlers are given by position, so their order must match the queue's. The queue is a
    // child of this object and is deleted by QObject's destructor, after the members the handlers
    // use have gone, so its teardown must not call them.
    explicit ScriptedMonitors(Scheduler& timers)
        : timers_(timers),
          queue(new OsdWriteQueue(
              timers,
              {[this](const OsdTarget& target) { return attached.contains(*target.displayId); },
               [this](Write write) { return perform(std::move(write)); },
               [this](Write write, bool first) { return failed(std::move(write), first); },
               [this](OsdTarget target, int64_t code, int64_t value) {
                   return sendOnce(std::move(target), code, value);
               },
               [this] { return untilSendable(); }},
              this)) {}

    // A false answer from the gate becomes a ChannelError, so the queue sees an exception instead
    // of going on to send.
    QCoro::Task<void> untilSendable() {
        const bool open = co_await gate.untilOpen(this);
        if (!open) throw ChannelError("ddc_ci_held", "gone");
    }

    // Goes back into the queue: sendWithRetry makes the attempts through sendOnce below and
    // returns the final outcome.
    QCoro::Task<Outcome> perform(Write write) {
        const Outcome outcome = co_await queue->sendWithRetry(write.target, write.command, write.value);
        co_return outcome;
    }
    QCoro::Task<void> failed(Write write, bool first) {
        failures.emplace_back(write.command, first);
        co_return;
    }
    // The attempt is recorded before its result is decided, so refused and failed sends appear in
    // the list too. An unplugged monitor throws before the refusal count is touched; a refusal is
    // a plain false.
    QCoro::Task<bool> sendOnce(OsdTarget target, int64_t code, int64_t value) {
        sent.push_back({*target.displayId, code, value, timers_.now().count()});
        if (unplugged.contains(*target.displayId))
            throw ChannelError(contracts::panel_bridge_display::error::kDisplayNotFound, "gone");
        if (refusals > 0) {
            --refusals;
            co_return false;
        }
        co_return true;
    }

    Scheduler& timers_;
    DdcCiGate gate;
    OsdWriteQueue* queue;
    // A monitor missing here is dropped before any send, while one in the next set passes that
    // check and fails inside the send.
    std::set<int64_t> attached{1, 2};
    std::set<int64_t> unplugged;
    // Counts down over all monitors and commands together, so a test must work out which attempts
    // will use it up.
    int refusals = 0;
    std::vector<Sent> sent;
    std::vector<std::pair<int, bool>> failures;
};

OsdTarget monitor(int64_t id) {
    return OsdTarget{id, 7908, 16704, "monitor " + std::to_string(id), {}};
}

class OsdWriteQueueTest : public testing::ManualTimeTest {
protected:
    void releaseTestObjects() override { monitors.reset(); }
    std::shared_ptr<testing::TaskOutcome<void>> write(int64_t id, int command, int64_t value) {
        return testing::watch(monitors->queue->write(Write{monitor(id), command, value}));
    }
    std::unique_ptr<ScriptedMonitors> monitors = std::make_unique<ScriptedMonitors>(timers);
};

TEST_F(OsdWriteQueueTest, TheNewestValuePerMonitorAndCommandIsSentOneGapApart) {
    const auto first = write(1, 0x62, 10); // sent at once
    write(1, 0x62, 20);
    write(1, 0x10, 40);
    const auto last = write(1, 0x62, 30); // replaces 20, keeps its place before 0x10
    write(2, 0x62, 70);                   // another monitor: a place of its own
    EXPECT_TRUE(monitors->queue->pending(monitor(1), 0x62));
    // All three writes of 0x62 count, including the one already sent and the one replaced,
    // although only a single value still waits.
    EXPECT_EQ(monitors->queue->queuedCount(monitor(1), 0x62), 3u);
    EXPECT_FALSE(monitors->queue->pending(monitor(2), 0x10));
    advance(1000ms);
    // The gap is shared by all monitors: monitor 2 waits until 360 ms even though nothing was sent
    // to it before.
    EXPECT_EQ(
        monitors->sent,
        (std::vector<Sent>{{1, 0x62, 10, 0}, {1, 0x62, 30, 120}, {1, 0x10, 40, 240}, {2, 0x62, 70, 360}}));
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(last->done);
    EXPECT_FALSE(monitors->queue->draining());
    EXPECT_FALSE(monitors->queue->pending(monitor(1), 0x62));
}

TEST_F(OsdWriteQueueTest, WhileWritesMayNotGoOutNothingIsSentAndOnlyTheNewestValuesGoAfter) {
    monitors->gate.setOpen(false);
    // Unlike with an open gate, the first value has not left yet, so 20 and then 30 replace it
    // too. The command keeps its first place, ahead of 0x62.
    const auto first = write(1, 0x10, 10);
    write(1, 0x10, 20);
    write(1, 0x62, 40);
    write(1, 0x10, 30);
    advance(60s);
    EXPECT_TRUE(monitors->sent.empty());
    EXPECT_FALSE(first->done);
    monitors->gate.setOpen(true);
    advance(1000ms);
    EXPECT_EQ(monitors->sent, (std::vector<Sent>{{1, 0x10, 30, 60000}, {1, 0x62, 40, 60120}}));
    // The task of the first write finishes although its own value 10 was replaced and never sent.
    EXPECT_TRUE(first->done);
}

TEST_F(OsdWriteQueueTest, ARefusedWriteIsTriedThreeTimesBackingOff120240And360Ms) {
    // Three refusals are used up by the first command, so the second one succeeds at its first
    // attempt. The waits add up as 120, then 120 + 240 = 360, then 360 + 360 = 720: the last
    // refusal is also followed by its back-off.
    monitors->refusals = 3;
    write(1, 0x62, 10);
    write(1, 0x10, 40);
    advance(2000ms);
    // 0, 120, 360; given up at 720, then the gap before the next write.
    EXPECT_EQ(
        monitors->sent,
        (std::vector<Sent>{{1, 0x62, 10, 0}, {1, 0x62, 10, 120}, {1, 0x62, 10, 360}, {1, 0x10, 40, 840}}));
    EXPECT_EQ(monitors->failures, (std::vector<std::pair<int, bool>>{{0x62, true}}));
}

TEST_F(OsdWriteQueueTest, AFailureIsToldOncePerRoundAndNotAtAllWhenANewerValueFollows) {
    // Six refusals cover two commands with three attempts each. Value 10 fails at 0, 120 and 360
    // and is given up at 720; 0x10 fails at 840, 960 and 1200 and is given up at 1560; 15 then
    // goes out one gap later, at 1680. As the failure of 10 was not told, that of 0x10 is the
    // first of the round.
    monitors->refusals = 6;
    write(1, 0x62, 10);
    write(1, 0x10, 40);
    advance(100ms);
    write(1, 0x62, 15); // queued while 10 is retried: 10's failure is not told
    advance(3000ms);
    EXPECT_EQ(monitors->failures, (std::vector<std::pair<int, bool>>{{0x10, true}}));
    EXPECT_EQ(monitors->sent.back(), (Sent{1, 0x62, 15, 1680}));
}

TEST_F(OsdWriteQueueTest, WritesForAMonitorThatHasGoneAreDroppedNeverRedirected) {
    write(1, 0x62, 10);
    write(1, 0x62, 20);
    write(2, 0x62, 70);
    monitors->attached.erase(1);   // no longer listed: dropped before sending
    monitors->unplugged.insert(2); // still listed, the channel finds it gone: no retry
    advance(1000ms);
    // The dropped 20 still takes its turn at 120, which is why monitor 2 is reached at 240 and not
    // earlier. Neither kind of loss counts as a failure to be told.
    EXPECT_EQ(monitors->sent, (std::vector<Sent>{{1, 0x62, 10, 0}, {2, 0x62, 70, 240}}));
    EXPECT_TRUE(monitors->failures.empty());
    EXPECT_FALSE(monitors->queue->draining());
}

TEST_F(OsdWriteQueueTest, DrainedWaitsForTheWritesQueuedSoFar) {
    const auto idle = testing::watch(monitors->queue->drained());
    EXPECT_TRUE(idle->done);
    write(1, 0x62, 10);
    write(1, 0x10, 40);
    const auto drained = testing::watch(monitors->queue->drained());
    advance(200ms);
    // Both writes have been sent by now, at 0 and 120, but the round also includes the gap after
    // the last one, so it is still open at 200 and over by 400.
    EXPECT_FALSE(drained->done);
    advance(200ms);
    EXPECT_TRUE(drained->done);
}

TEST_F(OsdWriteQueueTest, AQueueWhoseOwnerGoesMidDrainLeavesNoTimerAndCallsNoHandler) {
    monitors->refusals = 1;
    const auto waiting = write(1, 0x62, 10);
    write(1, 0x10, 40);
    monitors.reset(); // in the retry's back-off
    // Whoever waits for a write must be released when the queue is destroyed, not left suspended
    // for good.
    EXPECT_TRUE(waiting->done);
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

} // namespace
} // namespace qelmor::app
