import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// An on/off switch that shows its owner's state: a toggle asks for the new
// state through `requested`, and the switch follows `on` once the owner has
// taken it (a refused change springs back). Space, Return and Enter toggle.
Switch {
    id: control

    property bool on
    property real trackWidth: 36 * ScreenAdapter.radiusFactor
    property real trackHeight: 20 * ScreenAdapter.radiusFactor
    signal requested(bool enabled)

    checked: on
    focusPolicy: Qt.StrongFocus
    padding: 0
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    Keys.onReturnPressed: control.toggle()
    Keys.onEnterPressed: control.toggle()

    onToggled: {
        const wanted = checked;
        checked = Qt.binding(() => control.on);
        control.requested(wanted);
    }
    onPressedChanged: if (!pressed && checked !== on) checked = Qt.binding(() => control.on)

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    indicator: Rectangle {
        implicitWidth: control.trackWidth
        implicitHeight: control.trackHeight
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? AppTheme.accent : AppTheme.inactiveFill

        // Clear of the track, so it shows in both states.
        FocusRing {
            target: control
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
        }

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 4
            height: width
            radius: width / 2
            color: "white"
        }
    }
}
