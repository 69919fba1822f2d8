import QtQuick
import Qelmor

// A square tile of one mode: icon above label, filled with the accent while
// it is the current mode, faintly blue under the pointer otherwise.
Item {
    id: tile

    property string mode
    property url iconSource
    property string label
    property bool current: false

    signal activated

    readonly property color accent: AppTheme.navigationAccent

    width: 140 * ScreenAdapter.radiusFactor
    height: width
    activeFocusOnTab: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: current
    Accessible.onPressAction: tile.activated()
    Keys.onReturnPressed: tile.activated()
    Keys.onEnterPressed: tile.activated()
    Keys.onSpacePressed: tile.activated()

    Rectangle {
        anchors.fill: parent
        radius: 12 * ScreenAdapter.radiusFactor
        color: tile.current ? tile.accent
                            : (hover.hovered ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.08) : "transparent")
        border.width: 1
        border.color: tile.accent
        Behavior on color {
            enabled: AppTheme.animations
            ColorAnimation {
                duration: 200
            }
        }
    }
    // Two pixels clear of the tile: the current tile is filled with the ring's own colour.
    FocusRing {
        anchors.fill: parent
        anchors.margins: -4
        radius: 16 * ScreenAdapter.radiusFactor
    }
    Column {
        anchors.centerIn: parent
        spacing: 12 * ScreenAdapter.heightFactor
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            svg: tile.iconSource
            size: 40
            color: tile.current ? "white" : tile.accent
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            size: 14
            weight: 500
            color: tile.current ? "white" : tile.accent
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.activated()
    }
}
