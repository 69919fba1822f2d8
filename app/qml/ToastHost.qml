pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// The toast overlay of the window. It takes no input itself: the page below
// keeps every click while a toast shows; a tap on the card hides it.
ToastOverlayHost {
    id: host
    objectName: "toastHost"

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
