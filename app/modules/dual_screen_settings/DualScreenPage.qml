import QtQuick
import Qelmor

// Placeholder until this page is built.
PlaceholderPage {
    objectName: "dualScreenPage"
    title: L10n.texts["dual_screen_setup"]
}
