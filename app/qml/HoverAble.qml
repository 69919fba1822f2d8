import QtQuick

// The hover wrapper: `hovered` turns true when the pointer enters and false
// when it leaves; what hovering looks like is up to the content.
Item {
    readonly property alias hovered: handler.hovered

    HoverHandler {
        id: handler
    }
}
