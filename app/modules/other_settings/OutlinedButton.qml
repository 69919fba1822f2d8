import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// A button drawn as an outline: grey text and border, the accent colour
// while hovered or pressed.
Button {
    id: button

    readonly property color tint: button.down || button.hovered ? AppTheme.accent : AppTheme.secondaryText

    focusPolicy: Qt.StrongFocus
    font: AppTheme.font(14 * ScreenAdapter.textFactor, 400)
    leftPadding: 20 * ScreenAdapter.widthFactor
    rightPadding: 20 * ScreenAdapter.widthFactor
    topPadding: 8 * ScreenAdapter.heightFactor
    bottomPadding: 8 * ScreenAdapter.heightFactor
    Accessible.name: button.text
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.tint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6 * ScreenAdapter.radiusFactor
        color: "white"
        border.width: 1
        border.color: button.tint
    }

    FocusRing {
        anchors.fill: parent
    }
}
