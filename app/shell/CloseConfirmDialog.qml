pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// What closing the window should do, asked when the exit action is "ask".
// Modal; a click outside leaves it open.
Popup {
    id: dialog
    objectName: "closeConfirmDialog"

    // The choices as ShellDialogs.finishCloseDialog takes them (CloseAction).
    readonly property int choiceMinimize: 0
    readonly property int choiceExit: 1
    readonly property int choiceCancel: 2

    property int selected: choiceMinimize
    property bool remember: false
    property bool answered: false

    // Opens with "minimise" selected and the box clear.
    function ask() {
        selected = choiceMinimize;
        remember = false;
        answered = false;
        open();
        minimizeOption.forceActiveFocus(Qt.OtherFocusReason);
    }
    // The two options are one choice: an arrow key moves to the other and selects it.
    function stepOption(event: KeyEvent) {
        if (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right && event.key !== Qt.Key_Up
                && event.key !== Qt.Key_Down)
            return;
        event.accepted = true;
        const target = exitOption.activeFocus ? minimizeOption : exitOption;
        target.forceActiveFocus(Qt.TabFocusReason);
        target.activated();
    }
    function finish(choice: int) {
        answered = true;
        ShellDialogs.finishCloseDialog(choice, remember);
        close();
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    // 386 x 190; taller where the texts of the UI language need it (the
    // options one above the other, the box above the buttons).
    width: 386
    height: Math.max(190, options.bottom + 32 + bottomArea.height + 16)
    padding: 0

    onClosed: {
        if (!answered)
            ShellDialogs.dismissCloseDialog();
    }

    background: Rectangle {
        radius: 12
        color: "white"
    }

    Item {
        objectName: "closeConfirmPanel"
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: L10n.texts["close_dialog_title"]

        // Side by side and centred, option 1 on the left; one above the
        // other when they do not fit.
        QtObject {
            id: options
            readonly property bool sideBySide: exitOption.width + 40 + minimizeOption.width <= dialog.width - 40
            readonly property real left: (dialog.width - (sideBySide ? exitOption.width + 40 + minimizeOption.width
                                                                     : Math.max(exitOption.width, minimizeOption.width))) / 2
            readonly property real bottom: minimizeOption.y + minimizeOption.height
        }

        MarkerChoice {
            id: exitOption
            x: options.left
            y: options.sideBySide ? 56 : 32
            objectName: "closeOptionExit"
            text: L10n.texts["close_exit_app"]
            exclusive: true
            checked: dialog.selected === dialog.choiceExit
            onActivated: dialog.selected = dialog.choiceExit
            Keys.onPressed: event => dialog.stepOption(event)
            KeyNavigation.tab: minimizeOption
        }
        MarkerChoice {
            id: minimizeOption
            x: options.sideBySide ? exitOption.x + exitOption.width + 40 : options.left
            y: options.sideBySide ? 56 : exitOption.y + exitOption.height + 8
            objectName: "closeOptionMinimize"
            text: L10n.texts["close_minimize_to_tray"]
            exclusive: true
            checked: dialog.selected === dialog.choiceMinimize
            onActivated: dialog.selected = dialog.choiceMinimize
            Keys.onPressed: event => dialog.stepOption(event)
            KeyNavigation.tab: rememberBox
        }

        Item {
            id: bottomArea
            readonly property bool oneRow: rememberBox.implicitWidth + 16 + buttons.implicitWidth <= dialog.width - 40
            x: 20
            width: dialog.width - 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            height: oneRow ? Math.max(rememberBox.height, buttons.height)
                           : rememberBox.height + 8 + buttons.height
            MarkerChoice {
                id: rememberBox
                objectName: "closeRememberBox"
                y: bottomArea.oneRow ? (bottomArea.height - height) / 2 : 0
                text: L10n.texts["dont_ask_again"]
                checked: dialog.remember
                onActivated: dialog.remember = !dialog.remember
                KeyNavigation.tab: cancelButton
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 8

                AccentButton {
                    id: cancelButton
                    objectName: "closeCancelButton"
                    text: L10n.texts["cancel"]
                    designUnits: false
                    filled: false
                    onClicked: dialog.finish(dialog.choiceCancel)
                    KeyNavigation.tab: confirmButton
                }
                AccentButton {
                    id: confirmButton
                    objectName: "closeConfirmButton"
                    text: L10n.texts["confirm"]
                    designUnits: false
                    filled: true
                    onClicked: dialog.finish(dialog.selected)
                    KeyNavigation.tab: exitOption
                }
            }
        }
    }
}
