import QtQuick
import QtQuick.Templates as T
import Qelmor

// A shell dialog's layer, filling the dialog host: the parent item of its
// popup. Keyboard focus goes back, once the dialog closes, to where it was
// when it opened.
Item {
    id: layer

    property T.Popup dialog
    // Cleared by QML when that item goes while the dialog is open.
    property Item returnFocus: null
    // The focus ring shows only for a keyboard reason: the item gets back
    // a keyboard reason when its ring showed.
    property int returnReason: Qt.OtherFocusReason

    function holdFocus() {
        if (!layer.dialog || layer.dialog.opened)
            return;
        const item = layer.Window.activeFocusItem;
        layer.returnFocus = item;
        layer.returnReason = item !== null && KeyboardFocus.ringItem === item ? Qt.TabFocusReason : Qt.OtherFocusReason;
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
