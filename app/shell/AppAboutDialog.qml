import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// About the program, opened from the tray menu: its name, the platform it
// was built for and its version. A click outside closes it, as does its button.
Popup {
    id: dialog
    objectName: "aboutDialog"

    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    width: 400
    // The description's two lines fit the panel without wrapping.
    topPadding: 24
    bottomPadding: 24
    leftPadding: 20
    rightPadding: 20

    onOpened: okButton.forceActiveFocus(Qt.OtherFocusReason)

    background: Rectangle {
        radius: 16
        color: "white"
    }

    Column {
        objectName: "aboutPanel"
        width: parent.width
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: aboutTitle.text

        Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "ic_touch.svg"
                size: 24
                designUnits: false
                color: AppTheme.accent
            }
            AppText {
                id: aboutTitle
                objectName: "aboutTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts["about_title"].replace("{0}", ShellDialogs.programName)
                size: 20
                weight: 500
                designUnits: false
            }
        }
        AppText {
            objectName: "aboutProgramName"
            text: ShellDialogs.programName
            size: 18
            weight: 700
            designUnits: false
        }
        AppText {
            objectName: "aboutVersion"
            text: L10n.texts["about_version"].replace("{0}", ShellDialogs.programVersion)
            size: 14
            designUnits: false
        }
        AppText {
            objectName: "aboutDescription"
            width: parent.width
            wrapMode: Text.Wrap
            text: L10n.texts["about_description"].replace("{0}", ShellDialogs.platformName)
            size: 14
            designUnits: false
        }
        AppText {
            text: L10n.texts["about_features_title"]
            size: 14
            weight: 700
            designUnits: false
        }
        Repeater {
            model: [L10n.texts["about_feature_touch"], L10n.texts["about_feature_displays"], L10n.texts["about_feature_layout"],
                L10n.texts["about_feature_tray"]]
            delegate: AppText {
                required property string modelData
                width: parent.width
                wrapMode: Text.Wrap
                text: modelData
                size: 14
                designUnits: false
            }
        }
        Item {
            width: parent.width
            height: okButton.implicitHeight

            AccentButton {
                id: okButton
                objectName: "aboutOkButton"
                anchors.right: parent.right
                text: L10n.texts["ok"]
                designUnits: false
                onClicked: dialog.close()
            }
        }
    }
}
