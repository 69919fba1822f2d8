pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The monitor's picture settings: scene mode, brightness and the other
// adjustments, colour mode, RGB gains, aspect ratio, HDR and dynamic
// contrast. Everything shown is DisplaySettingsController state; every
// change goes to one of its update operations.
Rectangle {
    id: page
    objectName: "displaySettingsPage"
    color: AppTheme.monitorPageBackground

    readonly property DisplaySettingsControllerHandle osdHandle: DisplaySettingsControllerHandle {}
    readonly property DisplaySettingsController osd: osdHandle.controller
    // No monitor of the maker's to address: the empty state, never controls
    // that would act on another display.
    readonly property bool hasDisplays: page.osd !== null && page.osd.monitorState !== page.osd.noDeviceState
    // Controls take changes only once the monitor shown has been read.
    readonly property bool monitorRead: page.osd !== null && page.osd.monitorState === page.osd.readyState
    onOsdChanged: if (page.osd) page.osd.attachNotices(page)
    Component.onCompleted: if (page.osd) page.osd.attachNotices(page)
    // HDR overrides the scene modes only while it is known to be on.
    readonly property bool sceneTilesEnabled: page.osd !== null && !page.osd.isHdrOverriding
    readonly property bool colorTilesEnabled: page.osd !== null && page.osd.colorModeEditable
    readonly property bool adjustmentEnabled: page.osd !== null && page.osd.isDisplayAdjustmentEnabled
    readonly property real gap: 16 * ScreenAdapter.heightFactor

    Column {
        objectName: "displaySettingsEmpty"
        Accessible.role: Accessible.StaticText
        Accessible.name: L10n.texts["no_connected_device"]
        visible: !page.hasDisplays
        anchors.centerIn: parent
        spacing: 16
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "ic_display_setting.svg"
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
        visible: page.hasDisplays
        anchors.fill: parent
        anchors.margins: 32 * ScreenAdapter.widthFactor
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the page is taller than the window, so the controls
        // below the fold are seen to be there.
        ScrollBar.vertical: ScrollBar {
            objectName: "displaySettingsScrollBar"
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // Keyboard focus moving to a control out of view scrolls it in.
        readonly property Item focusedItem: Window.activeFocusItem
        onFocusedItemChanged: scroller.reveal(scroller.focusedItem)
        function reveal(item: Item) {
            let inside = item;
            while (inside !== null && inside !== content)
                inside = inside.parent;
            if (inside === null)
                return;
            const box = item.mapToItem(content, 0, 0, item.width, item.height);
            const margin = page.gap;
            if (box.y < scroller.contentY)
                scroller.contentY = Math.max(0, box.y - margin);
            else if (box.y + box.height > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(Math.max(0, scroller.contentHeight - scroller.height),
                                             box.y + box.height - scroller.height + margin);
        }

        Column {
            id: content
            width: scroller.width
            spacing: page.gap

            CustomDropdownMenu {
                objectName: "monitorSelector"
                accessibleName: L10n.texts["monitor_selector"]
                width: Math.min(content.width, 360)
                items: page.osd ? page.osd.monitorItems : []
                value: page.osd ? page.osd.shownMonitorIndex : -1
                onChanged: value => page.osd.chooseMonitor(value)
            }

            MonitorStateNotice {
                width: content.width
                osd: page.osd
            }

            Rectangle {
                objectName: "osdControls"
                visible: page.osd !== null && page.osd.monitorState !== page.osd.notAnsweringState
                enabled: page.monitorRead
                width: content.width
                height: sections.height + 48 * ScreenAdapter.heightFactor
                radius: 12 * ScreenAdapter.radiusFactor
                color: "white"

                Column {
                    id: sections
                    x: 24 * ScreenAdapter.widthFactor
                    y: 24 * ScreenAdapter.heightFactor
                    width: parent.width - 48 * ScreenAdapter.widthFactor
                    spacing: page.gap * 1.5

                    // 1. Scene mode.
                    Column {
                        width: sections.width
                        spacing: page.gap
                        AppText {
                            text: L10n.texts["scene_mode"]
                            size: 16
                            weight: 600
                        }
                        Flow {
                            width: parent.width
                            spacing: 12
                            Repeater {
                                model: [
                                    { "label": L10n.texts["standard"], "icon": "ic_display_setting.svg" },
                                    { "label": L10n.texts["text"], "icon": "ic_other_setting.svg" },
                                    { "label": L10n.texts["game"], "icon": "free_pad.svg" },
                                    { "label": L10n.texts["movie"], "icon": "ic_dual_screen_setting.svg" },
                                    { "label": "FPS", "icon": "ic_settings.svg" },
                                    { "label": L10n.texts["pcm"], "icon": "ic_color_setting.svg" }
                                ]
                                delegate: OptionTile {
                                    required property var modelData
                                    required property int index
                                    objectName: "sceneTile_" + index
                                    label: modelData.label
                                    iconName: modelData.icon
                                    selected: page.osd !== null && page.osd.sceneMode === index
                                    enabled: page.sceneTilesEnabled
                                    onTapped: page.osd.chooseSceneMode(index)
                                }
                            }
                        }
                    }

                    // 2. Display adjustment.
                    Grid {
                        width: sections.width
                        columns: 2
                        columnSpacing: 32 * ScreenAdapter.widthFactor
                        rowSpacing: page.gap
                        readonly property real cellWidth: (width - columnSpacing) / 2
                        SliderSetting {
                            objectName: "brightnessSetting"
                            width: parent.cellWidth
                            label: L10n.texts["brightness"]
                            value: page.osd ? page.osd.brightness : 0
                            enabled: page.adjustmentEnabled
                            onMoved: value => page.osd.updateBrightness(Math.trunc(value))
                        }
                        SliderSetting {
                            objectName: "contrastSetting"
                            width: parent.cellWidth
                            label: L10n.texts["contrast"]
                            value: page.osd ? page.osd.contrast : 0
                            enabled: page.adjustmentEnabled
                            onMoved: value => page.osd.updateContrast(Math.trunc(value))
                        }
                        SliderSetting {
                            objectName: "sharpnessSetting"
                            width: parent.cellWidth
                            label: L10n.texts["sharpness"]
                            value: page.osd ? page.osd.sharpness : 0
                            maximum: 4
                            divisions: 4
                            enabled: page.adjustmentEnabled
                            onMoved: value => page.osd.updateSharpness(Math.trunc(value))
                        }
                        SliderSetting {
                            objectName: "blueLightSetting"
                            width: parent.cellWidth
                            label: L10n.texts["blue_light_filter"]
                            value: page.osd ? page.osd.blueLightFilter : 0
                            divisions: 4
                            onMoved: value => page.osd.updateBlueLightFilter(Math.trunc(value))
                        }
                    }

                    // 3. Colour mode.
                    Column {
                        width: sections.width
                        spacing: page.gap
                        AppText {
                            text: L10n.texts["color_mode"]
                            size: 16
                            weight: 600
                        }
                        Row {
                            spacing: 12
                            Repeater {
                                model: [
                                    { "label": "sRGB", "icon": "ic_color_setting.svg" },
                                    { "label": L10n.texts["warm_tone"], "icon": "ic_display_setting.svg" },
                                    { "label": L10n.texts["cool_tone"], "icon": "ic_dual_screen_setting.svg" },
                                    { "label": L10n.texts["user_custom"], "icon": "ic_settings.svg" }
                                ]
                                delegate: OptionTile {
                                    required property var modelData
                                    required property int index
                                    objectName: "colorTile_" + index
                                    label: modelData.label
                                    iconName: modelData.icon
                                    selected: page.osd !== null && page.osd.colorMode === index
                                    enabled: page.colorTilesEnabled
                                    onTapped: page.osd.chooseColorMode(index)
                                }
                            }
                        }
                    }

                    // 4. RGB gains, only for the custom colour mode.
                    Column {
                        width: sections.width
                        spacing: page.gap
                        readonly property bool custom: page.osd !== null && page.osd.colorMode === page.osd.customColorMode
                        SliderSetting {
                            objectName: "redSetting"
                            width: parent.width
                            label: L10n.texts["red"]
                            value: page.osd ? page.osd.redLevel : 0
                            enabled: parent.custom
                            onMoved: value => page.osd.updateRedLevel(value)
                        }
                        SliderSetting {
                            objectName: "greenSetting"
                            width: parent.width
                            label: L10n.texts["green"]
                            value: page.osd ? page.osd.greenLevel : 0
                            enabled: parent.custom
                            onMoved: value => page.osd.updateGreenLevel(value)
                        }
                        SliderSetting {
                            objectName: "blueSetting"
                            width: parent.width
                            label: L10n.texts["blue"]
                            value: page.osd ? page.osd.blueLevel : 0
                            enabled: parent.custom
                            onMoved: value => page.osd.updateBlueLevel(value)
                        }
                    }

                    // 5. Image.
                    Column {
                        width: sections.width
                        spacing: page.gap
                        RadioSetting {
                            objectName: "aspectRatioSetting"
                            title: L10n.texts["aspect_ratio"]
                            options: page.osd ? [{ "label": L10n.texts["widescreen"], "value": page.osd.widescreenAspect }, { "label": "4 : 3", "value": page.osd.fourThreeAspect }] : []
                            // -1 (none chosen) without a controller.
                            value: page.osd ? page.osd.aspectRatio : -1
                            onChosen: value => page.osd.chooseAspectRatio(value)
                        }
                        RadioSetting {
                            objectName: "hdrSetting"
                            title: L10n.texts["hdr"]
                            options: page.osd ? [{ "label": "Auto", "value": page.osd.automaticHdr }, { "label": "2084", "value": page.osd.hdr2084 }, { "label": L10n.texts["off"], "value": page.osd.hdrOff }] : []
                            // -1 (none chosen) while the HDR state is unknown.
                            value: page.osd ? page.osd.hdrMode : -1
                            onChosen: value => page.osd.chooseHDRMode(value)
                        }
                        RadioSetting {
                            objectName: "dcrSetting"
                            title: L10n.texts["dynamic_contrast"]
                            options: page.osd ? [{ "label": L10n.texts["on"], "value": page.osd.dcrOn }, { "label": L10n.texts["dynamic_contrast_off"], "value": page.osd.dcrOff }] : []
                            value: page.osd ? page.osd.dcrMode : -1
                            enabled: page.sceneTilesEnabled
                            onChosen: value => page.osd.chooseDCR(value)
                        }
                    }
                }
            }
        }
    }
}
