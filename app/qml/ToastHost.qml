pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// The toast overlay of the window: while a toast shows, a transparent layer
// over the whole window takes every tap and hides the toast.
ToastOverlayHost {
    id: host
    objectName: "toastHost"

    MouseArea {
        objectName: "toastTapLayer"
        anchors.fill: parent
        visible: host.entry !== null
        onClicked: host.entry.hide()
    }

    // A new entry builds a new card, so each toast runs its own enter animation.
    Repeater {
        model: host.entry ? [host.entry] : []
        delegate: ToastCard {
            required property ToastEntry modelData
            entry: modelData
            overlayHost: host
        }
    }
}
