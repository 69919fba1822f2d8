pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The global shortcuts: one row per action with its keys. Activating the
// keys button waits for a combination (Escape gives up); a refusal shows its
// reason under the row; Clear takes the keys away.
Rectangle {
    id: card
    objectName: "shortcutsCard"

    readonly property HotkeyControllerHandle handle: HotkeyControllerHandle {}
    readonly property HotkeyController controller: handle.controller
    // The row waiting for its keys, -1 for none.
    property int capturing: -1

    height: shortcutColumn.height + 48 * ScreenAdapter.radiusFactor
    radius: 12 * ScreenAdapter.radiusFactor
    color: "white"

    Column {
        id: shortcutColumn
        x: 24 * ScreenAdapter.radiusFactor
        y: 24 * ScreenAdapter.radiusFactor
        width: parent.width - 48 * ScreenAdapter.radiusFactor
        spacing: 12 * ScreenAdapter.heightFactor

        AppText {
            text: L10n.texts["shortcuts_title"]
            size: 16
            weight: 500
        }
        AppText {
            objectName: "shortcutsUnavailable"
            visible: card.controller !== null && !card.controller.available
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: L10n.texts["shortcuts_unavailable"]
            size: 14
            color: AppTheme.labelText
        }
        Item {
            visible: card.controller !== null && card.controller.available
            width: parent.width
            height: indicatorSwitch.implicitHeight

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts["shortcut_indicator"]
                size: 14
                color: AppTheme.labelText
            }
            ToggleSwitch {
                id: indicatorSwitch
                objectName: "shortcutIndicatorSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                padding: 6
                trackWidth: 44
                trackHeight: 24
                on: card.controller !== null && card.controller.indicator.enabled
                Accessible.name: L10n.texts["shortcut_indicator"]
                onRequested: enabled => card.controller.setIndicatorEnabled(enabled)
            }
        }
        Repeater {
            model: card.controller !== null && card.controller.available ? card.controller.shortcuts : []

            Column {
                id: row
                required property var modelData
                required property int index
                readonly property bool waiting: card.capturing === index
                readonly property string label: L10n.texts[modelData.labelKey]

                width: shortcutColumn.width
                spacing: 4

                Item {
                    width: parent.width
                    height: keysButton.height

                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.label
                        size: 14
                        color: AppTheme.labelText
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8

                        Button {
                            id: keysButton
                            objectName: "shortcutKeys_" + row.modelData.name
                            width: 180
                            height: 32
                            focusPolicy: Qt.StrongFocus
                            text: row.waiting ? L10n.texts["shortcut_press_keys"]
                                              : (row.modelData.keys !== "" ? row.modelData.keys
                                                                           : L10n.texts["shortcut_none"])
                            Accessible.name: row.label + ": " + text
                            Accessible.description: row.modelData.problemKey !== ""
                                                    ? L10n.texts[row.modelData.problemKey] : ""
                            onClicked: {
                                card.capturing = row.index;
                                forceActiveFocus();
                            }
                            onActiveFocusChanged: if (!activeFocus && row.waiting) card.capturing = -1
                            Keys.onPressed: event => {
                                if (!row.waiting) {
                                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                            || event.key === Qt.Key_Space) {
                                        card.capturing = row.index;
                                        event.accepted = true;
                                    }
                                    return;
                                }
                                event.accepted = true;
                                if (event.key === Qt.Key_Escape) {
                                    card.capturing = -1;
                                    return;
                                }
                                if (event.key === Qt.Key_Control || event.key === Qt.Key_Alt
                                        || event.key === Qt.Key_Shift || event.key === Qt.Key_Meta)
                                    return;
                                card.capturing = -1;
                                card.controller.assignPressed(row.index, event.key, event.modifiers);
                            }

                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                            contentItem: Text {
                                text: keysButton.text
                                font: AppTheme.font(14 * ScreenAdapter.textFactor, 400)
                                color: row.waiting ? AppTheme.accent : AppTheme.mainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                            background: Rectangle {
                                radius: 6
                                color: keysButton.hovered ? AppTheme.plainButtonHover : "transparent"
                                border.width: 1
                                border.color: row.waiting ? AppTheme.accent : AppTheme.labelText

                                FocusRing {
                                    target: keysButton
                                    anchors.fill: parent
                                    anchors.margins: -3
                                    radius: 9
                                }
                            }
                        }
                        AccentButton {
                            objectName: "shortcutClear_" + row.modelData.name
                            filled: false
                            enabled: row.modelData.keys !== ""
                            opacity: enabled ? 1 : 0.4
                            text: L10n.texts["shortcut_clear"]
                            Accessible.name: L10n.texts["shortcut_clear"] + ": " + row.label
                            onClicked: card.controller.clearRow(row.index)
                        }
                    }
                }
                AppText {
                    objectName: "shortcutProblem_" + row.modelData.name
                    visible: row.modelData.problemKey !== ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: row.modelData.problemKey !== "" ? L10n.texts[row.modelData.problemKey] : ""
                    size: 13
                    color: AppTheme.errorNotice
                }
            }
        }
    }
}
