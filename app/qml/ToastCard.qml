pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// One toast card: white, radius 12, shadow, icon and message.
Item {
    id: card
    objectName: "toastCard"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: card.entry.message

    property ToastEntry entry
    property ToastOverlayHost overlayHost
    property real progress: 0

    readonly property real padding: 16 * ScreenAdapter.radiusFactor
    readonly property point origin: overlayHost.cardOrigin(entry.position, overlayHost.width, overlayHost.height,
                                                           width, height, ScreenAdapter.widthFactor,
                                                           ScreenAdapter.heightFactor)
    readonly property point slide: overlayHost.slideStart(entry.position)

    width: overlayHost.cardWidth(row.implicitWidth + 2 * padding, ScreenAdapter.widthFactor)
    height: row.implicitHeight + 2 * padding
    x: origin.x + (1 - progress) * slide.x * width
    y: origin.y + (1 - progress) * slide.y * height
    opacity: progress

    Behavior on progress {
        enabled: AppTheme.animations
        NumberAnimation {
            duration: 300
            easing.type: Easing.OutCubic
        }
    }
    Component.onCompleted: progress = Qt.binding(() => card.entry.visibleState ? 1 : 0)

    // Shadow: black at alpha 25, offset (0, 2), blur 8, as stacked soft rings.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            x: -index * 2
            y: 2 - index * 2
            width: card.width + index * 4
            height: card.height + index * 4
            radius: 12 * ScreenAdapter.radiusFactor + index * 2
            color: Qt.rgba(0, 0, 0, 0.1 / (index + 1.5))
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12 * ScreenAdapter.radiusFactor
        color: "white"
    }

    MouseArea {
        objectName: "toastTapArea"
        anchors.fill: parent
        onClicked: card.entry.hide()
    }

    Row {
        id: row
        x: card.padding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12 * ScreenAdapter.widthFactor

        AppIcon {
            id: toastIcon
            visible: card.entry.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            iconName: card.entry.icon
            size: 20
            color: card.entry.color
        }
        AppText {
            objectName: "toastMessage"
            anchors.verticalCenter: parent.verticalCenter
            // Wraps within the widest card, its padding and the icon.
            width: Math.min(implicitWidth, 360 * ScreenAdapter.widthFactor,
                            card.overlayHost.cardWidth(1e9, ScreenAdapter.widthFactor) - 2 * card.padding
                            - (toastIcon.visible ? toastIcon.width + row.spacing : 0))
            wrapMode: Text.Wrap
            text: card.entry.message
            size: 14
            weight: 500
            color: AppTheme.toastText
        }
    }
}
