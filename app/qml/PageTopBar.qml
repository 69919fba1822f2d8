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

        activeFocusOnTab: true
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        // The page's title follows in the description.
        Accessible.name: L10n.texts["back"]
        Accessible.description: bar.title
        Accessible.onPressAction: AppPages.back()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true;
                AppPages.back();
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: back.hovered ? "#14000000" : "transparent"
        }
        FocusRing {
            anchors.fill: parent
            radius: width / 2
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
        Accessible.role: Accessible.Heading
        Accessible.name: bar.title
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
