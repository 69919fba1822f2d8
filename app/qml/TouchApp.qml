import QtQuick
import Qelmor

// The root view: scaling context on the 1200 x 800 design canvas, the theme
// and locale of ThemeController, the route stack and the toast overlay above
// every page.
Item {
    id: root
    objectName: "touchApp"

    readonly property ThemeControllerHandle themeHandle: ThemeControllerHandle {}
    readonly property ThemeController theme: themeHandle.controller

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    RouteStack {
        id: stack
        objectName: "routeStack"
        anchors.fill: parent
        initialItem: AppPages.pageUrl("/home")
    }

    Connections {
        target: AppPages
        function onPushed(route: string, page: string) {
            stack.push(page, AppTheme.animations);
        }
        function onPopped() {
            stack.pop(AppTheme.animations);
        }
    }

    // Escape and Alt+Left close the pushed page on top (the home page stays);
    // while a dropdown is open, Escape is its own (it closes the menu). Made
    // with the first pushed page, after that page has loaded its controls: a
    // shortcut follows the controls' rule (none while a modal popup such as
    // a dialog is open) only when it is made after them.
    Loader {
        active: stack.depth > 1
        sourceComponent: Item {
            Shortcut {
                objectName: "backShortcut"
                sequences: ["Esc", "Alt+Left"]
                enabled: AppPages.routes.length > 1 && !DropdownRules.anyMenuOpen
                onActivated: AppPages.back()
            }
        }
    }

    // The modules' windows above every page (the shortcuts' indicator).
    Repeater {
        model: AppPages.overlays
        delegate: Loader {
            required property string modelData
            source: modelData
        }
    }

    ShellDialogHost {
        anchors.fill: parent
        z: 900
    }

    ToastHost {
        anchors.fill: parent
        z: 1000
    }

    // Declared last, so it takes the view's size before the items above
    // complete (the first page is built at the StackView's completion) and
    // every page is laid out once at its size, not first on the bare canvas.
    // A view not laid out yet (no size) keeps the factors it has.
    Binding {
        target: ScreenAdapter
        property: "viewSize"
        value: Qt.size(root.width, root.height)
        when: root.width > 0 && root.height > 0
        restoreMode: Binding.RestoreNone
    }
}
