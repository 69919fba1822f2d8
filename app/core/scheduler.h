#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qelmor::app {

using Milliseconds = std::chrono::milliseconds;
using namespace std::chrono_literals;

class Scheduler;

// Owns one scheduled timer: destroying or cancelling the handle cancels the
// timer. Controllers keep their timers as TimerHandle members, so a removed
// controller cannot be called back. Safe to outlive its scheduler.
class [[nodiscard]] TimerHandle {
public:
    TimerHandle() = default;
    ~TimerHandle() { cancel(); }
    TimerHandle(TimerHandle&& other) noexcept;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel();
    bool active() const;

private:
    friend class Scheduler;
    TimerHandle(std::weak_ptr<Scheduler*> scheduler, uint64_t id)
        : scheduler_(std::move(scheduler)), id_(id) {}
    std::weak_ptr<Scheduler*> scheduler_;
    uint64_t id_ = 0;
};

// Every delay, timeout and periodic timer of app logic goes through here, so
// tests can run app logic on virtual time (tests/support/manual_scheduler.h).
class Scheduler {
public:
    Scheduler();
    virtual ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Monotonic time since an arbitrary origin.
    virtual Milliseconds now() const = 0;

    TimerHandle singleShot(Milliseconds delay, std::function<void()> callback);
    TimerHandle periodic(Milliseconds interval, std::function<void()> callback);

    class SleepAwaitable;
    // `co_await scheduler.sleep(120ms, this)` resumes after the delay, or at
    // once with false when `guard` is destroyed meanwhile (from its
    // destructor): return without touching `this` then.
    SleepAwaitable sleep(Milliseconds delay, const QObject* guard = nullptr);

    bool isActive(uint64_t id) const;

protected:
    // interval 0 means single-shot. Implementations call fire(id) when due.
    virtual void startTimer(uint64_t id, Milliseconds delay, Milliseconds interval) = 0;
    virtual void stopTimer(uint64_t id) = 0;
    // Runs the callback of `id`; a single-shot timer is forgotten first.
    void fire(uint64_t id);

private:
    friend class TimerHandle;
    struct Entry {
        std::function<void()> callback;
        bool periodic = false;
    };
    TimerHandle add(Milliseconds delay, Milliseconds interval, std::function<void()> callback);
    void cancel(uint64_t id);

    std::shared_ptr<Scheduler*> self_;
    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
};

class Scheduler::SleepAwaitable {
public:
    SleepAwaitable(Scheduler& scheduler, Milliseconds delay, const QObject* guard)
        : scheduler_(&scheduler), delay_(delay), guard_(guard), guarded_(guard != nullptr),
          wait_(std::make_unique<Wait>()) {}
    SleepAwaitable(SleepAwaitable&&) noexcept = default;
    ~SleepAwaitable() {
        if (wait_) QObject::disconnect(wait_->guardGone);
    }

    bool await_ready() const noexcept { return guarded_ && guard_.isNull(); }
    void await_suspend(std::coroutine_handle<> handle) {
        Wait* wait = wait_.get();
        wait->timer = scheduler_->singleShot(delay_, [wait, handle] {
            QObject::disconnect(wait->guardGone);
            handle.resume();
        });
        // The guard's end wakes the sleeper at once (with false) and takes the
        // timer with it, so no timer outlives the object that set it.
        if (guarded_)
            wait->guardGone = QObject::connect(guard_.data(), &QObject::destroyed, [wait, handle] {
                QObject::disconnect(wait->guardGone);
                wait->timer.cancel();
                handle.resume();
            });
    }
    bool await_resume() const noexcept { return !guarded_ || !guard_.isNull(); }

private:
    // Where the callbacks find the wait, whichever copy of the awaiter the
    // coroutine keeps.
    struct Wait {
        TimerHandle timer;
        QMetaObject::Connection guardGone;
    };
    Scheduler* scheduler_;
    Milliseconds delay_;
    QPointer<const QObject> guard_;
    bool guarded_;
    std::unique_ptr<Wait> wait_;
};

// Production scheduler: QTimer on the thread that owns it.
class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;
    Milliseconds now() const override;

protected:
    void startTimer(uint64_t id, Milliseconds delay, Milliseconds interval) override;
    void stopTimer(uint64_t id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide scheduler that app logic uses. Tests install a
// ManualScheduler (tests/support); production installs a QtScheduler at start-up.
Scheduler& scheduler();
void setScheduler(Scheduler* scheduler);

} // namespace qelmor::app
