import QtQuick
import QtQuick.Window
import Qelmor

// The root window. The app frame is built only when start-up reaches its
// last step (startRootView), after the app services are up.
Window {
    id: root
    objectName: "mainWindow"
    title: "Qelmor"
    width: 1200
    height: 800
    visible: false
    color: AppTheme.pageBackground

    Loader {
        objectName: "rootView"
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            TouchApp {}
        }
    }
}
