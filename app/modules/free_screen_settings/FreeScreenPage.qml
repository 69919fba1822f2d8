pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// Extend or mirror the Windows desktop: two tiles, the current mode filled.
// The page owns its controller: created with the page, gone with it.
Rectangle {
    id: page
    objectName: "freeScreenPage"

    readonly property FreeScreenControllerHandle handle: FreeScreenControllerHandle {}
    readonly property FreeScreenController controller: handle.controller
    readonly property real wf: ScreenAdapter.widthFactor
    readonly property real hf: ScreenAdapter.heightFactor
    readonly property real rf: ScreenAdapter.radiusFactor

    color: AppTheme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: L10n.texts["free_screen_setting"]

    Flickable {
        anchors.fill: parent
        contentHeight: card.height + 48 * page.hf
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: card
            objectName: "freeScreenCard"
            x: 24 * page.wf
            y: 24 * page.hf
            width: page.width - 48 * page.wf
            height: column.height + 40 * page.hf
            radius: 12 * page.rf
            color: "white"

            Column {
                id: column
                x: 20 * page.wf
                y: 20 * page.hf
                spacing: 20 * page.hf

                Row {
                    spacing: 8 * page.wf
                    AppText {
                        text: L10n.texts["free_screen_setting"]
                        size: 16
                        weight: 600
                    }
                    BusySpinner {
                        objectName: "switchSpinner"
                        visible: page.controller.isSwitching
                        running: visible
                        diameter: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    spacing: 20 * page.wf
                    ModeTile {
                        objectName: "extendTile"
                        mode: "extend"
                        iconSource: "qrc:/qt/qml/Qelmor/modules/free_screen_settings/icons/ic_expand.svg"
                        label: L10n.texts["extended_mode"]
                        current: page.controller.currentMode === "extend"
                        onActivated: page.controller.chooseMode("extend")
                    }
                    ModeTile {
                        objectName: "mirrorTile"
                        mode: "mirror"
                        iconSource: "qrc:/qt/qml/Qelmor/modules/free_screen_settings/icons/ic_copy.svg"
                        label: L10n.texts["mirror_mode"]
                        current: page.controller.currentMode === "mirror"
                        onActivated: page.controller.chooseMode("mirror")
                    }
                }
            }
        }
    }
}
