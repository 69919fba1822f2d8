import QtQuick
import Qelmor

// The top bar of a pushed page: back arrow and title.
Rectangle {
    id: bar
    property string title

    height: 56 * ScreenAdapter.heightFactor
    color: "white"

    HoverAble {
        id: back
        objectName: "backButton"
        x: 12 * ScreenAdapter.widthFactor
        anchors.verticalCenter: parent.verticalCenter
        width: 36 * ScreenAdapter.radiusFactor
        height: width

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: back.hovered ? "#14000000" : "transparent"
        }
        AppIcon {
            anchors.centerIn: parent
            iconName: "ic_back.svg"
            size: 20
        }
        TapHandler {
            onTapped: AppPages.back()
        }
    }

    AppText {
        anchors.left: back.right
        anchors.leftMargin: 8 * ScreenAdapter.widthFactor
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        size: AppTheme.textStyleSize("titleLarge")
        weight: AppTheme.textStyleWeight("titleLarge")
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#E3E2E6"
    }
}
