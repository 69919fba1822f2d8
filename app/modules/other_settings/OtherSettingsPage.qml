import QtQuick
import Qelmor

// Placeholder until this page is built.
PlaceholderPage {
    objectName: "otherSettingsPage"
    title: L10n.texts["other_settings"]
}
