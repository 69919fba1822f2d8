#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"
#include "app/http/feedback_api.h"
#include "app/http/feedback_req.h"
#include "app/modules/feedback/report_attachment.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <string>

namespace qelmor::testing {
struct FeedBackControllerTestApi;
}

namespace qelmor::app {

// What the feedback form needs from the rest of the app.
struct FeedBackDependencies {
    // Sends one message; how it ended. Never throws. The cancellation ends
    // the call early.
    std::function<QCoro::Task<http::FeedbackOutcome>(http::FeedBackReq,
                                                     std::shared_ptr<http::CallCancellation>)>
        submit;
    // Whether a mobile, Wi-Fi or Ethernet connection is up; may throw.
    std::function<QCoro::Task<bool>()> hasNetwork;
    std::function<QCoro::Task<std::string>()> appVersion;
    std::function<QCoro::Task<std::string>()> osVersion;
    // Pops routes until `route` is on top, in the navigation of `context`'s page.
    std::function<void(QObject* context, const QString& route)> backTo;
    // Shows a toast over `context`'s window.
    std::function<void(QObject* context, const QString& text)> showSuccess;
    std::function<void(QObject* context, const QString& text)> showError;
    // The diagnostic report, when the user attaches one; may throw. Without
    // it no report can be attached.
    std::function<QCoro::Task<QString>()> diagnosticReport = {};

    // DeviceUtils and SimpleToast; `submit` and `backTo` stay to fill in.
    static FeedBackDependencies appDefaults();
};

// The feedback form: content (at most 300 UTF-16 units), optional contact,
// and the submission with its busy state. One per visit of the page.
class FeedBackController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the feedback page")
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY contactChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY updated)
    Q_PROPERTY(int characterCount READ characterCount NOTIFY updated)
    Q_PROPERTY(bool formValid READ isFormValid NOTIFY updated)
    // Why the form cannot be sent: the catalogue key of the content check
    // that fails, empty when it passes.
    Q_PROPERTY(QString formProblemKey READ formProblemKey NOTIFY updated)
    Q_PROPERTY(QString feedbackCountText READ feedbackCountText NOTIFY updated)
    Q_PROPERTY(qelmor::app::ReportAttachment* reportAttachment READ reportAttachment CONSTANT)
public:
    static constexpr int kMaxContentLength = 300;

    explicit FeedBackController(FeedBackDependencies dependencies, QObject* parent = nullptr);

    const QString& content() const { return content_; }
    const QString& contact() const { return contact_; }
    void setContent(const QString& text);
    void setContact(const QString& text);

    bool submitting() const { return submitting_; }
    int characterCount() const { return characterCount_; }
    bool isFormValid() const { return isValidContent(content_); }
    QString formProblemKey() const;
    QString feedbackCountText() const;
    ReportAttachment* reportAttachment() { return &reportAttachment_; }

    // From the page: starts the submission flow; `context` is the page item.
    Q_INVOKABLE void submitFeedback(QObject* context);
    // Ends a running submission at once; the form keeps its contents. A
    // request the service already received may still be processed there.
    Q_INVOKABLE void cancelSubmit();
    // Leaving the page cancels a running submission.
    void onClose() override;

    // After trimming: not empty, and at least one letter or digit of any
    // script (Latin, Cyrillic, Greek, CJK, kana, Hangul, full-width, ...).
    static bool isValidContent(const QString& content);
    // An e-mail address (RFC 5322 dot-atom local part, internationalised
    // domain names included) or a phone number (national or international:
    // an optional "+", 7 to 15 digits (ITU-T E.164) in groups separated by
    // a space, "-", "." or one pair of parentheses); `contact` is already
    // trimmed. Full-width forms count as their ASCII ones.
    static bool isValidContact(const QString& contact);
    // The toast text for a submission error whose text is `error`.
    static std::string errorToastKey(const QString& error);
    // The toast text for how a submission ended.
    static std::string outcomeToastKey(http::FeedbackOutcome outcome);

signals:
    void contentChanged();
    void contactChanged();

private:
    // Tests await the flow itself (tests/support/feedback_controller_test_api.h).
    friend struct testing::FeedBackControllerTestApi;
    QCoro::Task<void> submit(QPointer<QObject> context);
    // Shows a toast per failed check; true when every check passed.
    bool validateForm(QObject* context);
    void handleSubmitError(QObject* context, const QString& error);
    QString text(QObject* context, const std::string& key) const;
    void setSubmitting(bool submitting);

    FeedBackDependencies dependencies_;
    QString content_;
    QString contact_;
    int characterCount_ = 0;
    bool submitting_ = false;
    bool closing_ = false;
    std::shared_ptr<http::CallCancellation> cancellation_;
    ReportAttachment reportAttachment_;
};

// The feedback page's handle on its FeedBackController (one per visit).
class FeedBackControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::FeedBackController* controller READ controller CONSTANT)
public:
    FeedBackControllerHandle() : ControllerHandle(typeid(FeedBackController)) {}
    FeedBackController* controller() { return static_cast<FeedBackController*>(acquired()); }
};

} // namespace qelmor::app
