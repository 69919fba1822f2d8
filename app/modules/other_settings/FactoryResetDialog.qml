import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The factory-reset confirmation: modal, closed by a tap outside it, Escape
// or cancel (nothing is sent then); "sure" resets the monitor's OSD.
Popup {
    id: dialog
    objectName: "factoryResetDialog"

    required property OtherSettingsController controller

    // Centred on its parent (the page); the modal dim covers the window.
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 400 * ScreenAdapter.widthFactor
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 24 * ScreenAdapter.radiusFactor

    // However it closed, the controller hears of it (a no-op after "sure").
    onClosed: dialog.controller.dismissFactoryResetDialog()

    background: Rectangle {
        radius: 12 * ScreenAdapter.radiusFactor
        color: "white"
    }

    Column {
        width: dialog.availableWidth
        spacing: 20 * ScreenAdapter.heightFactor
        Accessible.role: Accessible.Dialog
        Accessible.name: L10n.texts["factory_reset"]

        AppText {
            objectName: "factoryResetTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.texts["factory_reset"]
            size: 18
            weight: 600
        }
        AppText {
            objectName: "factoryResetMessage"
            width: parent.width
            wrapMode: Text.Wrap
            text: L10n.texts["factory_reset_message"]
            size: 14
        }
        Row {
            anchors.right: parent.right
            spacing: 12 * ScreenAdapter.widthFactor

            OutlinedButton {
                objectName: "factoryResetCancel"
                text: L10n.texts["cancel"]
                onClicked: dialog.controller.dismissFactoryResetDialog()
            }
            Button {
                id: confirm
                objectName: "factoryResetConfirm"
                text: L10n.texts["sure"]
                focusPolicy: Qt.StrongFocus
                font: AppTheme.font(14 * ScreenAdapter.textFactor, 500)
                leftPadding: 20 * ScreenAdapter.widthFactor
                rightPadding: 20 * ScreenAdapter.widthFactor
                topPadding: 8 * ScreenAdapter.heightFactor
                bottomPadding: 8 * ScreenAdapter.heightFactor
                Accessible.name: confirm.text
                Keys.onReturnPressed: confirm.clicked()
                Keys.onEnterPressed: confirm.clicked()
                // The page shows what went wrong, the dialog is gone by then.
                onClicked: dialog.controller.confirmFactoryReset(dialog.parent)

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                contentItem: Text {
                    text: confirm.text
                    font: confirm.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6 * ScreenAdapter.radiusFactor
                    color: confirm.down ? AppTheme.dangerPressed : (confirm.hovered ? AppTheme.dangerHovered : AppTheme.danger)
                }
                FocusRing {
                    anchors.fill: parent
                }
            }
        }
    }
}
