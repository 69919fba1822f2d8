import QtQuick
import Qelmor

// A page that a later part of the app fills; it shows its title only.
Rectangle {
    property string title

    color: AppTheme.pageBackground

    AppText {
        anchors.centerIn: parent
        text: parent.title
        size: AppTheme.textStyleSize("titleMedium")
        color: AppTheme.placeholderPageText
    }
}
