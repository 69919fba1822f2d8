#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qelmor::engine {

// Somewhere to run work: a thread with a queue, or the caller itself.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual bool runsTasksOnCurrentThread() const = 0;
};

// Runs each task at once on the posting thread: the synchronous mode for tests.
class InlineTaskRunner final : public TaskRunner {
public:
    void post(std::function<void()> task) override { task(); }
    bool runsTasksOnCurrentThread() const override { return true; }
};

// One dedicated thread that runs posted tasks in order, one at a time. The
// destructor finishes the tasks already queued, then joins.
class WorkerThreadTaskRunner final : public TaskRunner {
public:
    explicit WorkerThreadTaskRunner(std::string name);
    ~WorkerThreadTaskRunner() override;

    WorkerThreadTaskRunner(const WorkerThreadTaskRunner&) = delete;
    WorkerThreadTaskRunner& operator=(const WorkerThreadTaskRunner&) = delete;

    void post(std::function<void()> task) override;
    bool runsTasksOnCurrentThread() const override;
    // Runs what is queued, then ends the thread; later posts are dropped.
    // Stop it before anything its tasks reference goes away.
    void stop();
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qelmor::engine
