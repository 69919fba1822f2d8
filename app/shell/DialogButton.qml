import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// A dialog's button: filled in the accent colour, or plain text.
Button {
    id: button

    property bool filled: true

    font: AppTheme.font(14, 500)
    leftPadding: 16
    rightPadding: 16
    topPadding: 6
    bottomPadding: 6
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
        radius: 6
        color: !button.filled ? (button.hovered ? AppTheme.plainButtonHover : "transparent")
                              : (button.down ? Qt.darker(AppTheme.accent, 1.15)
                                             : (button.hovered ? Qt.lighter(AppTheme.accent, 1.1) : AppTheme.accent))

        // Clear of the button, so it shows on the filled one as well.
        FocusRing {
            anchors.fill: parent
            anchors.margins: -3
            radius: 9
            visible: button.visualFocus
        }
    }
}
