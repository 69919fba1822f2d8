import QtQuick
import QtQuick.Templates as T
import Qelmor

// Where the shell's dialogs open: above every page of the root view. Keyboard
// focus goes back, once a dialog closes, to where it was when it opened.
Item {
    id: host

    // Cleared by QML when that item goes while the dialog is open.
    property Item returnFocus: null
    // A control shows its focus ring only for a keyboard reason: it gets
    // back the reason it had (its own one changes as the dialog takes focus).
    property int returnReason: Qt.OtherFocusReason

    function holdFocus() {
        if (closeDialog.opened || aboutDialog.opened)
            return;
        const item = host.Window.activeFocusItem;
        host.returnFocus = item;
        // Other items show their ring for any reason.
        const control = item as T.Control;
        host.returnReason = Qt.OtherFocusReason;
        if (control !== null)
            host.returnReason = control.focusReason;
    }
    function restoreFocus() {
        if (closeDialog.opened || aboutDialog.opened)
            return;
        const item = host.returnFocus;
        host.returnFocus = null;
        if (item === null || !item.visible)
            return;
        item.forceActiveFocus(host.returnReason);
    }

    Component.onCompleted: ShellDialogs.attachHost()
    Component.onDestruction: ShellDialogs.detachHost()

    Connections {
        target: ShellDialogs
        function onCloseDialogRequested() {
            host.holdFocus();
            closeDialog.ask();
        }
        function onAboutDialogRequested() {
            host.holdFocus();
            aboutDialog.open();
        }
    }

    CloseConfirmDialog {
        id: closeDialog
        onClosed: host.restoreFocus()
    }
    AppAboutDialog {
        id: aboutDialog
        onClosed: host.restoreFocus()
    }
}
