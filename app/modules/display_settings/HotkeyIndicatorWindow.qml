import QtQuick
import QtQuick.Window
import Qelmor

// What a global shortcut changed: the setting's name and its value as a bar
// (or on/off), bottom centre of the screen's work area, above the taskbar.
// It takes no focus and lets clicks through, and goes by itself.
Window {
    id: indicatorWindow
    objectName: "hotkeyIndicator"

    readonly property HotkeyControllerHandle handle: HotkeyControllerHandle {}
    readonly property HotkeyIndicator indicator: handle.controller !== null ? handle.controller.indicator : null

    title: L10n.texts["shortcuts_title"]
    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
           | Qt.WindowTransparentForInput
    color: "transparent"
    width: 260
    height: 72
    x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
    y: Screen.virtualY + Screen.desktopAvailableHeight - height - 48
    visible: indicator !== null && indicator.shown

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.1, 0.1, 0.12, 0.88)

        AppText {
            objectName: "hotkeyIndicatorLabel"
            x: 16
            y: 12
            width: parent.width - 32
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: indicatorWindow.indicator === null ? ""
                  : L10n.texts[indicatorWindow.indicator.labelKey] + "  "
                    + (indicatorWindow.indicator.toggle
                       ? (indicatorWindow.indicator.value !== 0 ? L10n.texts["on"] : L10n.texts["off"])
                       : indicatorWindow.indicator.value)
            size: 14
            designUnits: false
            color: "white"
        }
        Rectangle {
            visible: indicatorWindow.indicator !== null && !indicatorWindow.indicator.toggle
            x: 16
            y: parent.height - 24
            width: parent.width - 32
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.25)

            Rectangle {
                width: parent.width * (indicatorWindow.indicator === null ? 0 : indicatorWindow.indicator.value / 100)
                height: parent.height
                radius: 3
                color: AppTheme.accent
            }
        }
    }
}
