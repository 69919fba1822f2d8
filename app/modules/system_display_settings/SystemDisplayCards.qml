pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Qelmor

// The cards of the system display page: the Windows display arrangement drawn
// to scale and the selected display's resolution, refresh rate, rotation and
// colour profile. Built once the first inventory load has ended (the page
// shows its loading view until then).
Flickable {
    id: scroller
    objectName: "systemDisplayContent"

    required property SystemDisplayController controller
    readonly property real wf: ScreenAdapter.widthFactor
    readonly property real hf: ScreenAdapter.heightFactor
    readonly property real rf: ScreenAdapter.radiusFactor

    contentHeight: cards.height + 48 * scroller.hf
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: AppScrollBar {}

    // Scrolls so that a control inside the cards is wholly in view.
    function reveal(target: Item) {
        let inside = target;
        while (inside && inside !== cards)
            inside = inside.parent;
        if (!inside)
            return;
        const margin = 8 * scroller.hf;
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
        target: scroller.Window.window
        function onActiveFocusItemChanged() {
            scroller.reveal(scroller.Window.activeFocusItem);
        }
    }

    Column {
        id: cards
        x: 24 * scroller.wf
        y: 24 * scroller.hf
        width: scroller.width - 48 * scroller.wf
        spacing: 16 * scroller.hf

        // ---- layout card
        Rectangle {
            id: layoutCard
            objectName: "layoutCard"
            width: cards.width
            height: header.height + layoutArea.height + 16 * scroller.hf
            radius: 12 * scroller.rf
            color: "white"

            Item {
                id: header
                width: parent.width
                height: 52 * scroller.hf

                AppIcon {
                    id: desktopIcon
                    x: 20 * scroller.wf
                    anchors.verticalCenter: parent.verticalCenter
                    svg: "qrc:/qt/qml/Qelmor/modules/system_display_settings/icons/ic_desktop.svg"
                    size: 18
                    color: AppTheme.mainText
                }
                AppText {
                    anchors.left: desktopIcon.right
                    anchors.leftMargin: 8 * scroller.wf
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.texts["display_layout"]
                    size: 16
                    weight: 600
                }
                PageTextButton {
                    objectName: "modifyButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 16 * scroller.wf
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: "qrc:/qt/qml/Qelmor/modules/system_display_settings/icons/ic_brightness.svg"
                    text: L10n.texts["modify"]
                    busy: scroller.controller.isOpeningSettings
                    onActivated: scroller.controller.openSettings()
                }
            }

            Item {
                id: layoutArea
                objectName: "layoutArea"
                anchors.top: header.bottom
                width: parent.width
                height: 380 * scroller.hf

                AppText {
                    objectName: "noDisplayText"
                    visible: scroller.controller.displays.length === 0
                    anchors.centerIn: parent
                    text: L10n.texts["no_display_detected"]
                    size: 14
                    color: AppTheme.secondaryIcon
                }

                Rectangle {
                    id: drawArea
                    objectName: "layoutDrawArea"
                    visible: scroller.controller.displays.length > 0
                    x: 20 * scroller.wf
                    y: 60 * scroller.hf
                    width: parent.width - 70 * scroller.wf
                    height: parent.height - 80 * scroller.hf
                    radius: 8 * scroller.rf
                    color: "transparent"
                    // Not clipped: the tiles always fit, and the focus ring
                    // of a tile at the edge lies just outside the area.

                    // A tap anywhere: the first display whose rectangle holds it; gaps select nothing.
                    TapHandler {
                        onTapped: eventPoint => {
                            const index = scroller.controller.displayIndexAt(drawArea.width, drawArea.height,
                                                                         eventPoint.position.x,
                                                                         eventPoint.position.y);
                            if (index >= 0)
                                scroller.controller.selectDisplayAt(index);
                        }
                    }

                    // Tiles are rebuilt only when the number of displays changes, so
                    // hover and keyboard focus survive the inventory's updates.
                    readonly property var tiles: {
                        scroller.controller.displays; // re-placed on every inventory update
                        L10n.isChinese;
                        return scroller.controller.layoutRects(drawArea.width, drawArea.height);
                    }

                    Repeater {
                        model: drawArea.tiles.length
                        delegate: DisplayTile {
                            required property int index
                            modelData: drawArea.tiles[index] ?? ({})
                            onActivated: displayIndex => scroller.controller.selectDisplayAt(displayIndex)
                        }
                    }
                }
            }
        }

        // ---- parameters card
        Rectangle {
            id: parametersCard
            objectName: "parametersCard"
            visible: scroller.controller.hasSelection
            width: cards.width
            height: parameters.height + 40 * scroller.hf
            radius: 12 * scroller.rf
            color: "white"

            Column {
                id: parameters
                x: 20 * scroller.wf
                y: 20 * scroller.hf
                width: parent.width - 40 * scroller.wf
                spacing: 8 * scroller.hf

                Row {
                    spacing: 8 * scroller.wf
                    AppText {
                        objectName: "selectedDisplayName"
                        text: {
                            L10n.isChinese;
                            return scroller.controller.selectedName;
                        }
                        size: 16
                        weight: 600
                    }
                    BusySpinner {
                        objectName: "changeSpinner"
                        visible: scroller.controller.isApplyingChange
                        running: visible
                        diameter: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                CustomDropdownMenu {
                    objectName: "resolutionSelector"
                    label: L10n.texts["resolution"]
                    isLoading: scroller.controller.isLoadingResolutions
                    items: scroller.controller.resolutionItems
                    value: scroller.controller.currentResolutionIndex
                    errorText: items.length === 0 ? L10n.texts["fetchFailed"] : ""
                    onChanged: value => scroller.controller.chooseResolution(value)
                }
                CustomDropdownMenu {
                    objectName: "refreshRateSelector"
                    label: L10n.texts["refresh_rate"]
                    isLoading: scroller.controller.isLoadingRefreshRates
                    items: scroller.controller.refreshRateItems
                    value: scroller.controller.currentRefreshRate
                    errorText: items.length === 0 ? L10n.texts["fetchFailed"] : ""
                    onChanged: value => scroller.controller.chooseRefreshRate(value)
                }
                CustomDropdownMenu {
                    objectName: "rotationSelector"
                    visible: scroller.controller.rotationMode === "selector"
                    label: L10n.texts["rotation"]
                    items: [
                        { value: 0, text: L10n.texts["normal"] },
                        { value: 90, text: "90°" },
                        { value: 180, text: "180°" },
                        { value: 270, text: "270°" }
                    ]
                    value: scroller.controller.currentRotation
                    onChanged: value => scroller.controller.chooseRotation(value)
                }
                Row {
                    objectName: "rotationReadOnly"
                    visible: scroller.controller.rotationMode === "readOnly"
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
                        readonly property int degrees: scroller.controller.selectedRotation
                        text: degrees === 0 ? L10n.texts["normal"] : degrees + "°"
                        size: 14
                        designUnits: false
                    }
                }
                CustomDropdownMenu {
                    objectName: "colorProfileSelector"
                    label: L10n.texts["color_profile_file"]
                    isLoading: scroller.controller.isLoadingColorProfileSelector
                    items: scroller.controller.colorProfileItems
                    value: scroller.controller.colorProfileValue
                    errorText: scroller.controller.colorProfileFetchFailed ? L10n.texts["fetchFailed"] : ""
                    onChanged: value => scroller.controller.chooseColorSpace(value)
                }
            }
        }
    }
}
