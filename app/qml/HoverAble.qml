import QtQuick

// The hover wrapper: `hovered` turns true when the pointer enters and false
// when it leaves; what hovering looks like is up to the content. Clickable
// wrappers set `cursorShape: Qt.PointingHandCursor`.
Item {
    readonly property alias hovered: handler.hovered
    property alias cursorShape: handler.cursorShape

    HoverHandler {
        id: handler
    }
}
