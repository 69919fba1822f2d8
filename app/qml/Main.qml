import QtQuick
import QtQuick.Window

// The root window. The app frame fills it once built; until then it is an
// empty canvas in the app's background colour.
Window {
    id: root
    objectName: "mainWindow"
    title: "Qelmor"
    width: 1280
    height: 720
    visible: false
    color: "#F5F7FA"
}
