import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// About QELMOR, opened from the tray menu. Its texts are fixed; a click
// outside closes it, as does its button.
Popup {
    id: dialog
    objectName: "aboutDialog"

    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    width: 400
    // The description's two lines fit the panel without wrapping.
    topPadding: 24
    bottomPadding: 24
    leftPadding: 20
    rightPadding: 20

    onOpened: okButton.forceActiveFocus(Qt.OtherFocusReason)

    background: Rectangle {
        radius: 16
        color: "white"
    }

    Column {
        objectName: "aboutPanel"
        width: parent.width
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: "关于 QELMOR"

        Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "ic_touch.svg"
                size: 24
                designUnits: false
                color: "#1677FF"
            }
            AppText {
                objectName: "aboutTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "关于 QELMOR"
                size: 20
                weight: 500
                designUnits: false
            }
        }
        AppText {
            text: "QELMOR"
            size: 18
            weight: 700
            designUnits: false
        }
        AppText {
            text: "版本: 1.0.0"
            size: 14
            designUnits: false
        }
        AppText {
            objectName: "aboutDescription"
            width: parent.width
            wrapMode: Text.Wrap
            text: "一款专为 QELMOR 触摸显示器设计的 macOS 应用程序，\n提供完整的触摸屏支持和系统显示设置功能。"
            size: 14
            designUnits: false
        }
        AppText {
            text: "主要功能："
            size: 14
            weight: 700
            designUnits: false
        }
        Repeater {
            model: ["• 完整的触摸事件处理和手势识别", "• 多显示器环境支持", "• 可视化显示器布局管理", "• 系统托盘最小化支持"]
            delegate: AppText {
                required property string modelData
                text: modelData
                size: 14
                designUnits: false
            }
        }
        Item {
            width: parent.width
            height: okButton.implicitHeight

            DialogButton {
                id: okButton
                objectName: "aboutOkButton"
                anchors.right: parent.right
                text: "确定"
                onClicked: dialog.close()
            }
        }
    }
}
