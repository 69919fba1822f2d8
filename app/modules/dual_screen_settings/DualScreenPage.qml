pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// The companion monitor's dual-screen mode (three tiles) and its top-screen
// rotation (three options, only in mirror mode). The controller goes with
// the page, so every visit reads both values afresh.
Rectangle {
    id: page
    objectName: "dualScreenPage"
    color: AppTheme.monitorPageBackground

    readonly property DualScreenControllerHandle dualHandle: DualScreenControllerHandle {}
    readonly property DualScreenController dual: dualHandle.controller
    // Mirror as read from the monitor: the rotation waits for it.
    readonly property bool mirror: page.dual !== null && page.dual.modeKnown && page.dual.dualScreenMode === 0
    readonly property bool absent: page.dual !== null && page.dual.companionAbsent
    // Another companion's values are on their way: nothing to tap meanwhile.
    readonly property bool reading: page.dual !== null && page.dual.isReading

    Column {
        objectName: "dualScreenEmpty"
        visible: page.absent
        anchors.centerIn: parent
        spacing: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: L10n.texts["no_connected_device"]
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "ic_dual_screen_setting.svg"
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
        visible: !page.absent
        anchors.fill: parent
        anchors.margins: 32 * ScreenAdapter.widthFactor
        contentHeight: cards.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            width: scroller.width
            spacing: 16 * ScreenAdapter.heightFactor

            // Which companion the cards act on, when any is listed on its own.
            Row {
                visible: page.dual !== null && page.dual.monitorItems.length > 0
                spacing: 12
                CustomDropdownMenu {
                    objectName: "dualMonitorSelector"
                    label: L10n.texts["dual_screen_monitor"]
                    items: page.dual ? page.dual.monitorItems : []
                    value: page.dual ? page.dual.shownMonitorIndex : -1
                    onChanged: value => page.dual.chooseMonitor(value)
                }
                BusySpinner {
                    objectName: "dualMonitorBusy"
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 20
                    visible: page.reading
                }
            }

            Rectangle {
                width: cards.width
                height: modeCard.height + 48 * ScreenAdapter.heightFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"
                Column {
                    id: modeCard
                    x: 24 * ScreenAdapter.widthFactor
                    y: 24 * ScreenAdapter.heightFactor
                    spacing: 16 * ScreenAdapter.heightFactor
                    AppText {
                        text: L10n.texts["dual_screen_mode"]
                        size: 16
                        weight: 600
                    }
                    Row {
                        spacing: 16
                        Repeater {
                            model: [
                                { "label": L10n.texts["mirror_mode"], "icon": "ic_dual_screen_setting.svg" },
                                { "label": L10n.texts["cascade_mode"], "icon": "ic_display_setting.svg" },
                                { "label": L10n.texts["extended_mode"], "icon": "free_pad.svg" }
                            ]
                            delegate: OptionTile {
                                required property var modelData
                                required property int index
                                objectName: "dualModeTile_" + index
                                label: modelData.label
                                iconName: modelData.icon
                                selected: page.dual !== null && page.dual.modeKnown && page.dual.dualScreenMode === index
                                enabled: !page.reading
                                onTapped: page.dual.chooseDualScreenMode(index)
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: cards.width
                height: rotationCard.height + 48 * ScreenAdapter.heightFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"
                RadioSetting {
                    id: rotationCard
                    objectName: "rotationSetting"
                    x: 24 * ScreenAdapter.widthFactor
                    y: 24 * ScreenAdapter.heightFactor
                    title: L10n.texts["top_screen_rotation"]
                    options: [{ "label": "Auto", "value": 0 }, { "label": "180°", "value": 1 }, { "label": L10n.texts["off"], "value": 2 }]
                    value: page.dual && page.dual.rotationKnown ? page.dual.screenRotation : -1
                    enabled: page.mirror && !page.reading
                    onChosen: value => page.dual.chooseScreenRotation(value)
                }
            }
        }
    }
}
