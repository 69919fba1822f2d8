import QtQuick
import Qelmor

// The close dialog's layer. Built by the host at the first request, which
// it answers on completion; later requests reach it directly (a connection
// made while a signal is emitted misses that emission).
DialogLayer {
    id: layer
    dialog: closeConfirm

    function ask() {
        layer.holdFocus();
        closeConfirm.ask();
    }

    Component.onCompleted: ask()

    Connections {
        target: ShellDialogs
        function onCloseDialogRequested() {
            layer.ask();
        }
    }

    CloseConfirmDialog {
        id: closeConfirm
    }
}
