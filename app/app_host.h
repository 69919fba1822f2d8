#pragma once

#include <QString>
#include <QUrl>

class QQuickWindow;

namespace qelmor::app {

// Where the QML root window lives inside the app module.
inline QUrl mainQmlUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Qelmor/qml/Main.qml"));
}

// Builds the root view (TouchApp) inside the main window: the last step of
// start-up. False when the window holds no root view to build.
bool startRootView(QQuickWindow* window);
// Takes the root view down again (before the composition root goes).
void stopRootView(QQuickWindow* window);

} // namespace qelmor::app
