import QtQuick
import Qelmor

// Placeholder until this page is built.
PlaceholderPage {
    objectName: "displaySettingsPage"
    title: L10n.texts["monitor_settings"]
}
