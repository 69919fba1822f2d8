#pragma once

#include "engine/task_runner.h"

#include <QObject>
#include <QPointer>

namespace qelmor::app {

// Runs posted tasks on the event loop of `context`'s thread (the UI thread).
// Tasks posted after `context` is gone are dropped.
class QtTaskRunner final : public engine::TaskRunner {
public:
    explicit QtTaskRunner(QObject* context) : context_(context) {}
    void post(std::function<void()> task) override;
    bool runsTasksOnCurrentThread() const override;

private:
    QPointer<QObject> context_;
};

} // namespace qelmor::app
