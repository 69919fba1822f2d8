#include "app/app_host.h"

#include "app/frame/app_theme.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace qelmor::app {

bool startRootView(QQuickWindow* window) {
    if (window == nullptr) return false;
    auto* loader = window->findChild<QQuickItem*>(QStringLiteral("rootView"));
    if (loader == nullptr) return false;
    // Text that names no font of its own (controls that set none, a text laid
    // out before its font binding lands) is in the theme's font too, not the
    // platform's "Sans Serif", which fontconfig could only answer by sorting
    // every installed face.
    AppTheme::installApplicationFont();
    AppTheme::installTextRendering();
    return loader->setProperty("active", true);
}

void stopRootView(QQuickWindow* window) {
    if (window == nullptr) return;
    if (auto* loader = window->findChild<QQuickItem*>(QStringLiteral("rootView")))
        loader->setProperty("active", false);
}

} // namespace qelmor::app
