import QtQuick

Window {
    width: 1200
    height: 800
    visible: false
    title: "bare window"

    Rectangle {
        anchors.fill: parent
        color: "#f4f5f7"

        Text {
            anchors.centerIn: parent
            text: "Hello"
            font.pixelSize: 24
        }
    }
}
