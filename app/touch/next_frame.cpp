#include "app/touch/next_frame.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace qelmor::app {

void afterNextAppFrame(std::function<void()> callback) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick == nullptr) continue;
            // frameSwapped comes from the render thread; the window as context
            // queues the callback onto the UI thread.
            QObject::connect(quick, &QQuickWindow::frameSwapped, quick, std::move(callback),
                             Qt::SingleShotConnection);
            quick->update();
            return;
        }
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(callback), Qt::QueuedConnection);
}

} // namespace qelmor::app
