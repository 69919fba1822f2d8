import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// A filled button in the pages' accent colour.
Button {
    id: button

    font: AppTheme.font(14 * ScreenAdapter.textFactor, 500)
    leftPadding: 16 * ScreenAdapter.widthFactor
    rightPadding: 16 * ScreenAdapter.widthFactor
    topPadding: 8 * ScreenAdapter.heightFactor
    bottomPadding: 8 * ScreenAdapter.heightFactor

    contentItem: Text {
        text: button.text
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6 * ScreenAdapter.radiusFactor
        color: button.down ? Qt.darker(AppTheme.accent, 1.15) : (button.hovered ? Qt.lighter(AppTheme.accent, 1.1)
                                                                                 : AppTheme.accent)
    }
}
