import QtQuick
import Qelmor

// A small text button with an icon: hand cursor, focus ring, Enter or
// Space to press; shows a spinner instead of its icon while `busy`.
Item {
    id: button

    property string text
    property url iconSource
    property bool busy: false

    signal activated

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 32
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onEnterPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered ? AppTheme.textButtonHover : "transparent"
    }
    FocusRing {
        anchors.fill: parent
        radius: 8
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            visible: !button.busy
            anchors.verticalCenter: parent.verticalCenter
            svg: button.iconSource
            size: 14
            designUnits: false
            color: AppTheme.navigationAccent
        }
        BusySpinner {
            visible: button.busy
            running: button.busy
            diameter: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            size: 13
            designUnits: false
            color: AppTheme.navigationAccent
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.activated()
    }
}
