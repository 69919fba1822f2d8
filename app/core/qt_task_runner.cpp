/*
 * Hands each task to Qt as a queued call, so even a post from the context's own thread returns
 * before its task runs.
 */
#include "app/core/qt_task_runner.h"

#include <QMetaObject>
#include <QThread>

namespace qelmor::app {

void QtTaskRunner::post(std::function<void()> task) {
    QObject* context = context_.data();
    if (context == nullptr) return;
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

bool QtTaskRunner::runsTasksOnCurrentThread() const {
    return context_ && context_->thread() == QThread::currentThread();
}

} // namespace qelmor::app
