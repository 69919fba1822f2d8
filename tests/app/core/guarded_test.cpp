#include "app/core/guarded.h"
#include "app/core/scheduler.h"
#include "app/core/tasks.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <qcorotask.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qelmor::app;
using qelmor::testing::watch;

namespace {

// Outside work that outlives any owner: answers after `delay` on virtual time.
QCoro::Task<std::string> answerAfter(ManualScheduler& timers, Milliseconds delay, std::string answer) {
    co_await timers.sleep(delay);
    co_return answer;
}

QCoro::Task<void> failAfter(ManualScheduler& timers, Milliseconds delay) {
    co_await timers.sleep(delay);
    throw std::runtime_error("no_reply");
}

// An object whose coroutines touch its members after each wait, as controllers do.
class Owner : public QObject {
public:
    Owner(ManualScheduler& timers, std::vector<std::string>& trace) : timers_(timers), trace_(trace) {}

    QCoro::Task<std::string> read() {
        // A local with a heap buffer: LeakSanitizer sees it if the frame is never freed.
        auto held = std::make_unique<std::string>("held while waiting");
        const std::string answer = co_await guarded(this, answerAfter(timers_, 100ms, "42"));
        last_ = answer;
        trace_.push_back("read went on: " + last_ + ", " + *held);
        co_return answer;
    }
    // A coroutine of the same object awaiting another one of it.
    QCoro::Task<void> readTwice() {
        const std::string first = co_await read();
        trace_.push_back("first read: " + first);
        co_await read();
        trace_.push_back("second read");
    }
    QCoro::Task<void> failing() {
        try {
            co_await guarded(this, failAfter(timers_, 100ms));
        } catch (const std::exception& e) {
            last_ = e.what(); // a member: only reached while the owner lives
            trace_.push_back(std::string("caught: ") + e.what());
        }
    }

private:
    ManualScheduler& timers_;
    std::vector<std::string>& trace_;
    std::string last_;
};

struct GuardedWait : ::testing::Test {
    ManualScheduler timers;
    std::vector<std::string> trace;
};

TEST_F(GuardedWait, PassesTheResultAndTheErrorWhileTheOwnerLives) {
    Owner owner(timers, trace);
    auto read = watch(owner.read());
    auto failed = watch(owner.failing());
    EXPECT_FALSE(read->done);
    timers.advanceBy(100ms);
    EXPECT_EQ(read->result(), "42");
    failed->result();
    EXPECT_EQ(trace, (std::vector<std::string>{"read went on: 42, held while waiting", "caught: no_reply"}));
}

TEST_F(GuardedWait, AGoneOwnersCoroutineNeverGoesOnAndItsAwaiterEndsWithOwnerGone) {
    auto owner = std::make_unique<Owner>(timers, trace);
    auto nested = watch(owner->readTwice());
    auto failed = watch(owner->failing());
    owner.reset(); // destroyed while both wait
    timers.advanceBy(100ms);
    // The work ended; nothing of the owner's ran after it, not even the
    // catch that would have taken the work's own error.
    EXPECT_TRUE(trace.empty());
    ASSERT_TRUE(nested->done);
    ASSERT_TRUE(failed->done);
    EXPECT_THROW(nested->result(), OwnerGone);
    EXPECT_THROW(failed->result(), OwnerGone);
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

TEST_F(GuardedWait, AnOwnerGoneBetweenTwoWaitsEndsAtTheSecond) {
    auto owner = std::make_unique<Owner>(timers, trace);
    auto nested = watch(owner->readTwice());
    timers.advanceBy(100ms);
    EXPECT_EQ(trace.size(), 2u); // the first read and its caller went on
    owner.reset();
    timers.advanceBy(100ms);
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_THROW(nested->result(), OwnerGone);
}

TEST_F(GuardedWait, SpawnEndsAGoneOwnersTaskQuietly) {
    auto owner = std::make_unique<Owner>(timers, trace);
    spawn(owner->readTwice(), "Owner.readTwice");
    owner.reset();
    timers.advanceBy(100ms); // no exception escapes, nothing runs on
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

} // namespace
