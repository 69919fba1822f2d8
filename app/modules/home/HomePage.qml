pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// The home frame: the left navigation panel and the page of currentPage.
Rectangle {
    id: page
    objectName: "homePage"

    readonly property HomeControllerHandle homeHandle: HomeControllerHandle {}
    readonly property HomeController controller: homeHandle.controller

    color: AppTheme.pageBackground

    Rectangle {
        id: panel
        objectName: "navigationPanel"
        Accessible.role: Accessible.PageTabList
        width: 240 * ScreenAdapter.widthFactor
        height: parent.height
        color: AppTheme.navigationPanel

        Image {
            id: logo
            objectName: "logo"
            x: 28 * ScreenAdapter.widthFactor
            y: 32 * ScreenAdapter.heightFactor
            width: 83 * ScreenAdapter.widthFactor
            height: 20 * ScreenAdapter.heightFactor
            sourceSize.width: 166
            sourceSize.height: 40
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft
            source: SvgIcons.url("qrc:/qt/qml/Qelmor/assets/images/img_logo.svg")
            Accessible.role: Accessible.Graphic
            Accessible.name: L10n.texts["app_name"]
        }

        Column {
            anchors.top: logo.bottom
            anchors.topMargin: 16 * ScreenAdapter.heightFactor
            width: parent.width

            Repeater {
                id: navigation
                // The page whose tile last had keyboard focus: a new list (a
                // display plugged or unplugged) gives it back when nothing else took it.
                property var focusedPage
                // And whether its ring showed (kept when the tile goes with its focus).
                property bool focusedRing: false

                model: page.controller.navigationItems
                delegate: NavigationTile {
                    id: tile
                    required property var modelData
                    readonly property bool ringShown: tile.activeFocus && KeyboardFocus.ringItem === tile
                    width: panel.width
                    item: modelData
                    selected: modelData.page === page.controller.currentPage
                    onClicked: page.controller.switchPage(modelData.page)
                    onActiveFocusChanged: {
                        if (activeFocus) {
                            navigation.focusedPage = modelData.page;
                            navigation.focusedRing = tile.ringShown;
                        }
                    }
                    onRingShownChanged: {
                        if (tile.activeFocus)
                            navigation.focusedRing = tile.ringShown;
                    }
                }
                onItemAdded: (index, added) => {
                    const holder = page.Window.activeFocusItem;
                    // The rebuilt tile's focus falls back to a scope (the route stack), never a control.
                    if (added.modelData.page === navigation.focusedPage && (!holder || !holder.activeFocusOnTab))
                        added.forceActiveFocus(navigation.focusedRing ? Qt.TabFocusReason : Qt.OtherFocusReason);
                }
            }
        }

        HoverAble {
            id: gear
            objectName: "settingsButton"
            x: 16 * ScreenAdapter.widthFactor
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16 * ScreenAdapter.heightFactor
            width: 40 * ScreenAdapter.radiusFactor
            height: width

            activeFocusOnTab: true
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: L10n.texts["settings_title"]
            Accessible.onPressAction: AppPages.toNamed("/settings")
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true;
                    AppPages.toNamed("/settings");
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: gear.hovered ? AppTheme.iconButtonHover : "transparent"
            }
            FocusRing {
                anchors.fill: parent
                radius: width / 2
            }
            AppIcon {
                anchors.centerIn: parent
                iconName: "ic_settings.svg"
                size: 22
            }
            TapHandler {
                onTapped: AppPages.toNamed("/settings")
            }
        }
    }

    Loader {
        id: content
        objectName: "contentArea"
        anchors.left: panel.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        source: AppPages.pageUrl(page.controller.currentPageRoute)
        // Focus that went with the page before goes to the new page's first control.
        onLoaded: {
            const holder = page.Window.activeFocusItem;
            if (holder === null || !holder.activeFocusOnTab)
                KeyboardFocus.focusFirstControl(content.item);
        }
    }
}
