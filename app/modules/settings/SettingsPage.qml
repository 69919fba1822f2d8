pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The app's own settings: what closing the window does, auto start, the
// global shortcuts, the way to the feedback form and the version.
Rectangle {
    id: page
    objectName: "settingsPage"
    color: AppTheme.formPageBackground

    readonly property SettingsControllerHandle handle: SettingsControllerHandle {}
    readonly property SettingsController controller: handle.controller
    readonly property DiagnosticReportControllerHandle reportHandle: DiagnosticReportControllerHandle {}
    readonly property DiagnosticReportController report: reportHandle.controller

    // Going back lets the home page know (the app has no update state).
    Component.onDestruction: page.controller.resetUpdates()

    PageTopBar {
        id: topBar
        width: parent.width
        color: "transparent"
        titleCentred: true
        title: L10n.texts["settings_title"]
    }

    Flickable {
        id: scroller
        anchors.top: topBar.bottom
        anchors.bottom: feedbackSection.top
        width: parent.width
        contentHeight: cards.height + 48 * ScreenAdapter.heightFactor
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            x: 220 * ScreenAdapter.widthFactor
            y: 24 * ScreenAdapter.heightFactor
            width: scroller.width - 440 * ScreenAdapter.widthFactor
            spacing: 16 * ScreenAdapter.heightFactor

            Rectangle {
                objectName: "exitCard"
                width: parent.width
                height: exitColumn.height + 48 * ScreenAdapter.radiusFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                Column {
                    id: exitColumn
                    x: 24 * ScreenAdapter.radiusFactor
                    y: 24 * ScreenAdapter.radiusFactor
                    width: parent.width - 48 * ScreenAdapter.radiusFactor
                    spacing: 12 * ScreenAdapter.heightFactor

                    AppText {
                        text: L10n.texts["software_exit"]
                        size: 16
                        weight: 500
                    }
                    Item {
                        width: parent.width
                        height: exitMenu.implicitHeight

                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.texts["exit_behavior_prompt"]
                            size: 14
                            color: AppTheme.labelText
                        }
                        CustomDropdownMenu {
                            id: exitMenu
                            objectName: "exitActionMenu"
                            anchors.right: parent.right
                            accessibleName: L10n.texts["exit_behavior_prompt"]
                            value: page.controller.exitActionValue
                            items: [
                                { value: 0, text: L10n.texts["exit_action_ask_user"] },
                                { value: 1, text: L10n.texts["exit_action_minimize_to_tray"] },
                                { value: 2, text: L10n.texts["exit_action_exit_app"] }
                            ]
                            onChanged: value => page.controller.chooseExitAction(value)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "autoStartCard"
                width: parent.width
                height: autoStartSwitch.implicitHeight + 48 * ScreenAdapter.radiusFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                AppText {
                    x: 24 * ScreenAdapter.radiusFactor
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.texts["auto_start"]
                    size: 16
                    weight: 500
                }
                ToggleSwitch {
                    id: autoStartSwitch
                    objectName: "autoStartSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 24 * ScreenAdapter.radiusFactor
                    anchors.verticalCenter: parent.verticalCenter
                    // Room around the track for the focus ring.
                    padding: 6
                    trackWidth: 44
                    trackHeight: 24
                    on: page.controller.isAutoStartEnabled
                    Accessible.name: L10n.texts["auto_start"]
                    onRequested: enabled => page.controller.toggleAutoStart(enabled, page)
                }
            }

            Rectangle {
                objectName: "wakeRestoreCard"
                width: parent.width
                height: wakeRestoreSwitch.implicitHeight + 48 * ScreenAdapter.radiusFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                AppText {
                    x: 24 * ScreenAdapter.radiusFactor
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - wakeRestoreSwitch.width - 72 * ScreenAdapter.radiusFactor
                    elide: Text.ElideRight
                    text: L10n.texts["reapply_after_wake"]
                    size: 16
                    weight: 500
                }
                ToggleSwitch {
                    id: wakeRestoreSwitch
                    objectName: "wakeRestoreSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 24 * ScreenAdapter.radiusFactor
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 6
                    trackWidth: 44
                    trackHeight: 24
                    on: page.controller.wakeRestore.enabled
                    Accessible.name: L10n.texts["reapply_after_wake"]
                    onRequested: enabled => page.controller.wakeRestore.setEnabled(enabled)
                }
            }
            ShortcutsCard {
                width: parent.width
            }
        }
    }

    Column {
        id: feedbackSection
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 32 * ScreenAdapter.heightFactor
        bottomPadding: 32 * ScreenAdapter.heightFactor
        spacing: 12 * ScreenAdapter.heightFactor

        Button {
            id: feedbackButton
            objectName: "feedbackButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 112
            height: 36
            padding: 0
            focusPolicy: Qt.StrongFocus
            text: L10n.texts["feedback_title"]
            Accessible.name: text
            onClicked: page.controller.openFeedbackFrom(page)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "ic_vector.svg"
                        size: 16
                        designUnits: false
                        color: AppTheme.accent
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: feedbackButton.text
                        size: 14
                        designUnits: false
                        color: AppTheme.accent
                    }
                }
            }
            background: Rectangle {
                radius: 4
                color: feedbackButton.hovered ? AppTheme.accentHoverTint : "transparent"
                border.width: 1
                border.color: AppTheme.accent

                FocusRing {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 6
                    visible: feedbackButton.visualFocus
                }
            }
        }
        Button {
            id: reportButton
            objectName: "copyDiagnosticReportButton"
            readonly property bool busy: page.report !== null && page.report.busy
            anchors.horizontalCenter: parent.horizontalCenter
            height: 28
            padding: 0
            leftPadding: 8
            rightPadding: 8
            focusPolicy: Qt.StrongFocus
            enabled: page.report !== null && !busy
            text: busy ? L10n.texts["diagnostic_report_collecting"] : L10n.texts["copy_diagnostic_report"]
            Accessible.role: Accessible.Button
            Accessible.name: L10n.texts["copy_diagnostic_report"]
            Accessible.description: busy ? L10n.texts["diagnostic_report_collecting"] : ""
            onClicked: page.report.copyReport(page)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            HoverHandler {
                cursorShape: reportButton.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            contentItem: AppText {
                text: reportButton.text
                size: 14
                designUnits: false
                color: reportButton.enabled ? AppTheme.accent : AppTheme.labelText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: reportButton.hovered && reportButton.enabled ? AppTheme.accentHoverTint : "transparent"

                FocusRing {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 6
                    visible: reportButton.visualFocus
                }
            }
        }
        AppText {
            objectName: "versionLine"
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Through `texts`, so the line follows a language change like every other text.
            text: L10n.texts["software_version"] !== undefined ? L10n.softwareVersion(page.controller.versionDisplay)
                                                                : page.controller.versionDisplay
            size: 14
            color: AppTheme.labelText
        }
    }
}
