import QtQuick
import Qelmor

// One display of the layout, at its place and size: selected in strong
// blue, the others faint; the primary carries its badge. Clickable, and
// focusable with Enter or Space to select it.
Item {
    id: tile
    property var modelData: ({})

    signal activated(int displayIndex)

    readonly property bool selected: modelData.isSelected ?? false
    readonly property real rf: ScreenAdapter.radiusFactor

    objectName: "displayTile_" + (modelData.index ?? -1)
    x: modelData.x
    y: modelData.y
    width: modelData.width
    height: modelData.height
    activeFocusOnTab: true
    // Above its neighbours while focused: tiles touch, and the ring lies outside the tile.
    z: activeFocus ? 1 : 0

    Accessible.role: Accessible.Button
    Accessible.name: modelData.name + (modelData.isMain ? ", " + L10n.texts["main_display_label"] : "")
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: tile.activated(modelData.index)
    Keys.onReturnPressed: tile.activated(modelData.index)
    Keys.onEnterPressed: tile.activated(modelData.index)
    Keys.onSpacePressed: tile.activated(modelData.index)

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: tile.selected ? AppTheme.selectedDisplayTile : AppTheme.displayTileBackground
    }
    AppText {
        anchors.fill: parent
        anchors.margins: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: tile.modelData.name
        size: 22
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        color: tile.selected ? "white" : AppTheme.displayTileText
    }
    Rectangle {
        objectName: "mainBadge"
        visible: tile.modelData.isMain
        x: parent.width - width - 4
        y: 4
        // 45 wide, or as wide as a longer label needs ("Main Display").
        width: Math.max(45, badgeText.implicitWidth + 6)
        height: 18
        radius: 2
        color: AppTheme.primary
        AppText {
            id: badgeText
            objectName: "mainBadgeText"
            anchors.centerIn: parent
            text: L10n.texts["main_display_label"]
            size: 8
            designUnits: false
            color: "white"
        }
    }
    // The hover tint, with a hand cursor.
    Rectangle {
        objectName: "hoverTint"
        anchors.fill: parent
        radius: 4
        color: tile.selected ? AppTheme.primary : AppTheme.displayTileHover
        opacity: hover.hovered ? 0.2 : 0
    }
    FocusRing {
        anchors.fill: parent
        radius: 7
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.activated(tile.modelData.index)
    }
}
