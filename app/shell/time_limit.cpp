/*
 * Races a task against a timer and reports whether the task came first. completesWithin spawns
 * watch to run the task, then suspends on RaceAwaitable, which starts the timer. Both sides share
 * one Race, and whichever settles it first resumes the waiter.
 */
#include "app/shell/time_limit.h"

#include "app/core/tasks.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace qelmor::app {

namespace {

struct Race {
    std::coroutine_handle<> waiter;
    bool finished = false;
    bool timedOut = false;
    std::exception_ptr error;
    TimerHandle timer;

    void wake() {
        // The handle is emptied first, so the waiter cannot be resumed twice.
        if (auto handle = std::exchange(waiter, {})) handle.resume();
    }
};

QCoro::Task<void> watch(QCoro::Task<void> task, std::shared_ptr<Race> race) {
    try {
        co_await std::move(task);
    } catch (...) {
        race->error = std::current_exception();
    }
    // After a timeout the caller already has its false, so a late result or exception is dropped
    // here.
    if (race->timedOut) co_return;
    race->finished = true;
    race->timer.cancel();
    race->wake();
}

class RaceAwaitable {
public:
    RaceAwaitable(std::shared_ptr<Race> race, Milliseconds limit) : race_(std::move(race)), limit_(limit) {}
    // QCoro tasks start at once, so the task may already be done; then no timer is started.
    bool await_ready() const noexcept { return race_->finished; }
    void await_suspend(std::coroutine_handle<> handle) {
        race_->waiter = handle;
        std::weak_ptr<Race> weak = race_;
        race_->timer = scheduler().singleShot(limit_, [weak] {
            auto race = weak.lock();
            if (!race || race->finished) return;
            race->timedOut = true;
            race->wake();
        });
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<Race> race_;
    Milliseconds limit_;
};

} // namespace

QCoro::Task<bool> completesWithin(QCoro::Task<void> task, Milliseconds limit) {
    auto race = std::make_shared<Race>();
    spawn(watch(std::move(task), race), "time-limited step");
    RaceAwaitable wait(race, limit);
    co_await wait;
    if (race->finished && race->error) std::rethrow_exception(race->error);
    co_return race->finished;
}

} // namespace qelmor::app
