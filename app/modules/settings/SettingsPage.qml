import QtQuick
import Qelmor

// Placeholder until this page is built: its top bar only.
Rectangle {
    objectName: "settingsPage"
    color: AppTheme.pageBackground

    PageTopBar {
        width: parent.width
        title: L10n.texts["settings_title"]
    }
}
