#pragma once

#include <QString>
#include <QUrl>

namespace qelmor::app {

// Where the QML root lives inside the app module.
inline QUrl mainQmlUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Qelmor/qml/Main.qml"));
}

} // namespace qelmor::app
