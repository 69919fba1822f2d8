pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// A titled group of radio options in a row; `options` are {label, value}.
// A disabled group is grey and ignores selection; choosing the option already
// selected does nothing.
Column {
    id: group

    property string title
    property var options: []
    property var value

    signal chosen(var value)

    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: group.title

    AppText {
        text: group.title
        size: 14
        color: group.enabled ? AppTheme.mainText : AppTheme.disabledContent
    }

    Row {
        spacing: 24
        Repeater {
            model: group.options
            delegate: HoverAble {
                id: option
                required property var modelData
                readonly property bool selected: option.modelData.value === group.value
                objectName: "option_" + option.modelData.label
                width: optionRow.implicitWidth
                height: optionRow.implicitHeight + 8
                activeFocusOnTab: group.enabled
                cursorShape: group.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                Accessible.role: Accessible.RadioButton
                Accessible.name: option.modelData.label
                Accessible.checkable: true
                Accessible.checked: option.selected
                Accessible.onPressAction: option.choose()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        event.accepted = true;
                        option.choose();
                    }
                }

                function choose() {
                    if (group.enabled && !option.selected)
                        group.chosen(option.modelData.value);
                }

                FocusRing {
                    target: option
                    anchors.fill: parent
                    radius: 4
                }

                Row {
                    id: optionRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        radius: 8
                        border.width: 1.5
                        border.color: group.enabled ? AppTheme.accent : AppTheme.disabledContent
                        color: "white"
                        Rectangle {
                            anchors.centerIn: parent
                            width: 8
                            height: 8
                            radius: 4
                            visible: option.selected
                            color: group.enabled ? AppTheme.accent : AppTheme.disabledContent
                        }
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: option.modelData.label
                        size: 14
                        color: group.enabled ? (option.hovered ? AppTheme.accent : AppTheme.mainText) : AppTheme.disabledContent
                    }
                }

                TapHandler {
                    enabled: group.enabled
                    onTapped: option.choose()
                }
            }
        }
    }
}
