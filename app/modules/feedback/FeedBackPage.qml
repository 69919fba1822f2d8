import QtQuick
import Qelmor

// Placeholder until this page is built: its top bar only.
Rectangle {
    objectName: "feedBackPage"
    color: AppTheme.pageBackground

    PageTopBar {
        width: parent.width
        title: L10n.texts["feedback_title"]
    }
}
