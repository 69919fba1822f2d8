pragma ComponentBehavior: Bound

import QtQuick
import Qelmor

// The Windows display arrangement drawn to scale, the selected display's
// resolution, refresh rate, rotation and colour profile, and a way into the
// Windows display settings. Everything shown is the controller's state.
Rectangle {
    id: page
    objectName: "systemDisplayPage"

    readonly property SystemDisplayControllerHandle handle: SystemDisplayControllerHandle {}
    readonly property SystemDisplayController controller: handle.controller
    readonly property real wf: ScreenAdapter.widthFactor
    readonly property real hf: ScreenAdapter.heightFactor
    readonly property real rf: ScreenAdapter.radiusFactor

    color: AppTheme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: L10n.texts["system_display_settings"]

    // ---- loading view (also while the cards wait for the first frame)
    Column {
        id: loadingView
        objectName: "loadingView"
        visible: page.controller.isLoading || content.status === Loader.Null || content.status === Loader.Loading
        anchors.centerIn: parent
        spacing: 16 * page.hf

        BusySpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            running: loadingView.visible
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.texts["loading_display_info"]
            size: 14
            color: AppTheme.secondaryIcon
        }
    }

    // The cards: built the first time the inventory has loaded and the
    // window has shown its first frame, so the start-up frame (the loading
    // view) neither creates nor waits for any of their controls; once built
    // they stay, keeping focus and hover across later loads. Incubated a
    // slice at a time: built at once they held the UI thread for 25-40 ms
    // right after the first frame, when the first input may come.
    Loader {
        id: content
        anchors.fill: parent
        asynchronous: true
        visible: !page.loading
    }

    readonly property bool loading: controller.isLoading
    readonly property bool cardsDue: !loading && FirstFrame.shown
    onCardsDueChanged: showCards()
    Component.onCompleted: showCards()
    function showCards() {
        if (!page.cardsDue || content.status !== Loader.Null)
            return;
        content.setSource("SystemDisplayCards.qml", {
            "controller": page.controller
        });
    }

    // ---- the transient bar: built with the first notice (most sessions
    // have none), then kept for the ones after.
    Loader {
        id: noticeLoader
        objectName: "noticeLoader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16 * page.hf

        readonly property var notice: page.controller.currentNotice
        readonly property bool noticeDue: notice.titleKey !== undefined
        onNoticeDueChanged: build()
        Component.onCompleted: build()
        function build() {
            if (noticeDue && status === Loader.Null)
                setSource("NoticeBar.qml", {
                    "objectName": "noticeBar"
                });
        }
        onLoaded: {
            const bar = item as NoticeBar;
            bar.notice = Qt.binding(() => noticeLoader.notice);
            bar.pageWidth = Qt.binding(() => page.width);
            bar.dismissed.connect(page.controller.dismissNotice);
        }
    }
}
