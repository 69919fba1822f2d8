import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The monitor's speaker: the mute switch and the volume slider (0 … 100 in
// steps of 1, ring thumb, a bubble with the value while dragging) with the
// volume beside it. Shows `volume` and `muted`; asks for changes through
// the signals, with the volume truncated to an integer.
Rectangle {
    id: card
    objectName: "volumeCard"

    property int volume
    property bool muted
    property color titleColor: "#8C8C8C"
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
            CompactSwitch {
                id: muteSwitch
                objectName: "muteSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                on: card.muted
                Accessible.name: L10n.texts["mute"]
                onRequested: muted => card.muteRequested(muted)
            }
        }
        Item {
            width: parent.width
            height: Math.max(volumeLabel.height, slider.height)

            AppText {
                id: volumeLabel
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts["volume"]
                size: 16
                weight: 500
            }
            Slider {
                id: slider
                objectName: "volumeSlider"
                anchors.left: volumeLabel.right
                anchors.leftMargin: 16 * ScreenAdapter.widthFactor
                anchors.right: volumeValue.left
                anchors.rightMargin: 16 * ScreenAdapter.widthFactor
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 100
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: card.volume
                focusPolicy: Qt.StrongFocus
                Accessible.name: L10n.texts["volume"]
                onMoved: card.volumeMoved(Math.trunc(slider.value))

                // The thumb's ring; the thumb item is 2R + W wide so the ring is not clipped.
                readonly property real ringRadius: 7 * ScreenAdapter.radiusFactor
                readonly property real ringWidth: 3 * ScreenAdapter.radiusFactor

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4 * ScreenAdapter.radiusFactor
                    radius: height / 2
                    color: "#E6E6E6"

                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: parent.radius
                        color: AppTheme.accent
                    }
                }
                handle: RingSliderThumbShape {
                    ringRadius: slider.ringRadius
                    ringWidth: slider.ringWidth
                    activeTrackColor: AppTheme.accent
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - 2 * slider.ringRadius)
                       - slider.ringWidth / 2
                    y: slider.topPadding + slider.availableHeight / 2 - slider.ringRadius - slider.ringWidth / 2

                    // The value while dragging.
                    Label {
                        objectName: "volumeBubble"
                        visible: slider.pressed
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.top
                        anchors.bottomMargin: 6 * ScreenAdapter.heightFactor
                        leftPadding: 6
                        rightPadding: 6
                        topPadding: 3
                        bottomPadding: 3
                        text: Math.trunc(slider.value)
                        font: AppTheme.font(12 * ScreenAdapter.textFactor, 400)
                        color: "white"
                        background: Rectangle {
                            radius: 4 * ScreenAdapter.radiusFactor
                            color: AppTheme.accent
                        }
                    }
                }

                FocusRing {
                    anchors.fill: parent
                }
            }
            AppText {
                id: volumeValue
                objectName: "volumeValue"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 32 * ScreenAdapter.widthFactor
                horizontalAlignment: Text.AlignRight
                text: Math.trunc(slider.value)
                size: 16
            }
        }
    }
}
