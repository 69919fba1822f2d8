import QtQuick
import QtQuick.Window
import Qelmor

// The root window; the app frame fills it.
Window {
    id: root
    objectName: "mainWindow"
    title: "Qelmor"
    width: 1200
    height: 800
    visible: false
    color: AppTheme.pageBackground

    TouchApp {
        anchors.fill: parent
    }
}
