import QtQuick
import Qelmor

// The app's busy spinner: a three-quarter ring turning once a second while
// `running`.
Canvas {
    id: spinner

    property bool running: true
    property real diameter: 32
    property color color: AppTheme.primary

    width: diameter
    height: diameter
    Accessible.role: Accessible.Animation
    Accessible.name: "busy"
    onColorChanged: requestPaint()
    onPaint: {
        const context = getContext("2d");
        context.reset();
        context.lineWidth = Math.max(2, diameter / 10);
        context.strokeStyle = spinner.color;
        context.lineCap = "round";
        context.beginPath();
        context.arc(diameter / 2, diameter / 2, diameter / 2 - context.lineWidth, 0, 1.5 * Math.PI);
        context.stroke();
    }
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.running && spinner.visible
    }
}
