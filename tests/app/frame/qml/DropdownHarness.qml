import QtQuick
import Qelmor

// Two dropdowns, a hover card and a ring thumb over a clickable background, for the UI tests.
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

    HoverAble {
        id: card
        objectName: "hoverCard"
        x: 400
        y: 200
        width: 120
        height: 80
        property int redraws: 0
        onHoveredChanged: redraws++

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: card.hovered ? "#E8F1FF" : "white"
            border.color: card.hovered ? "#4096FF" : "#E3E2E6"
        }
        RingSliderThumbShape {
            objectName: "thumb"
            anchors.centerIn: parent
            ringRadius: 10
            ringWidth: 3
        }
    }

    CustomDropdownMenu {
        objectName: "loadingMenu"
        x: 40
        y: 280
        label: "Resolution"
        isLoading: true
    }

    CustomDropdownMenu {
        objectName: "errorMenu"
        x: 40
        y: 330
        label: "Refresh Rate"
        errorText: "获取失败"
    }

    CustomDropdownMenu {
        objectName: "emptyMenu"
        x: 40
        y: 200
        items: []
    }
}
