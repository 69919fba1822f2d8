import QtQuick
import Qelmor

// Where the shell's dialogs open: above every page of the root view.
Item {
    id: host

    Component.onCompleted: ShellDialogs.attachHost()
    Component.onDestruction: ShellDialogs.detachHost()

    Connections {
        target: ShellDialogs
        function onCloseDialogRequested() {
            closeDialog.ask();
        }
        function onAboutDialogRequested() {
            aboutDialog.open();
        }
    }

    CloseConfirmDialog {
        id: closeDialog
    }
    AppAboutDialog {
        id: aboutDialog
    }
}
