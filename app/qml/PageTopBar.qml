import QtQuick
import Qelmor

// The top bar of a pushed page: back arrow and title.
Rectangle {
    id: bar
    property string title
    // The title centred in the bar, or next to the back arrow.
    property bool titleCentred: false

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
            color: back.hovered ? AppTheme.iconButtonHover : "transparent"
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
        objectName: "pageTitle"
        Accessible.role: Accessible.Heading
        Accessible.name: bar.title
        anchors.left: bar.titleCentred ? undefined : back.right
        anchors.leftMargin: 8 * ScreenAdapter.widthFactor
        anchors.horizontalCenter: bar.titleCentred ? parent.horizontalCenter : undefined
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        size: AppTheme.textStyleSize("titleLarge")
        weight: AppTheme.textStyleWeight("titleLarge")
    }

    // A bar drawn over the page's own background has no edge to mark.
    Rectangle {
        visible: bar.color.a > 0
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.topBarDivider
    }
}
