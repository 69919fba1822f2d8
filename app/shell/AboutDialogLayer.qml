import QtQuick
import Qelmor

// The About dialog's layer, built and answering like CloseDialogLayer.
DialogLayer {
    id: layer
    dialog: about

    function show() {
        layer.holdFocus();
        about.open();
    }

    Component.onCompleted: show()

    Connections {
        target: ShellDialogs
        function onAboutDialogRequested() {
            layer.show();
        }
    }

    AppAboutDialog {
        id: about
    }
}
