pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Qelmor

// The app's selection control: optional label, a button with the current
// choice, and a floating list below or above it in the window's overlay.
// `items` are maps {value, text}; the control never changes `value` itself.
// Its sizes are logical pixels; only the list items' and the error's text
// scale with the view.
Item {
    id: control

    property string label: ""
    // What assistive technology calls the control; a page that shows its
    // prompt beside the control (instead of as `label`) names it here.
    property string accessibleName: label
    property var value
    property var items: []
    property bool isLoading: false
    property string errorText: ""

    signal changed(var value)

    readonly property bool open: menuState.open
    readonly property int selectedIndex: DropdownRules.indexOfValue(items, value)
    readonly property string selectedText: selectedIndex >= 0 ? items[selectedIndex].text : ""
    // On the button: the choice, or the prompt to make one.
    readonly property string shownText: selectedIndex >= 0 ? selectedText : L10n.texts["please_select"]
    // Placement, measured when the list opens.
    property bool above: false
    property real maxListHeight: 200
    // Opened from the keyboard: the list shows its cursor, and focus comes
    // back to the button when it closes.
    property bool keyboardOpened: false
    // Every Qt Quick window has an overlay layer for popups.
    readonly property bool hasOverlay: control.Window.window !== null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 8

    function choose(index: int) {
        if (index < 0 || index >= items.length)
            return;
        changed(items[index].value);
        menuState.closeMenu();
    }

    DropdownMenuState {
        id: menuState
        itemCount: control.items.length
        overlayAvailable: control.hasOverlay
        onOpenChanged: {
            if (open) {
                const top = button.mapToItem(null, 0, 0).y;
                control.above = DropdownRules.showAbove(top, button.height, control.Window.height);
                control.maxListHeight = DropdownRules.maxMenuHeight(top, button.height, control.Window.height);
                popup.open();
                // The cursor starts on the shown value.
                const list = popup.contentItem as ListView;
                if (list) {
                    list.currentIndex = Math.max(0, control.selectedIndex);
                    list.positionViewAtIndex(list.currentIndex, ListView.Contain);
                }
            } else {
                popup.close();
            }
        }
    }

    Row {
        id: row
        y: 4

        AppText {
            visible: control.label !== ""
            width: 120
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: control.label + ":"
            size: 14
            designUnits: false
            color: AppTheme.secondaryIcon
        }

        // The loading spinner: a three-quarter ring turning once a second.
        Item {
            visible: control.isLoading
            width: 16
            height: 40

            Canvas {
                objectName: "dropdownSpinner"
                anchors.centerIn: parent
                width: 16
                height: 16
                onPaint: {
                    const context = getContext("2d");
                    context.reset();
                    context.lineWidth = 2;
                    context.strokeStyle = AppTheme.primary;
                    context.lineCap = "round";
                    context.beginPath();
                    context.arc(8, 8, 7, 0, 1.5 * Math.PI);
                    context.stroke();
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: control.isLoading
                }
            }
        }

        AppText {
            visible: !control.isLoading && control.errorText !== ""
            width: 120
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: control.errorText
            size: 12
            color: "red"
            elide: Text.ElideRight
        }

        Rectangle {
            id: button
            objectName: "dropdownButton"
            visible: !control.isLoading && control.errorText === ""
            width: DropdownRules.buttonWidth(control.shownText)
            height: 40
            radius: 6
            color: "white"
            border.width: 1
            border.color: control.open ? AppTheme.dropdownOpenBorder
                                       : AppTheme.dropdownBorder

            activeFocusOnTab: visible
            Accessible.role: Accessible.ComboBox
            Accessible.name: control.accessibleName
            Accessible.description: control.selectedText
            Accessible.onPressAction: menuState.toggleMenu()
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true;
                    control.keyboardOpened = true;
                    menuState.toggleMenu();
                }
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            FocusRing {
                anchors.fill: parent
                radius: parent.radius + 2
            }

            AppText {
                objectName: "dropdownButtonText"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.right: arrow.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: control.shownText
                size: 12
                designUnits: false
                color: control.selectedIndex >= 0 ? AppTheme.mainText : AppTheme.secondaryIcon
            }
            AppIcon {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                iconName: "ic_arrow_down.svg"
                size: 16
                designUnits: false
                rotation: control.open ? 180 : 0
                Behavior on rotation {
                    enabled: AppTheme.animations
                    NumberAnimation {
                        duration: 200
                    }
                }
            }
            TapHandler {
                onTapped: {
                    control.keyboardOpened = false;
                    menuState.toggleMenu();
                }
            }
        }
    }

    // Qt Quick Templates' popup: every look of it is set here, so the Basic
    // style (and Qt Quick Controls) stays unloaded on a page without other controls.
    T.Popup {
        id: popup
        objectName: "dropdownPopup"
        parent: button
        x: 0
        y: DropdownRules.menuOffset(control.above, control.items.length)
        width: DropdownRules.menuWidth(button.width, DropdownRules.itemTexts(control.items))
        height: Math.min(popup.contentItem.implicitHeight, control.maxListHeight) + 8
        padding: 4
        modal: true
        dim: false
        // The open list takes keyboard focus, so Escape closes it.
        focus: true
        closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
        onClosed: {
            menuState.closeMenu();
            if (control.keyboardOpened && button.visible)
                button.forceActiveFocus(Qt.TabFocusReason);
        }

        // The slide of the open and close animations, in pixels.
        property real slideOffset: 0

        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: AppTheme.animations ? 200 : 0
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                property: "slideOffset"
                from: -0.1 * popup.height
                to: 0
                duration: AppTheme.animations ? 200 : 0
                easing.type: Easing.InOutQuad
            }
        }
        exit: Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: AppTheme.animations ? 200 : 0
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                property: "slideOffset"
                from: 0
                to: -0.1 * popup.height
                duration: AppTheme.animations ? 200 : 0
                easing.type: Easing.InOutQuad
            }
        }

        background: Item {
            transform: Translate {
                y: popup.slideOffset
            }
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    x: -index * 2
                    y: 2 - index * 2
                    width: parent.width + index * 4
                    height: parent.height + index * 4
                    radius: 5 + index * 2
                    color: Qt.rgba(0, 0, 0, 0.08 / (index + 1))
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: "white"
            }
        }

        // Up and Down move the cursor (from the shown value), Home and End
        // jump, Enter or Space choose; Escape closes (the popup's policy).
        contentItem: ListView {
            objectName: "dropdownList"
            focus: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true;
                    control.choose(currentIndex);
                } else if (event.key === Qt.Key_Home) {
                    event.accepted = true;
                    currentIndex = 0;
                } else if (event.key === Qt.Key_End) {
                    event.accepted = true;
                    currentIndex = count - 1;
                }
            }
            clip: true
            transform: Translate {
                y: popup.slideOffset
            }
            implicitHeight: contentHeight
            boundsBehavior: Flickable.StopAtBounds
            model: control.items
            delegate: itemDelegate
        }
    }

    // Outside the popup's deferred contentItem, so the ids inside stay deferred too.
    Component {
        id: itemDelegate

        Rectangle {
            id: itemRow
            required property var modelData
            required property int index
            readonly property bool selected: index === control.selectedIndex

            objectName: "dropdownItem_" + index
            width: ListView.view.width
            height: 32
            radius: 4
            color: selected ? AppTheme.menuItemSelected
                            : (hover.hovered ? AppTheme.menuItemHover : "transparent")

            Accessible.role: Accessible.ListItem
            Accessible.name: itemRow.modelData.text
            Accessible.selected: itemRow.selected
            Accessible.onPressAction: control.choose(itemRow.index)

            // The keyboard's cursor.
            Rectangle {
                objectName: "dropdownItemCursor"
                anchors.fill: parent
                visible: control.keyboardOpened && itemRow.ListView.isCurrentItem
                radius: parent.radius
                color: "transparent"
                border.width: 2
                border.color: AppTheme.navigationAccent
            }

            HoverHandler {
                id: hover
                cursorShape: Qt.PointingHandCursor
            }
            AppText {
                objectName: "dropdownItemText"
                anchors.left: parent.left
                anchors.leftMargin: 12
                // Up to the check mark only where it shows.
                anchors.right: check.visible ? check.left : parent.right
                anchors.rightMargin: check.visible ? 4 : 12
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: itemRow.modelData.text
                size: 12
                color: itemRow.selected ? AppTheme.primary : AppTheme.mainText
            }
            AppIcon {
                id: check
                visible: itemRow.selected
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                iconName: "ic_check.svg"
                size: 16
                designUnits: false
                color: AppTheme.primary
            }
            TapHandler {
                onTapped: control.choose(itemRow.index)
            }
        }
    }
}
