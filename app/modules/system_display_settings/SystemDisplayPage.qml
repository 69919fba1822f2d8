pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The Windows display arrangement drawn to scale, the selected display's
// resolution, refresh rate, rotation and colour profile, and a way into the
// Windows display settings. Everything shown is the controller's state.
Rectangle {
    id: page
    objectName: "systemDisplayPage"

    readonly property SystemDisplayControllerHandle handle: SystemDisplayControllerHandle {}
    readonly property SystemDisplayController controller: handle.controller
    readonly property real wf: ScreenAdapter.widthFactor
    readonly property real hf: ScreenAdapter.heightFactor
    readonly property real rf: ScreenAdapter.radiusFactor

    color: AppTheme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: L10n.texts["system_display_settings"]

    // ---- loading view
    Column {
        objectName: "loadingView"
        visible: page.controller.isLoading
        anchors.centerIn: parent
        spacing: 16 * page.hf

        BusySpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            running: page.controller.isLoading
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.texts["loading_display_info"]
            size: 14
            color: AppTheme.secondaryIcon
        }
    }

    Flickable {
        id: scroller
        objectName: "systemDisplayContent"
        visible: !page.controller.isLoading
        anchors.fill: parent
        contentHeight: cards.height + 48 * page.hf
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Scrolls so that a control inside the cards is wholly in view.
        function reveal(target: Item) {
            let inside = target;
            while (inside && inside !== cards)
                inside = inside.parent;
            if (!inside)
                return;
            const margin = 8 * page.hf;
            const top = target.mapToItem(scroller.contentItem, 0, 0).y - margin;
            const bottom = top + target.height + 2 * margin;
            const lowest = Math.max(0, scroller.contentHeight - scroller.height);
            if (top < scroller.contentY)
                scroller.contentY = Math.max(0, top);
            else if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(lowest, bottom - scroller.height);
        }

        // Tab to a control below (or above) the visible part brings it into view.
        Connections {
            target: page.Window.window
            function onActiveFocusItemChanged() {
                scroller.reveal(page.Window.activeFocusItem);
            }
        }

        Column {
            id: cards
            x: 24 * page.wf
            y: 24 * page.hf
            width: scroller.width - 48 * page.wf
            spacing: 16 * page.hf

            // ---- layout card
            Rectangle {
                id: layoutCard
                objectName: "layoutCard"
                width: cards.width
                height: header.height + layoutArea.height + 16 * page.hf
                radius: 12 * page.rf
                color: "white"

                Item {
                    id: header
                    width: parent.width
                    height: 52 * page.hf

                    AppIcon {
                        id: desktopIcon
                        x: 20 * page.wf
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/qt/qml/Qelmor/modules/system_display_settings/icons/ic_desktop.svg"
                        size: 18
                        color: AppTheme.mainText
                    }
                    AppText {
                        anchors.left: desktopIcon.right
                        anchors.leftMargin: 8 * page.wf
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.texts["display_layout"]
                        size: 16
                        weight: 600
                    }
                    PageTextButton {
                        objectName: "modifyButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16 * page.wf
                        anchors.verticalCenter: parent.verticalCenter
                        iconSource: "qrc:/qt/qml/Qelmor/modules/system_display_settings/icons/ic_brightness.svg"
                        text: L10n.texts["modify"]
                        busy: page.controller.isOpeningSettings
                        onActivated: page.controller.openSettings()
                    }
                }

                Item {
                    id: layoutArea
                    objectName: "layoutArea"
                    anchors.top: header.bottom
                    width: parent.width
                    height: 380 * page.hf

                    AppText {
                        objectName: "noDisplayText"
                        visible: page.controller.displays.length === 0
                        anchors.centerIn: parent
                        text: L10n.texts["no_display_detected"]
                        size: 14
                        color: AppTheme.secondaryIcon
                    }

                    Rectangle {
                        id: drawArea
                        objectName: "layoutDrawArea"
                        visible: page.controller.displays.length > 0
                        x: 20 * page.wf
                        y: 60 * page.hf
                        width: parent.width - 70 * page.wf
                        height: parent.height - 80 * page.hf
                        radius: 8 * page.rf
                        color: "transparent"
                        // Not clipped: the tiles always fit, and the focus ring
                        // of a tile at the edge lies just outside the area.

                        // A tap anywhere: the first display whose rectangle holds it; gaps select nothing.
                        TapHandler {
                            onTapped: eventPoint => {
                                const index = page.controller.displayIndexAt(drawArea.width, drawArea.height,
                                                                             eventPoint.position.x,
                                                                             eventPoint.position.y);
                                if (index >= 0)
                                    page.controller.selectDisplayAt(index);
                            }
                        }

                        // Tiles are rebuilt only when the number of displays changes, so
                        // hover and keyboard focus survive the inventory's updates.
                        readonly property var tiles: {
                            page.controller.displays; // re-placed on every inventory update
                            L10n.isChinese;
                            return page.controller.layoutRects(drawArea.width, drawArea.height);
                        }

                        Repeater {
                            model: drawArea.tiles.length
                            delegate: DisplayTile {
                                required property int index
                                modelData: drawArea.tiles[index] ?? ({})
                                onActivated: displayIndex => page.controller.selectDisplayAt(displayIndex)
                            }
                        }
                    }
                }
            }

            // ---- parameters card
            Rectangle {
                id: parametersCard
                objectName: "parametersCard"
                visible: page.controller.hasSelection
                width: cards.width
                height: parameters.height + 40 * page.hf
                radius: 12 * page.rf
                color: "white"

                Column {
                    id: parameters
                    x: 20 * page.wf
                    y: 20 * page.hf
                    width: parent.width - 40 * page.wf
                    spacing: 8 * page.hf

                    Row {
                        spacing: 8 * page.wf
                        AppText {
                            objectName: "selectedDisplayName"
                            text: {
                                L10n.isChinese;
                                return page.controller.selectedName;
                            }
                            size: 16
                            weight: 600
                        }
                        BusySpinner {
                            objectName: "changeSpinner"
                            visible: page.controller.isApplyingChange
                            running: visible
                            diameter: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }

                    CustomDropdownMenu {
                        objectName: "resolutionSelector"
                        label: L10n.texts["resolution"]
                        isLoading: page.controller.isLoadingResolutions
                        items: page.controller.resolutionItems
                        value: page.controller.currentResolutionIndex
                        errorText: items.length === 0 ? L10n.texts["fetchFailed"] : ""
                        onChanged: value => page.controller.chooseResolution(value)
                    }
                    CustomDropdownMenu {
                        objectName: "refreshRateSelector"
                        label: L10n.texts["refresh_rate"]
                        isLoading: page.controller.isLoadingRefreshRates
                        items: page.controller.refreshRateItems
                        value: page.controller.currentRefreshRate
                        errorText: items.length === 0 ? L10n.texts["fetchFailed"] : ""
                        onChanged: value => page.controller.chooseRefreshRate(value)
                    }
                    CustomDropdownMenu {
                        objectName: "rotationSelector"
                        visible: page.controller.rotationMode === "selector"
                        label: L10n.texts["rotation"]
                        items: [
                            { value: 0, text: L10n.texts["normal"] },
                            { value: 90, text: "90°" },
                            { value: 180, text: "180°" },
                            { value: 270, text: "270°" }
                        ]
                        value: page.controller.currentRotation
                        onChanged: value => page.controller.chooseRotation(value)
                    }
                    Row {
                        objectName: "rotationReadOnly"
                        visible: page.controller.rotationMode === "readOnly"
                        height: 48
                        AppText {
                            width: 120
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.texts["rotation"] + ":"
                            size: 14
                            designUnits: false
                            color: AppTheme.secondaryIcon
                        }
                        AppText {
                            objectName: "rotationReadOnlyValue"
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property int degrees: page.controller.selectedRotation
                            text: degrees === 0 ? L10n.texts["normal"] : degrees + "°"
                            size: 14
                            designUnits: false
                        }
                    }
                    CustomDropdownMenu {
                        objectName: "colorProfileSelector"
                        label: L10n.texts["color_profile_file"]
                        isLoading: page.controller.isLoadingColorProfileSelector
                        items: page.controller.colorProfileItems
                        value: page.controller.colorProfileValue
                        errorText: page.controller.colorProfileFetchFailed ? L10n.texts["fetchFailed"] : ""
                        onChanged: value => page.controller.chooseColorSpace(value)
                    }
                }
            }
        }
    }

    // ---- the transient bar
    NoticeBar {
        objectName: "noticeBar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16 * page.hf
        notice: page.controller.currentNotice
        onDismissed: page.controller.dismissNotice()
    }
}
