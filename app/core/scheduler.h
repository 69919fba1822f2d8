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
    // `co_await scheduler.sleep(120ms, this)` resumes after the delay and
    // yields false when `guard` was destroyed meanwhile: check it before
    // touching `this` again.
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
        : scheduler_(scheduler), delay_(delay), guard_(guard), guarded_(guard != nullptr) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        timer_ = scheduler_.singleShot(delay_, [handle] { handle.resume(); });
    }
    bool await_resume() const noexcept { return !guarded_ || !guard_.isNull(); }

private:
    Scheduler& scheduler_;
    Milliseconds delay_;
    QPointer<const QObject> guard_;
    bool guarded_;
    TimerHandle timer_;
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
