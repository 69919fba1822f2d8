import QtQuick
import Qelmor

// Where the shell's dialogs open: above every page of the root view. Each
// dialog is built the first time it is asked for (the root view's first
// frame needs neither, nor the controls they are made of) and kept from then
// on; its layer answers that first request and every later one itself, and
// gives keyboard focus back when the dialog closes.
Item {
    id: host

    Component.onCompleted: ShellDialogs.attachHost()
    Component.onDestruction: ShellDialogs.detachHost()

    Connections {
        target: ShellDialogs
        function onCloseDialogRequested() {
            closeDialog.active = true;
        }
        function onAboutDialogRequested() {
            aboutDialog.active = true;
        }
    }

    Loader {
        id: closeDialog
        anchors.fill: parent
        active: false
        source: "CloseDialogLayer.qml"
    }
    Loader {
        id: aboutDialog
        anchors.fill: parent
        active: false
        source: "AboutDialogLayer.qml"
    }
}
