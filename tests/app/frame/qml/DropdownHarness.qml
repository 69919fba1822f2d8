import QtQuick
import Qelmor

// Two dropdowns over a clickable background, for the UI tests.
Rectangle {
    id: root
    width: 600
    height: 400
    color: "#F4F3F7"

    property var chosen: null
    property int backgroundClicks: 0

    MouseArea {
        anchors.fill: parent
        onClicked: root.backgroundClicks++
    }

    CustomDropdownMenu {
        objectName: "rotationMenu"
        x: 40
        y: 40
        label: "Rotation"
        items: [{ value: 0, text: "0°" }, { value: 90, text: "90°" }, { value: 180, text: "180°" }]
        value: 90
        onChanged: value => root.chosen = value
    }

    CustomDropdownMenu {
        objectName: "emptyMenu"
        x: 40
        y: 200
        items: []
    }
}
