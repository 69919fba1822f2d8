import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The monitor's speaker, the touch link's switch and the OSD factory reset.
// Without a listed display only the empty state shows.
Rectangle {
    id: page
    objectName: "otherSettingsPage"

    readonly property OtherSettingsControllerHandle handle: OtherSettingsControllerHandle {}
    readonly property OtherSettingsController controller: handle.controller
    readonly property HidTouchControllerHandle touchHandle: HidTouchControllerHandle {}
    readonly property HidTouchController touch: touchHandle.controller
    readonly property DisplaySettingsControllerHandle osdHandle: DisplaySettingsControllerHandle {}
    readonly property DisplaySettingsController osd: osdHandle.controller
    readonly property real gap: 16 * ScreenAdapter.heightFactor
    readonly property color cardTitleColor: AppTheme.secondaryText
    // The empty state also when no monitor of the maker's can be addressed.
    readonly property bool hasMonitor: page.controller.hasDisplays && page.osd !== null && page.osd.monitorState !== page.osd.noDeviceState
    onOsdChanged: if (page.osd) page.osd.attachNotices(page)
    Component.onCompleted: if (page.osd) page.osd.attachNotices(page)

    color: AppTheme.pageBackground

    Column {
        objectName: "otherSettingsEmptyState"
        Accessible.role: Accessible.StaticText
        Accessible.name: L10n.texts["no_connected_device"]
        anchors.centerIn: parent
        spacing: 16 * ScreenAdapter.heightFactor
        visible: !page.hasMonitor

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "ic_settings.svg"
            size: 96
            color: AppTheme.emptyStateIcon
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.texts["no_connected_device"]
            size: 16
            color: AppTheme.secondaryText
        }
    }

    Flickable {
        id: scroller
        objectName: "otherSettingsContent"
        anchors.fill: parent
        anchors.margins: 32 * ScreenAdapter.radiusFactor
        visible: page.hasMonitor
        contentHeight: cards.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: cards
            width: scroller.width
            spacing: page.gap

            // The monitor the OSD settings act on (the maker's displays only),
            // as on the monitor page.
            CustomDropdownMenu {
                objectName: "monitorSelector"
                accessibleName: L10n.texts["monitor_selector"]
                width: Math.min(cards.width, 360)
                items: page.osd ? page.osd.monitorItems : []
                value: page.osd ? page.osd.shownMonitorIndex : -1
                onChanged: value => page.osd.chooseMonitor(value)
            }

            MonitorStateNotice {
                width: parent.width
                osd: page.osd
            }

            VolumeCard {
                visible: page.osd !== null && page.osd.monitorState !== page.osd.notAnsweringState
                enabled: page.osd !== null && page.osd.monitorState === page.osd.readyState
                width: parent.width
                titleColor: page.cardTitleColor
                volume: page.osd ? page.osd.volume : 0
                muted: page.osd ? page.osd.isMuted : false
                onVolumeMoved: volume => page.osd.updateVolume(volume)
                onMuteRequested: muted => page.osd.updateMute(muted)
            }

            Rectangle {
                id: touchCard
                objectName: "touchCard"
                width: parent.width
                height: touchColumn.height + 2 * touchColumn.y
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                Column {
                    id: touchColumn
                    x: 24 * ScreenAdapter.radiusFactor
                    y: 20 * ScreenAdapter.radiusFactor
                    width: parent.width - 2 * x
                    spacing: 12 * ScreenAdapter.heightFactor

                    AppText {
                        text: L10n.texts["touch_settings"]
                        size: 14
                        color: page.cardTitleColor
                    }
                    Item {
                        width: parent.width
                        height: touchSwitch.height

                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.texts["touch_function"]
                            size: 16
                            weight: 500
                        }
                        ToggleSwitch {
                            id: touchSwitch
                            objectName: "touchSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            on: page.touch !== null && page.touch.autoConnectEnabled
                            Accessible.name: L10n.texts["touch_function"]
                            onRequested: enabled => page.touch.setAutoConnectEnabled(enabled)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "factoryResetCard"
                width: parent.width
                height: resetButton.height + 40 * ScreenAdapter.radiusFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                OutlinedButton {
                    id: resetButton
                    objectName: "factoryResetButton"
                    x: 24 * ScreenAdapter.radiusFactor
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.texts["factory_reset"]
                    // Busy from "sure" until the monitor has been read again.
                    enabled: !page.controller.factoryResetRunning
                    onClicked: page.controller.showFactoryResetDialog()
                }
                BusySpinner {
                    objectName: "factoryResetBusy"
                    anchors.left: resetButton.right
                    anchors.leftMargin: 12 * ScreenAdapter.widthFactor
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: resetButton.height
                    running: page.controller.factoryResetRunning
                    visible: running
                    Accessible.name: L10n.texts["factory_reset"]
                }
            }
        }
    }

    FactoryResetDialog {
        id: resetDialog
        controller: page.controller
    }

    // The controller owns whether the dialog is open; the popup follows it.
    readonly property bool resetDialogWanted: page.controller.factoryResetDialogOpen
    onResetDialogWantedChanged: resetDialogWanted ? resetDialog.open() : resetDialog.close()
}
