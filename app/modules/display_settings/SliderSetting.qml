import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// A labelled slider: the label, the slider with a ring thumb, and the current
// value as an integer to its right; dragging shows the value in a bubble. A
// disabled slider is grey and does not react. A setting the monitor lacks
// (unavailableText given) is disabled and says so in place of its value; one
// retired after repeated refusals shows why in place of the slider, with a retry.
Item {
    id: setting

    property string label
    property real value: 0
    property real maximum: 100
    property int divisions: 100
    // Why the monitor cannot take this setting (empty: it can), and whether
    // trying again may help (a control retired after repeated refusals).
    property string unavailableText
    property bool retryable: false
    readonly property bool unavailable: setting.unavailableText !== ""

    signal moved(real value)
    signal retryRequested()

    readonly property real stepSize: setting.divisions > 0 ? setting.maximum / setting.divisions : 0
    // Page Up and Page Down: a tenth of the range, in whole steps, at least one.
    readonly property real pageStep: setting.stepSize > 0
                                     ? Math.max(1, Math.round(setting.maximum / 10 / setting.stepSize)) * setting.stepSize
                                     : setting.maximum / 10
    readonly property alias slider: slider

    // A retired control: its reason and the retry stand in for the slider.
    readonly property bool offersRetry: setting.unavailable && setting.retryable
    implicitHeight: caption.implicitHeight + (setting.offersRetry ? unavailableRow.implicitHeight
                                                                  : slider.implicitHeight) + 8
    opacity: setting.offersRetry || (setting.enabled && !setting.unavailable) ? 1 : 0.5

    component ValueBubble: Rectangle {
        property int value
        width: bubbleText.implicitWidth + 12
        height: bubbleText.implicitHeight + 6
        radius: 4
        color: AppTheme.accent
        AppText {
            id: bubbleText
            anchors.centerIn: parent
            text: parent.value
            color: "white"
            size: 12
        }
    }

    AppText {
        id: caption
        text: setting.label
        size: 14
        elide: Text.ElideRight
        width: parent.width - (unavailableNote.visible ? unavailableNote.width + 8 : 0)
        maximumLineCount: 1
    }

    AppText {
        id: unavailableNote
        objectName: "unavailableNote"
        visible: setting.unavailable && !setting.retryable
        anchors.right: parent.right
        anchors.baseline: caption.baseline
        width: Math.min(implicitWidth, parent.width * 0.6)
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        maximumLineCount: 1
        text: setting.unavailableText
        size: 12
        color: AppTheme.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: setting.label + ": " + setting.unavailableText
    }

    Row {
        id: unavailableRow
        objectName: "unavailable"
        visible: setting.offersRetry
        anchors.top: caption.bottom
        anchors.topMargin: 8
        width: parent.width
        spacing: 12 * ScreenAdapter.widthFactor

        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (retryButton.visible ? retryButton.width + parent.spacing : 0)
            text: setting.unavailableText
            size: 13
            color: AppTheme.secondaryText
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: setting.unavailableText
        }
        OutlinedButton {
            id: retryButton
            objectName: "retry"
            anchors.verticalCenter: parent.verticalCenter
            visible: setting.retryable
            text: L10n.texts["osd_retry"]
            // Which control it tries again, for assistive tools.
            Accessible.description: setting.label
            onClicked: setting.retryRequested()
        }
    }

    Slider {
        id: slider
        objectName: "slider"
        visible: !setting.offersRetry
        anchors.top: caption.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: number.left
        anchors.rightMargin: 12
        from: 0
        to: setting.maximum
        stepSize: setting.stepSize
        snapMode: Slider.SnapAlways
        value: setting.value
        enabled: setting.enabled && !setting.unavailable
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Slider
        Accessible.name: setting.label
        Accessible.description: setting.unavailableText
        onMoved: setting.moved(slider.value)
        // Home and End go to the ends, Page Up and Page Down by pageStep; each
        // is a move, as a drag is (the arrows are the slider's own).
        Keys.onPressed: event => {
            let target;
            switch (event.key) {
            case Qt.Key_Home:
                target = slider.from;
                break;
            case Qt.Key_End:
                target = slider.to;
                break;
            case Qt.Key_PageUp:
                target = slider.value + setting.pageStep;
                break;
            case Qt.Key_PageDown:
                target = slider.value - setting.pageStep;
                break;
            default:
                return;
            }
            event.accepted = true;
            // On the step grid, as a drag ends (a value the monitor reported may lie off it).
            if (setting.stepSize > 0)
                target = Math.round(target / setting.stepSize) * setting.stepSize;
            target = Math.max(slider.from, Math.min(slider.to, target));
            if (target === slider.value)
                return;
            slider.value = target;
            slider.moved();
            // The slider shows the setting again, as the controller took it.
            slider.value = Qt.binding(() => setting.value);
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: AppTheme.sliderTrack
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: slider.enabled ? AppTheme.accent : AppTheme.disabledContent
            }
        }

        // Ring radius 10, ring width 3: the item is 2R + W so the ring is not clipped.
        handle: RingSliderThumbShape {
            ringRadius: 10
            ringWidth: 3
            activeTrackColor: slider.enabled ? AppTheme.accent : AppTheme.disabledContent
            width: 23
            height: width
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2

            FocusRing {
                target: slider
                anchors.fill: parent
                radius: width / 2
            }

            // The value bubble while dragging, above the thumb. A child of
            // the thumb, so it follows it without bindings across items.
            ValueBubble {
                objectName: "valueBubble"
                visible: slider.pressed
                z: 1
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.top
                anchors.bottomMargin: 6
                value: Math.trunc(slider.value)
            }

        }
    }

    AppText {
        id: number
        objectName: "sliderValue"
        visible: !setting.offersRetry
        anchors.right: parent.right
        anchors.verticalCenter: slider.verticalCenter
        width: 36
        horizontalAlignment: Text.AlignRight
        // No value for a setting the monitor lacks: it would not be the monitor's.
        text: setting.unavailable ? "–" : Math.trunc(setting.value)
        size: 14
    }
}
