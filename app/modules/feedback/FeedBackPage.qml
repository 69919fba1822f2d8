pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qelmor

// The feedback form: description, optional contact, submit. The controller
// holds the fields and the submission; the page binds and calls.
Rectangle {
    id: page
    objectName: "feedBackPage"

    readonly property FeedBackControllerHandle handle: FeedBackControllerHandle {}
    readonly property FeedBackController controller: handle.controller
    readonly property color focusRing: AppTheme.accent

    color: AppTheme.formPageBackground

    PageTopBar {
        id: topBar
        width: parent.width
        color: "transparent"
        title: L10n.texts["feedback_title"]
    }

    Column {
        anchors.top: topBar.bottom
        anchors.topMargin: 16 * ScreenAdapter.heightFactor
        anchors.bottom: submitButton.top
        anchors.bottomMargin: 24 * ScreenAdapter.heightFactor
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * 160 * ScreenAdapter.widthFactor
        spacing: 16 * ScreenAdapter.heightFactor

        Rectangle {
            id: contentCard
            objectName: "feedbackContentCard"
            width: parent.width
            height: parent.height - contactBox.height - attachSection.height - 2 * parent.spacing
            radius: 12 * ScreenAdapter.radiusFactor
            color: "white"
            border.width: contentField.activeFocus ? 2 : 0
            border.color: page.focusRing

            AppText {
                id: heading
                x: 20 * ScreenAdapter.widthFactor
                y: 16 * ScreenAdapter.heightFactor
                width: parent.width - 2 * x
                text: L10n.texts["feedback_description"]
                size: 16
                weight: 500
                wrapMode: Text.Wrap
            }

            Rectangle {
                id: divider
                anchors.top: heading.bottom
                anchors.topMargin: 12 * ScreenAdapter.heightFactor
                x: heading.x
                width: heading.width
                height: 1
                color: AppTheme.headingDivider
            }

            ScrollView {
                id: contentScroll
                anchors.top: divider.bottom
                anchors.topMargin: 8 * ScreenAdapter.heightFactor
                anchors.bottom: counter.top
                anchors.bottomMargin: 4 * ScreenAdapter.heightFactor
                x: heading.x - 8
                width: heading.width + 16

                TextArea {
                    id: contentField
                    objectName: "feedbackContentField"
                    focus: true
                    wrapMode: TextEdit.Wrap
                    font: AppTheme.font(14 * ScreenAdapter.textFactor)
                    color: AppTheme.mainText
                    background: null
                    Accessible.name: L10n.texts["feedback_description"]
                    Accessible.description: L10n.texts["feedback_input_hint"]
                    // Tab moves on instead of typing a tab character.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: contactField
                    text: page.controller.content
                    onTextChanged: {
                        // The field takes at most the limit (UTF-16 units); a
                        // paste beyond it is cut.
                        const limit = 300;
                        if (text.length > limit) {
                            remove(limit, text.length);
                            return;
                        }
                        page.controller.content = text;
                    }
                }
            }

            // The hint wraps over the empty field (the control's own
            // placeholder stays on one line and elides).
            AppText {
                objectName: "feedbackContentHint"
                x: contentScroll.x + contentField.leftPadding
                y: contentScroll.y + contentField.topPadding
                width: contentScroll.width - contentField.leftPadding - contentField.rightPadding
                visible: contentField.length === 0 && contentField.preeditText.length === 0
                text: L10n.texts["feedback_input_hint"]
                size: 14
                color: AppTheme.hintText
                wrapMode: Text.Wrap
            }

            AppText {
                id: counter
                objectName: "feedbackCounter"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.right: parent.right
                anchors.rightMargin: heading.x
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12 * ScreenAdapter.heightFactor
                text: page.controller.feedbackCountText
                size: 12
                color: AppTheme.hintText
            }
        }

        Rectangle {
            id: contactBox
            width: parent.width
            height: 48 * ScreenAdapter.heightFactor
            radius: 12 * ScreenAdapter.radiusFactor
            color: "white"
            border.width: contactField.activeFocus ? 2 : 0
            border.color: page.focusRing

            TextField {
                id: contactField
                objectName: "feedbackContactField"
                anchors.fill: parent
                anchors.leftMargin: 12 * ScreenAdapter.widthFactor
                anchors.rightMargin: 12 * ScreenAdapter.widthFactor
                verticalAlignment: TextInput.AlignVCenter
                placeholderText: L10n.texts["contact_input_hint"]
                placeholderTextColor: AppTheme.hintText
                font: AppTheme.font(14 * ScreenAdapter.textFactor)
                color: AppTheme.mainText
                background: null
                Accessible.name: L10n.texts["contact_input_hint"]
                KeyNavigation.tab: attachBox
                KeyNavigation.backtab: contentField
                text: page.controller.contact
                onTextChanged: page.controller.contact = text
                // A forced submit: with the form incomplete it says what is missing.
                onAccepted: page.controller.submitFeedback(page)
            }
        }

        // The diagnostic report goes only when ticked, and is shown first.
        Column {
            id: attachSection
            readonly property ReportAttachment attachment: page.controller.reportAttachment
            width: parent.width
            spacing: 8 * ScreenAdapter.heightFactor

            MarkerChoice {
                id: attachBox
                objectName: "feedbackAttachReportBox"
                text: L10n.texts["feedback_attach_diagnostic_report"]
                checked: attachSection.attachment.attached
                onActivated: attachSection.attachment.setAttached(!checked)
                KeyNavigation.backtab: contactField
                KeyNavigation.tab: reportView.visible ? reportPreview : submitButton
            }

            AppText {
                objectName: "feedbackReportStatus"
                visible: attachSection.attachment.attached
                width: parent.width
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: attachSection.attachment.loading ? L10n.texts["diagnostic_report_collecting"]
                      : attachSection.attachment.failed ? L10n.texts["diagnostic_report_failed_message"]
                      : L10n.texts["feedback_diagnostic_report_preview"]
                size: 13
                color: attachSection.attachment.failed ? AppTheme.errorNotice : AppTheme.labelText
                wrapMode: Text.Wrap
            }

            Rectangle {
                id: reportView
                visible: attachSection.attachment.attached && !attachSection.attachment.loading
                         && !attachSection.attachment.failed
                width: parent.width
                height: visible ? 120 * ScreenAdapter.heightFactor : 0
                radius: 8 * ScreenAdapter.radiusFactor
                color: "white"
                border.width: reportPreview.activeFocus ? 2 : 0
                border.color: page.focusRing

                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true

                    TextArea {
                        id: reportPreview
                        objectName: "feedbackReportPreview"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        text: attachSection.attachment.text
                        font: AppTheme.font(11 * ScreenAdapter.textFactor)
                        color: AppTheme.mainText
                        background: null
                        Accessible.name: L10n.texts["feedback_diagnostic_report_preview"]
                        Accessible.readOnly: true
                        KeyNavigation.backtab: attachBox
                        KeyNavigation.tab: submitButton
                    }
                }
            }
        }
    }

    Rectangle {
        id: submitButton
        objectName: "submitFeedbackButton"

        readonly property bool enabledState: !page.controller.submitting && page.controller.formValid
        // Set when the button was focused as it sent: focus comes back when
        // the submission ends with the page still up.
        property bool refocus: false

        function trigger() {
            if (!submitButton.enabledState)
                return;
            submitButton.refocus = submitButton.activeFocus;
            page.controller.submitFeedback(page);
        }

        // Disabled whenever it looks so, and then out of the tab order, so
        // keyboard and assistive tools meet what is shown.
        enabled: enabledState
        onEnabledChanged: {
            if (submitButton.enabled && submitButton.refocus) {
                submitButton.refocus = false;
                submitButton.forceActiveFocus(Qt.TabFocusReason);
            }
        }

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32 * ScreenAdapter.heightFactor
        width: 240 * ScreenAdapter.widthFactor
        height: 44 * ScreenAdapter.heightFactor
        radius: 8 * ScreenAdapter.radiusFactor
        color: enabledState ? AppTheme.accent : AppTheme.inactiveFill
        activeFocusOnTab: enabledState
        KeyNavigation.backtab: reportView.visible ? reportPreview : attachBox

        Accessible.role: Accessible.Button
        Accessible.name: L10n.texts["submit_feedback"]
        Accessible.focusable: enabledState
        // Why it is disabled: what the content still needs.
        Accessible.description: page.controller.formProblemKey.length > 0 ? L10n.texts[page.controller.formProblemKey] : ""
        Accessible.onPressAction: trigger()
        Keys.onReturnPressed: trigger()
        Keys.onEnterPressed: trigger()
        Keys.onSpacePressed: trigger()

        FocusRing {
            objectName: "submitFeedbackFocusRing"
            anchors.fill: parent
            radius: parent.radius + 2
        }

        AppText {
            objectName: "submitFeedbackLabel"
            anchors.centerIn: parent
            visible: !page.controller.submitting
            text: L10n.texts["submit_feedback"]
            size: 16
            weight: 500
            color: submitButton.enabledState ? "white" : AppTheme.hintText
        }

        BusySpinner {
            objectName: "submitFeedbackBusy"
            anchors.centerIn: parent
            diameter: 24 * ScreenAdapter.radiusFactor
            running: page.controller.submitting
            visible: running
            color: "white"
            Accessible.name: L10n.texts["submit_feedback"]
        }

        HoverHandler {
            cursorShape: submitButton.enabledState ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        TapHandler {
            onTapped: submitButton.trigger()
        }
    }

    // While sending: a way to stop, and what leaving the page does.
    Rectangle {
        id: cancelButton
        objectName: "cancelFeedbackButton"

        visible: page.controller.submitting
        anchors.left: submitButton.right
        anchors.leftMargin: 16 * ScreenAdapter.widthFactor
        anchors.verticalCenter: submitButton.verticalCenter
        width: cancelLabel.implicitWidth + 32 * ScreenAdapter.widthFactor
        height: submitButton.height
        radius: submitButton.radius
        color: "white"
        border.width: 1
        border.color: AppTheme.controlBorder
        activeFocusOnTab: visible
        KeyNavigation.backtab: contactField
        // The send started from the keyboard: the stop is the next key away.
        onVisibleChanged: {
            if (cancelButton.visible && submitButton.refocus)
                cancelButton.forceActiveFocus(Qt.TabFocusReason);
        }

        Accessible.role: Accessible.Button
        Accessible.name: L10n.texts["cancel"]
        Accessible.description: L10n.texts["feedback_sending_hint"]
        Accessible.onPressAction: page.controller.cancelSubmit()
        Keys.onReturnPressed: page.controller.cancelSubmit()
        Keys.onEnterPressed: page.controller.cancelSubmit()
        Keys.onSpacePressed: page.controller.cancelSubmit()

        FocusRing {
            anchors.fill: parent
            radius: parent.radius + 2
        }

        AppText {
            id: cancelLabel
            anchors.centerIn: parent
            text: L10n.texts["cancel"]
            size: 16
            weight: 500
            color: AppTheme.mainText
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: page.controller.cancelSubmit()
        }
    }

    AppText {
        objectName: "feedbackSendingHint"
        visible: page.controller.submitting
        anchors.top: submitButton.bottom
        anchors.topMargin: 6 * ScreenAdapter.heightFactor
        anchors.horizontalCenter: submitButton.horizontalCenter
        text: L10n.texts["feedback_sending_hint"]
        size: 12
        color: AppTheme.hintText
    }
}
