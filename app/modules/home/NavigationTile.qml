import QtQuick
import Qelmor

// One navigation item: icon, gap 12, label, in a rounded tile that is
// tinted with the navigation accent while its page is showing.
HoverAble {
    id: tile
    objectName: "navItem_" + item.labelKey

    property var item
    property bool selected

    signal clicked

    readonly property color accent: AppTheme.navigationAccent
    readonly property color contentColor: selected ? accent : AppTheme.mainText

    height: background.height + 8 * ScreenAdapter.heightFactor

    // Keyboard: Tab reaches the tile, Enter or Space opens its page.
    activeFocusOnTab: true
    cursorShape: Qt.PointingHandCursor
    Accessible.role: Accessible.PageTab
    Accessible.name: label.text
    Accessible.selected: tile.selected
    Accessible.onPressAction: tile.clicked()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true;
            tile.clicked();
        }
    }

    Rectangle {
        id: background
        objectName: "navTile"
        x: 12 * ScreenAdapter.widthFactor
        y: 4 * ScreenAdapter.heightFactor
        width: tile.width - 24 * ScreenAdapter.widthFactor
        height: label.implicitHeight + 24 * ScreenAdapter.heightFactor
        radius: 8 * ScreenAdapter.radiusFactor
        color: tile.selected ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.1)
                             : (tile.hovered ? AppTheme.navigationTileHover : "transparent")
        Behavior on color {
            enabled: AppTheme.animations
            ColorAnimation {
                duration: 200
            }
        }

        FocusRing {
            target: tile
            anchors.fill: parent
            radius: parent.radius + 2
        }

        AppIcon {
            id: icon
            x: 16 * ScreenAdapter.widthFactor
            anchors.verticalCenter: parent.verticalCenter
            svg: tile.item.icon
            size: tile.item.iconSize
            color: tile.selected ? tile.accent : AppTheme.secondaryIcon
            Behavior on color {
                enabled: AppTheme.animations
                ColorAnimation {
                    duration: 200
                }
            }
        }
        AppText {
            id: label
            objectName: "navLabel"
            anchors.left: icon.right
            anchors.leftMargin: 12 * ScreenAdapter.widthFactor
            anchors.right: parent.right
            anchors.rightMargin: 16 * ScreenAdapter.widthFactor
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: L10n.texts[tile.item.labelKey]
            size: 14
            weight: tile.selected ? 600 : 400
            color: tile.contentColor
            Behavior on color {
                enabled: AppTheme.animations
                ColorAnimation {
                    duration: 200
                }
            }
        }
    }

    TapHandler {
        onTapped: tile.clicked()
    }
}
