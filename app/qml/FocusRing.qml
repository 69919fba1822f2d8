import QtQuick
import Qelmor

// The keyboard focus ring of a clickable item: a ring in the navigation
// accent around the item it fills, shown while `target` has active focus.
// The mouse never gives these items focus, so only keyboard users see it.
Rectangle {
    id: ring
    objectName: "focusRing"

    property Item target: parent

    anchors.margins: -2
    color: "transparent"
    border.width: 2
    border.color: AppTheme.navigationAccent
    visible: ring.target !== null && ring.target.activeFocus
}
