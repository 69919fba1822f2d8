import QtQuick
import Qelmor

// Placeholder until this page is built.
PlaceholderPage {
    objectName: "freeScreenPage"
    title: L10n.texts["free_screen_setting"]
}
