import QtQuick
import Qelmor

// What the OSD pages show about the monitor besides its values: a busy row
// while it is being read, and, when it does not answer DDC/CI, that state
// with what to do and a retry in place of the controls.
Column {
    id: notice

    required property DisplaySettingsController osd
    readonly property bool reading: notice.osd !== null && notice.osd.monitorState === notice.osd.readingState
    readonly property bool notAnswering: notice.osd !== null && notice.osd.monitorState === notice.osd.notAnsweringState

    spacing: 12 * ScreenAdapter.heightFactor
    visible: notice.reading || notice.notAnswering

    Row {
        objectName: "monitorReading"
        visible: notice.reading
        spacing: 12 * ScreenAdapter.widthFactor
        Accessible.role: Accessible.StatusBar
        Accessible.name: L10n.texts["osd_reading_monitor"]

        BusySpinner {
            anchors.verticalCenter: parent.verticalCenter
            diameter: 20
            running: notice.reading
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.texts["osd_reading_monitor"]
            size: 14
            color: AppTheme.secondaryText
        }
    }

    Rectangle {
        objectName: "monitorNotAnswering"
        visible: notice.notAnswering
        width: notice.width
        height: answerColumn.height + 2 * answerColumn.y
        radius: 12 * ScreenAdapter.radiusFactor
        color: "white"
        // A lasting state of the page, not a notice that goes: a pane.
        Accessible.role: Accessible.Pane
        Accessible.name: L10n.texts["osd_monitor_not_answering"]
        Accessible.description: L10n.texts["osd_monitor_not_answering_hint"]

        Column {
            id: answerColumn
            x: 24 * ScreenAdapter.widthFactor
            y: 24 * ScreenAdapter.heightFactor
            width: parent.width - 2 * x
            spacing: 12 * ScreenAdapter.heightFactor

            AppIcon {
                iconName: "ic_display_setting.svg"
                size: 48
                color: AppTheme.emptyStateIcon
            }
            AppText {
                width: parent.width
                text: L10n.texts["osd_monitor_not_answering"]
                size: 16
                weight: 600
                wrapMode: Text.WordWrap
            }
            AppText {
                width: parent.width
                text: L10n.texts["osd_monitor_not_answering_hint"]
                size: 14
                color: AppTheme.secondaryText
                wrapMode: Text.WordWrap
            }
            OutlinedButton {
                objectName: "monitorRetry"
                text: L10n.texts["osd_retry"]
                onClicked: notice.osd.retryMonitor()
            }
        }
    }
}
