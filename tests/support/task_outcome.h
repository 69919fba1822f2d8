#pragma once

// Watching a QCoro task from a plain test: watch(task) returns a shared
// outcome that fills in when the task completes (at once for a task that
// never suspends, or when a ManualScheduler advance resumes it).

#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace qelmor::testing {

template <typename T> struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // The value; fails the test through an exception when the task threw or is not done.
    const T& result() const {
        if (error) std::rethrow_exception(error);
        if (!done) throw std::logic_error("task not finished");
        return *value;
    }
};

template <> struct TaskOutcome<void> {
    bool done = false;
    std::exception_ptr error;
    void result() const {
        if (error) std::rethrow_exception(error);
        if (!done) throw std::logic_error("task not finished");
    }
};

namespace detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace detail

template <typename T> std::shared_ptr<TaskOutcome<T>> watch(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    (void)detail::capture(std::move(task), outcome);
    return outcome;
}

} // namespace qelmor::testing
