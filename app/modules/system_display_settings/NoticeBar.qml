import QtQuick
import Qelmor

// The page's transient bar: title and message (catalogue keys, shown in the
// UI language) in white on red (failure) or blue (information). The
// controller decides how long it stays.
Rectangle {
    id: bar

    property var notice: ({})
    // The width of the page it is centred on: the bar grows with its text up to that, less a margin.
    property real pageWidth: 528
    readonly property bool shown: notice.titleKey !== undefined

    signal dismissed

    visible: opacity > 0
    // From 0 at creation too: the first notice, which builds the bar, fades
    // in as the later ones do.
    opacity: 0
    Component.onCompleted: opacity = Qt.binding(() => shown ? 1 : 0)
    width: Math.min(pageWidth - 48, Math.max(320, texts.implicitWidth + 32))
    height: texts.implicitHeight + 24
    radius: 8
    color: notice.isError ? AppTheme.errorNotice : AppTheme.accent
    Behavior on opacity {
        enabled: AppTheme.animations
        NumberAnimation {
            duration: 200
        }
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: noticeTitle.text + ": " + noticeMessage.text

    Column {
        id: texts
        x: 16
        y: 12
        width: bar.width - 32
        spacing: 4
        AppText {
            id: noticeTitle
            objectName: "noticeTitle"
            width: parent.width
            text: bar.shown ? L10n.texts[bar.notice.titleKey] : ""
            size: 14
            weight: 600
            designUnits: false
            color: "white"
        }
        AppText {
            id: noticeMessage
            objectName: "noticeMessage"
            width: parent.width
            text: bar.shown ? L10n.texts[bar.notice.messageKey] : ""
            size: 13
            designUnits: false
            wrapMode: Text.Wrap
            color: "white"
        }
    }
    // A click dismisses it.
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: bar.dismissed()
    }
}
