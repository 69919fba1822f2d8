/*
 * Sends monitor writes one after another from a single running task, the drain. write() puts a
 * value in the waiting list, starts run() if no drain is active, and then waits on the shared
 * Drain until the round is over. run() takes entries from the front, passes them to the owner's
 * handlers, reports failures and pauses between sends. The perform handler is expected to come
 * back through sendWithRetry() for the actual attempts. An exception that ends a round is kept in
 * the Drain and rethrown in each writer that waits for it.
 */
#include "app/modules/display_settings/osd_write_queue.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/tasks.h"
#include "app/core/timing.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "contracts/panel_bridge_display.h"

#include <algorithm>

namespace qelmor::app {

namespace {

// A monitor's key: its display, or the maker's model where no display is
// named (-1: display ids are 31-bit).
std::pair<int64_t, int> slotOf(const OsdTarget& target, int command) {
    return {target.displayId.value_or(-1), command};
}

} // namespace

// A null owner_ can mean that there was no owner or that it has been destroyed; hadOwner_ tells
// the two apart for ownerAlive().
OsdWriteQueue::OsdWriteQueue(Scheduler& timers, Handlers handlers, QObject* owner)
    : QObject(owner), timers_(timers), handlers_(std::move(handlers)), owner_(owner), hadOwner_(owner) {}

OsdWriteQueue::~OsdWriteQueue() = default;

bool OsdWriteQueue::pending(const OsdTarget& target, int command) const {
    const auto same = [&](const Write& write) {
        return write.command == command && write.target.sameMonitor(target);
    };
    return (inFlight_ && same(*inFlight_)) || std::any_of(waiting_.begin(), waiting_.end(), same);
}

uint64_t OsdWriteQueue::queuedCount(const OsdTarget& target, int command) const {
    const auto found = queued_.find(slotOf(target, command));
    return found == queued_.end() ? 0 : found->second;
}

QCoro::Task<void> OsdWriteQueue::write(Write write) {
    // Counts values asked for, not writes sent: three values queued while another write is busy
    // add 3, although only the last of them goes out.
    ++queued_[slotOf(write.target, write.command)];
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(), [&](const Write& entry) {
        return entry.command == write.command && entry.target.sameMonitor(write.target);
    });
    // A waiting entry keeps its place and only its value changes: with A=40, B=50 waiting, a new
    // A=60 leaves A=60, B=50.
    if (waiting != waiting_.end())
        waiting->value = write.value;
    else
        waiting_.push_back(write);
    std::shared_ptr<Drain> drain = activeDrain_;
    if (!drain) {
        drain = std::make_shared<Drain>();
        // Set before run() is spawned, because a QCoro task starts at once and may run a long way,
        // even to its end, before spawn() returns. The entry must be in waiting_ by then for the
        // same reason.
        activeDrain_ = drain;
        spawn(run(drain), "OsdWriteQueue.run");
    }
    // Named: GCC 12 destroys a brace-initialised temporary awaiter twice.
    DrainAwaiter finished{drain};
    co_await finished;
}

QCoro::Task<void> OsdWriteQueue::drained() {
    std::shared_ptr<Drain> drain = activeDrain_;
    if (!drain) co_return;
    DrainAwaiter finished{drain};
    co_await finished;
}

QCoro::Task<void> OsdWriteQueue::run(std::shared_ptr<Drain> drain) {
    // The drain ends, and wakes its waiters, whether the queue is still there or not.
    QPointer<OsdWriteQueue> queue(this);
    const auto alive = [&queue] { return queue && queue->ownerAlive(); };
    try {
        while (alive() && !waiting_.empty()) {
            const Write write = waiting_.front();
            // Removed before sending, so a newer value for the same command becomes an entry of
            // its own instead of changing the write under way.
            waiting_.erase(waiting_.begin());
            inFlight_ = write;
            // Stays like this when the monitor is detached, so a dropped write does not reach the
            // failed handler.
            Outcome outcome = Outcome::monitorGone;
            if (handlers_.attached(write.target)) {
                outcome = co_await handlers_.perform(write);
                if (!alive()) break;
            } else {
                Log::warning("⚠️ Windows DDC/CI写入已丢弃(显示器已断开): command=" +
                             osd::hex2(write.command) + ", value=" + std::to_string(write.value) + ", " +
                             targetText(write.target));
            }
            // Has to come before the pending() check below: pending() also counts the write in
            // flight, so this write would find itself there and its failure would not be told.
            inFlight_.reset();
            // A newer value for the same setting follows: that one decides.
            if (outcome == Outcome::failed && !pending(write.target, write.command)) {
                const bool first = !drain->failureTold;
                drain->failureTold = true;
                co_await handlers_.failed(write, first);
                if (!alive()) break;
            }
            const bool gapped = co_await timers_.sleep(timing::kDdcCiWriteGap, this);
            if (!gapped) break;
        }
    } catch (...) {
        drain->error = std::current_exception();
    }
    // The queue is made idle before the waiters wake, since a resumed writer may call write() at
    // once and must then start a new round.
    if (queue) {
        queue->inFlight_.reset();
        if (queue->activeDrain_ == drain) queue->activeDrain_.reset();
    }
    drain->finished = true;
    // Moved to a local, so the loop does not depend on the Drain while resumed code runs.
    const std::vector<std::coroutine_handle<>> waiters = std::move(drain->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

// Pauses 1, 2 and 3 gaps after the refusals, the last one included, so a full failure takes six
// gaps plus the calls. A false and an exception both count as a refusal; only the
// display-not-found error ends the attempts early.
QCoro::Task<OsdWriteQueue::Outcome> OsdWriteQueue::sendWithRetry(OsdTarget target, int64_t vcpCode,
                                                                 int64_t value) {
    std::string lastError = "null";
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // A handler may not contain co_await, so the catch blocks only record what happened and
        // the back-off follows after them.
        bool gone = false;
        try {
            const bool ok = co_await guarded(this, handlers_.sendOnce(target, vcpCode, value));
            if (ok) co_return Outcome::done;
        } catch (const ChannelError& e) {
            lastError = e.what();
            gone = e.code() == contracts::panel_bridge_display::error::kDisplayNotFound;
        } catch (const std::exception& e) {
            lastError = e.what();
        }
        if (gone) co_return Outcome::monitorGone;
        // Back off longer after each refusal: a busy scaler answers again after a while.
        const bool backedOff = co_await timers_.sleep(attempt * timing::kDdcCiWriteGap, this);
        if (!backedOff) co_return Outcome::failed;
    }
    Log::error("❌ Windows DDC/CI设置失败: vcp=" + osd::hex2(vcpCode) + ", value=" + std::to_string(value) +
               ", error=" + lastError);
    co_return Outcome::failed;
}

} // namespace qelmor::app
