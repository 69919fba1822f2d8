#pragma once

#include "app/core/scheduler.h"
#include "app/modules/display_settings/osd_display_target.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qelmor::app {

// The OSD controls' DDC/CI writes, sent one at a time.
//
// The newest value per (monitor, command) waits in the queue, in the order
// the commands were first queued, so a slider drag sends one write per
// round; between two writes the queue waits the gap a monitor needs
// (timing::kDdcCiWriteGap). Each write keeps the monitor it was queued for:
// one whose monitor is no longer attached is dropped, never sent to another.
// What a write does (scaling, the steps before it, the channel call) and what
// follows a failed one are the owner's handlers; the queue sends through
// sendWithRetry, which tries three times, waiting 120, 240 and 360 ms after
// each refusal. When the owner (the parent) goes, no handler is called again.
class OsdWriteQueue : public QObject {
    Q_OBJECT
public:
    enum class Outcome { done, failed, monitorGone };
    struct Write {
        OsdTarget target;
        int command = 0;
        int64_t value = 0;
    };
    struct Handlers {
        // False: the monitor is no longer attached and the write is dropped.
        std::function<bool(const OsdTarget&)> attached;
        // Sends one write (through sendWithRetry).
        std::function<QCoro::Task<Outcome>(Write)> perform;
        // After a write that failed with no newer value for it queued;
        // `firstOfRound`: no failure was told in this drain round yet.
        std::function<QCoro::Task<void>(Write, bool firstOfRound)> failed;
        // One DDC/CI write: true when the monitor took it; throws
        // ChannelError (display_not_found: the monitor has gone).
        std::function<QCoro::Task<bool>(OsdTarget, int64_t vcpCode, int64_t value)> sendOnce;
        // Optional: completes when writes may go out (DDC/CI is held while
        // the machine sleeps). Awaited before each write is taken from the
        // queue, so values set meanwhile replace it and only the newest go.
        std::function<QCoro::Task<void>()> untilSendable = nullptr;
    };
    static constexpr int kAttempts = 3;

    OsdWriteQueue(Scheduler& timers, Handlers handlers, QObject* owner = nullptr);
    ~OsdWriteQueue() override;

    // Queues `value` for the command on that monitor (replacing one still
    // waiting) and completes when the queue has drained.
    QCoro::Task<void> write(Write write);
    // Completes when the writes queued so far have been sent (at once when idle).
    QCoro::Task<void> drained();
    QCoro::Task<Outcome> sendWithRetry(OsdTarget target, int64_t vcpCode, int64_t value);

    // Whether a value for this monitor and command waits or is being sent.
    bool pending(const OsdTarget& target, int command) const;
    // How many values were ever queued for this monitor and command: a
    // reading started before one of them predates it.
    uint64_t queuedCount(const OsdTarget& target, int command) const;
    bool draining() const { return activeDrain_ != nullptr; }

private:
    // One run of the queue, shared by the writers that wait for it.
    struct Drain {
        bool finished = false;
        bool failureTold = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct DrainAwaiter {
        std::shared_ptr<Drain> drain;
        bool await_ready() const noexcept { return drain->finished; }
        void await_suspend(std::coroutine_handle<> handle) { drain->waiters.push_back(handle); }
        void await_resume() const {
            if (drain->error) std::rethrow_exception(drain->error);
        }
    };
    QCoro::Task<void> run(std::shared_ptr<Drain> drain);
    bool ownerAlive() const { return !hadOwner_ || owner_; }

    Scheduler& timers_;
    Handlers handlers_;
    QPointer<QObject> owner_;
    bool hadOwner_;
    // Latest value per command, in first-insertion order (a handful at most).
    std::vector<Write> waiting_;
    std::optional<Write> inFlight_;
    std::map<std::pair<int64_t, int>, uint64_t> queued_;
    std::shared_ptr<Drain> activeDrain_;
};

} // namespace qelmor::app
