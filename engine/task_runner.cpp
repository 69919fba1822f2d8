#include "engine/task_runner.h"

#include <cstdio>
#include <exception>

namespace qelmor::engine {

WorkerThreadTaskRunner::WorkerThreadTaskRunner(std::string name)
    : name_(std::move(name)), thread_([this] { run(); }) {}

WorkerThreadTaskRunner::~WorkerThreadTaskRunner() {
    stop();
}

void WorkerThreadTaskRunner::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void WorkerThreadTaskRunner::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !runsTasksOnCurrentThread()) return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool WorkerThreadTaskRunner::runsTasksOnCurrentThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void WorkerThreadTaskRunner::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping and drained
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // A task that throws must not take the whole thread down with it.
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[%s] task threw: %s\n", name_.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "[%s] task threw a non-standard exception\n", name_.c_str());
        }
    }
}

} // namespace qelmor::engine
