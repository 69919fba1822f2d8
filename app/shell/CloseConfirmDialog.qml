pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// What closing the window should do, asked when the exit action is "ask".
// Modal; a click outside leaves it open; its texts are fixed.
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
    width: 386
    height: 190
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
        Accessible.name: "关闭确认"

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 56
            spacing: 40

            MarkerChoice {
                id: exitOption
                objectName: "closeOptionExit"
                text: "退出应用"
                exclusive: true
                checked: dialog.selected === dialog.choiceExit
                onActivated: dialog.selected = dialog.choiceExit
                Keys.onPressed: event => dialog.stepOption(event)
                KeyNavigation.tab: minimizeOption
            }
            MarkerChoice {
                id: minimizeOption
                objectName: "closeOptionMinimize"
                text: "最小化到系统托盘"
                exclusive: true
                checked: dialog.selected === dialog.choiceMinimize
                onActivated: dialog.selected = dialog.choiceMinimize
                Keys.onPressed: event => dialog.stepOption(event)
                KeyNavigation.tab: rememberBox
            }
        }

        MarkerChoice {
            id: rememberBox
            objectName: "closeRememberBox"
            x: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            text: "不再提示"
            checked: dialog.remember
            onActivated: dialog.remember = !dialog.remember
            KeyNavigation.tab: cancelButton
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 8

            DialogButton {
                id: cancelButton
                objectName: "closeCancelButton"
                text: "取消"
                filled: false
                onClicked: dialog.finish(dialog.choiceCancel)
                KeyNavigation.tab: confirmButton
            }
            DialogButton {
                id: confirmButton
                objectName: "closeConfirmButton"
                text: "确认"
                filled: true
                onClicked: dialog.finish(dialog.selected)
                KeyNavigation.tab: exitOption
            }
        }
    }
}
