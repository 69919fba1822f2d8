import QtQuick
import QtQuick.Templates as T

// A shell dialog's layer, filling the dialog host: the parent item of its
// popup. Keyboard focus goes back, once the dialog closes, to where it was
// when it opened.
Item {
    id: layer

    property T.Popup dialog
    // Cleared by QML when that item goes while the dialog is open.
    property Item returnFocus: null
    // A control shows its focus ring only for a keyboard reason: it gets
    // back the reason it had (its own one changes as the dialog takes focus).
    property int returnReason: Qt.OtherFocusReason

    function holdFocus() {
        if (!layer.dialog || layer.dialog.opened)
            return;
        const item = layer.Window.activeFocusItem;
        layer.returnFocus = item;
        // Other items show their ring for any reason.
        const control = item as T.Control;
        layer.returnReason = Qt.OtherFocusReason;
        if (control !== null)
            layer.returnReason = control.focusReason;
    }
    function restoreFocus() {
        const item = layer.returnFocus;
        layer.returnFocus = null;
        if (item === null || !item.visible)
            return;
        item.forceActiveFocus(layer.returnReason);
    }

    Connections {
        target: layer.dialog
        function onClosed() {
            layer.restoreFocus();
        }
    }
}
