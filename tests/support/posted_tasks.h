#pragma once

// Stands in for the UI thread's runner where a test has no event loop for
// it: what other threads post (the preference store's completions) waits
// until the test thread runs it with runAll().

#include "engine/task_runner.h"

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace qelmor::testing {

class PostedTasks final : public engine::TaskRunner {
public:
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    bool runsTasksOnCurrentThread() const override { return true; }
    // Runs what was posted, and what that posts, until nothing is left.
    void runAll() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace qelmor::testing
