import QtQuick
import Qelmor

// A selectable square tile: a 40-pixel icon above its label. Selected: filled
// accent with white content; otherwise an accent outline, tinted while
// hovered. A disabled tile is grey, ignores taps and keeps the normal cursor.
HoverAble {
    id: tile

    property string label
    property string iconName
    property bool selected: false

    signal tapped

    readonly property color accent: AppTheme.accent
    readonly property color contentColor: tile.selected ? "white" : (tile.enabled ? tile.accent : AppTheme.disabledContent)

    width: 96 * ScreenAdapter.radiusFactor
    height: width
    activeFocusOnTab: tile.enabled
    cursorShape: tile.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    Accessible.role: Accessible.RadioButton
    Accessible.name: tile.label
    Accessible.checkable: true
    Accessible.checked: tile.selected
    Accessible.onPressAction: tile.activate()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true;
            tile.activate();
        }
    }

    function activate() {
        if (tile.enabled)
            tile.tapped();
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 8 * ScreenAdapter.radiusFactor
        color: tile.selected ? tile.accent : (!tile.enabled ? AppTheme.disabledTileBackground : (tile.hovered ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.08) : "white"))
        border.width: tile.selected ? 0 : 1
        border.color: tile.enabled ? tile.accent : AppTheme.controlBorder

        FocusRing {
            target: tile
            anchors.fill: parent
            radius: parent.radius + 2
        }

        Column {
            anchors.centerIn: parent
            spacing: 8 * ScreenAdapter.heightFactor
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: tile.iconName
                size: 40
                color: tile.contentColor
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.label
                size: 13
                color: tile.contentColor
            }
        }
    }

    TapHandler {
        enabled: tile.enabled
        onTapped: tile.activate()
    }
}
