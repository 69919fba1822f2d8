import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The monitor's speaker: the mute switch and the volume slider (0 … 100 in
// steps of 1). Shows `volume` and `muted`; asks for changes through the
// signals, with the volume truncated to an integer.
Rectangle {
    id: card
    objectName: "volumeCard"

    property int volume
    property bool muted
    // Set where the monitor lacks the volume (VCP 0x62) or the mute (0x8D).
    property string volumeUnavailableText: ""
    property string muteUnavailableText: ""
    property color titleColor: AppTheme.secondaryText
    signal volumeMoved(int volume)
    signal muteRequested(bool muted)

    height: column.height + 2 * column.y
    radius: 12 * ScreenAdapter.radiusFactor
    color: "white"

    Column {
        id: column
        x: 24 * ScreenAdapter.radiusFactor
        y: 20 * ScreenAdapter.radiusFactor
        width: parent.width - 2 * x
        spacing: 12 * ScreenAdapter.heightFactor

        AppText {
            text: L10n.texts["volume_settings"]
            size: 14
            color: card.titleColor
        }
        Item {
            width: parent.width
            height: muteSwitch.height

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts["mute"]
                size: 16
                weight: 500
            }
            AppText {
                objectName: "muteUnavailable"
                visible: card.muteUnavailableText !== ""
                anchors.right: muteSwitch.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: card.muteUnavailableText
                size: 12
                color: AppTheme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: L10n.texts["mute"] + ": " + text
            }
            ToggleSwitch {
                id: muteSwitch
                objectName: "muteSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: card.muteUnavailableText === ""
                on: card.muted
                Accessible.name: L10n.texts["mute"]
                onRequested: muted => card.muteRequested(muted)
            }
        }
        // The OSD pages' labelled slider: ring thumb, value bubble while
        // dragging, the value as an integer to its right.
        SliderSetting {
            objectName: "volumeSetting"
            width: parent.width
            label: L10n.texts["volume"]
            value: card.volume
            unavailableText: card.volumeUnavailableText
            onMoved: value => card.volumeMoved(Math.trunc(value))

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
