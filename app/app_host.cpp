#include "app/app_host.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace qelmor::app {

bool startRootView(QQuickWindow* window) {
    if (window == nullptr) return false;
    auto* loader = window->findChild<QQuickItem*>(QStringLiteral("rootView"));
    if (loader == nullptr) return false;
    return loader->setProperty("active", true);
}

void stopRootView(QQuickWindow* window) {
    if (window == nullptr) return;
    if (auto* loader = window->findChild<QQuickItem*>(QStringLiteral("rootView")))
        loader->setProperty("active", false);
}

} // namespace qelmor::app
