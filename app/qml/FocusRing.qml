import QtQuick
import Qelmor

// The keyboard focus ring of a clickable item: a ring in the navigation
// accent around the item it fills, shown while `target` has active focus
// that came from the keyboard (a click that focuses a control shows none).
Rectangle {
    id: ring
    objectName: "focusRing"

    property Item target: parent

    anchors.margins: -2
    color: "transparent"
    border.width: 2
    border.color: AppTheme.navigationAccent
    visible: ring.target !== null && ring.target.activeFocus && KeyboardFocus.ringItem === ring.target
}
