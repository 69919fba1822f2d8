import QtQuick
import Qelmor

// Placeholder until this page is built.
PlaceholderPage {
    objectName: "systemDisplayPage"
    title: L10n.texts["system_display_settings"]
}
