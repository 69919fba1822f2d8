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
    property color titleColor: AppTheme.secondaryText
    // Why the monitor cannot take the volume (VCP 0x62) or the mute (0x8D)
    // (empty: it can): one it lacks is marked, one retired after repeated
    // refusals offers a retry.
    property string volumeUnavailableText: ""
    property string muteUnavailableText: ""
    property bool volumeRetryable: false
    property bool muteRetryable: false
    signal volumeMoved(int volume)
    signal muteRequested(bool muted)
    signal volumeRetryRequested()
    signal muteRetryRequested()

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
                objectName: "muteUnsupported"
                visible: card.muteUnavailableText !== "" && !card.muteRetryable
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
                visible: !card.muteRetryable
                on: card.muted
                Accessible.name: L10n.texts["mute"]
                onRequested: muted => card.muteRequested(muted)
            }
        }
        Row {
            objectName: "muteUnavailable"
            visible: card.muteRetryable
            width: parent.width
            spacing: 12 * ScreenAdapter.widthFactor
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - muteRetry.width - parent.spacing
                text: card.muteUnavailableText
                size: 13
                color: AppTheme.secondaryText
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: card.muteUnavailableText
            }
            OutlinedButton {
                id: muteRetry
                objectName: "muteRetry"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts["osd_retry"]
                Accessible.description: L10n.texts["mute"]
                onClicked: card.muteRetryRequested()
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
            retryable: card.volumeRetryable
            onMoved: value => card.volumeMoved(Math.trunc(value))
            onRetryRequested: card.volumeRetryRequested()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
