import QtQuick
import Qelmor

// A square marker with its label: filled with the accent colour and a white
// check when checked, white with a light grey border otherwise. The marker
// and the label both take the click; Space or Enter too.
Item {
    id: choice

    property string text
    property bool checked: false
    // Radio (one of a group) or check box, for assistive technology.
    property bool exclusive: false

    signal activated

    implicitWidth: row.implicitWidth + 8
    implicitHeight: Math.max(row.implicitHeight, 28)
    activeFocusOnTab: true

    Accessible.role: exclusive ? Accessible.RadioButton : Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: choice.activated()
    Accessible.onToggleAction: choice.activated()

    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()

    FocusRing {
        anchors.fill: parent
    }

    Row {
        id: row
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            objectName: "marker"
            width: 16
            height: 16
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: choice.checked ? AppTheme.accent : "white"
            border.width: choice.checked ? 0 : 1
            border.color: AppTheme.controlBorder

            AppIcon {
                anchors.centerIn: parent
                visible: choice.checked
                iconName: "ic_check.svg"
                size: 12
                designUnits: false
                color: "white"
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: choice.text
            size: 14
            designUnits: false
            color: AppTheme.mainText
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: choice.activated()
    }
}
