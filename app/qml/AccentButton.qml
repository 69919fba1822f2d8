import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// A button filled in the accent colour, or plain text (`filled: false`).
// Sizes are design units scaled to the screen; a dialog, drawn in logical
// pixels, sets `designUnits: false` and gets the denser dialog padding.
Button {
    id: button

    property bool filled: true
    property bool designUnits: true

    font: AppTheme.font(14 * (designUnits ? ScreenAdapter.textFactor : 1), 500)
    leftPadding: 16 * (designUnits ? ScreenAdapter.widthFactor : 1)
    rightPadding: leftPadding
    topPadding: designUnits ? 8 * ScreenAdapter.heightFactor : 6
    bottomPadding: topPadding
    Accessible.name: text

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.filled ? "white" : AppTheme.mainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6 * (button.designUnits ? ScreenAdapter.radiusFactor : 1)
        color: !button.filled ? (button.hovered ? AppTheme.plainButtonHover : "transparent")
                              : (button.down ? Qt.darker(AppTheme.accent, 1.15)
                                             : (button.hovered ? Qt.lighter(AppTheme.accent, 1.1) : AppTheme.accent))

        // Clear of the button, so it shows on the filled one as well.
        FocusRing {
            target: button
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
        }
    }
}
