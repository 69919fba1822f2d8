/*
 * Holds the feedback form's content and contact, checks them and sends them through injected
 * functions for network, toasts and navigation. submitFeedback() spawns submit(), which validates,
 * checks the network, validates again, gathers the version strings and awaits the send. The
 * outcome or a thrown error picks the toast; success also clears the form and returns to the
 * settings route. cancellation_ is shared with the running send, so cancelSubmit() and onClose()
 * can end it, and closing_ silences the toast when leaving the page caused the cancel.
 */
#include "app/modules/feedback/feedback_controller.h"

#include "app/core/device_utils.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "app/l10n/app_localizations.h"

#include <QRegularExpression>

#include <algorithm>

namespace qelmor::app {

namespace {
constexpr const char* kSettingsRoute = "/settings";
} // namespace

// Fills in the device queries and toasts. It does not set submit or backTo, which the submit()
// flow also calls.
FeedBackDependencies FeedBackDependencies::appDefaults() {
    FeedBackDependencies dependencies;
    dependencies.hasNetwork = &DeviceUtils::hasNetwork;
    dependencies.appVersion = &DeviceUtils::getPackInfo;
    dependencies.osVersion = &DeviceUtils::getDeviceOsVersion;
    dependencies.showSuccess = [](QObject* context, const QString& text) {
        SimpleToast::instance().success(context, text);
    };
    dependencies.showError = [](QObject* context, const QString& text) {
        SimpleToast::instance().error(context, text);
    };
    return dependencies;
}

FeedBackController::FeedBackController(FeedBackDependencies dependencies, QObject* parent)
    : Controller(parent), dependencies_(std::move(dependencies)) {}

// The early return keeps a text field bound in both directions from signalling in circles. The
// count is in UTF-16 units of the untrimmed text, so an emoji outside the basic plane counts as 2.
void FeedBackController::setContent(const QString& text) {
    if (text == content_) return;
    content_ = text;
    characterCount_ = static_cast<int>(content_.size());
    emit contentChanged();
    update();
}

void FeedBackController::setContact(const QString& text) {
    if (text == contact_) return;
    contact_ = text;
    emit contactChanged();
    update();
}

QString FeedBackController::feedbackCountText() const {
    return QString::number(characterCount_) + QLatin1Char('/') + QString::number(kMaxContentLength);
}

// Works on whole code points, so a letter stored as a surrogate pair is recognised. "?!" fails and
// "?1" passes: one letter or digit is enough.
bool FeedBackController::isValidContent(const QString& content) {
    const QList<uint> points = content.trimmed().toUcs4();
    return std::any_of(points.begin(), points.end(),
                       [](uint point) { return QChar::isLetterOrNumber(point); });
}

QString FeedBackController::formProblemKey() const {
    if (isFormValid()) return {};
    // The field holds at most the limit, so only these two checks can fail.
    return content_.trimmed().isEmpty() ? QStringLiteral("feedback_content_required_message")
                                        : QStringLiteral("feedback_content_invalid_message");
}

namespace {

const char* outcomeName(http::FeedbackOutcome outcome) {
    using O = http::FeedbackOutcome;
    // There is no default case, so a compiler can warn about a new outcome that is not listed;
    // failed shares the final return.
    switch (outcome) {
    case O::accepted:
        return "accepted";
    case O::refused:
        return "refused";
    case O::serverError:
        return "server error";
    case O::network:
        return "network connection failed";
    case O::timeout:
        return "timeout";
    case O::certificate:
        return "certificate not trusted";
    case O::redirected:
        return "redirect not followed";
    case O::cancelled:
        return "cancelled";
    case O::failed:
        break;
    }
    return "failed";
}

bool isEmailAddress(const QString& address) {
    // Local part: dot-atom text (RFC 5322 3.2.3), also non-ASCII (RFC 6531).
    // Domain: labels of letters, digits and inner hyphens (RFC 1035, IDNA);
    // the last one letters only, or an A-label.
    static const QRegularExpression pattern(
        QStringLiteral("^[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~-]+(?:\\.[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~-]+)*"
                       "@(?:[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]{0,61}[\\p{L}\\p{N}])?\\.)+"
                       "(?:\\p{L}{2,63}|xn--[A-Za-z0-9-]{1,59})$"));
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // RFC 5321 4.5.3.1: 64 for the local part, 255 for the domain.
    return at > 0 && at <= 64 && address.size() - at - 1 <= 255 && pattern.match(address).hasMatch();
}

// One pass with a small state: afterSeparator means a digit or an opening parenthesis has to come
// next. In "+49 (0) 30 1234567" the space allows the "(", the 0 allows the ")", and the 12 digits
// fit the range. "030(12)34567" fails, because its "(" follows a digit directly.
bool isPhoneNumber(const QString& number) {
    int digits = 0;
    bool afterSeparator = true; // no separator first, none twice
    bool inParentheses = false;
    bool parenthesesUsed = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
            afterSeparator = false;
        } else if (c == u'+' && i == 0) {
        } else if (c == u' ' || c == u'-' || c == u'.') {
            // Also rejects "+ 49", since a leading plus leaves afterSeparator true.
            if (afterSeparator || inParentheses) return false;
            afterSeparator = true;
        } else if (c == u'(') {
            if (parenthesesUsed || (i > 0 && !afterSeparator && number[i - 1] != u'+')) return false;
            inParentheses = parenthesesUsed = true;
            afterSeparator = true;
        } else if (c == u')') {
            if (!inParentheses || afterSeparator) return false;
            inParentheses = false;
            // "(0) 30" and "(030)-1234" both read as groups.
            afterSeparator = false;
            if (i + 1 < number.size() && number[i + 1] != u' ' && number[i + 1] != u'-' &&
                number[i + 1] != u'.')
                afterSeparator = true;
        } else {
            return false;
        }
    }
    // An empty text, an unclosed parenthesis or a trailing separator fails here, as do 6 or 16
    // digits.
    return !inParentheses && !afterSeparator && digits >= 7 && digits <= 15;
}

} // namespace

// Normalising must come before isPhoneNumber(), which accepts ASCII digits alone. The normalised
// form serves the check; submit() sends the contact as typed, trimmed.
bool FeedBackController::isValidContact(const QString& contact) {
    // Full-width digits, "＋" and "＠" as their ASCII forms.
    const QString normal = contact.normalized(QString::NormalizationForm_KC);
    return isPhoneNumber(normal) || isEmailAddress(normal);
}

std::string FeedBackController::outcomeToastKey(http::FeedbackOutcome outcome) {
    using O = http::FeedbackOutcome;
    switch (outcome) {
    case O::accepted:
        return "feedback_submit_success_message";
    case O::refused:
    case O::serverError:
        return "feedback_server_error_message";
    case O::network:
        return "feedback_network_error_message";
    case O::timeout:
        return "feedback_timeout_error_message";
    case O::certificate:
        return "feedback_certificate_error_message";
    case O::redirected:
        return "feedback_redirect_error_message";
    case O::cancelled:
        return "feedback_submit_cancelled_message";
    case O::failed:
        break;
    }
    return "feedback_submit_error_message";
}

// The order of the tests matters: "Connection timeout" matches the first one and gives the network
// message, not the timeout one. Serves errors that arrive as exceptions; outcomes go through
// outcomeToastKey().
std::string FeedBackController::errorToastKey(const QString& error) {
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("network")) || lower.contains(QLatin1String("connection")))
        return "feedback_network_error_message";
    if (lower.contains(QLatin1String("timeout"))) return "feedback_timeout_error_message";
    if (lower.contains(QLatin1String("server"))) return "feedback_server_error_message";
    return "feedback_submit_error_message";
}

QString FeedBackController::text(QObject* context, const std::string& key) const {
    // Without a page there is no UI language to follow: English.
    if (context == nullptr) return AppLocalizations::forCode("en")->text(key);
    return AppLocale::instance().localizations().text(key);
}

// Content and contact are checked independently, so an empty content with a malformed contact
// raises two toasts. The contact is optional and skipped when blank. The length is tested on the
// trimmed text, whereas the counter includes outer spaces.
bool FeedBackController::validateForm(QObject* context) {
    bool valid = true;
    const QString content = content_.trimmed();
    if (content.isEmpty()) {
        dependencies_.showError(context, text(context, "feedback_content_required_message"));
        valid = false;
    } else if (content.size() > kMaxContentLength) {
        const AppLocalizations& texts =
            context ? AppLocale::instance().localizations() : *AppLocalizations::forCode("en");
        dependencies_.showError(context, texts.feedbackContentTooLongMessage(kMaxContentLength));
        valid = false;
    } else if (!isValidContent(content)) {
        dependencies_.showError(context, text(context, "feedback_content_invalid_message"));
        valid = false;
    }
    const QString contact = contact_.trimmed();
    if (!contact.isEmpty() && !isValidContact(contact)) {
        dependencies_.showError(context, text(context, "feedback_contact_format_error_message"));
        valid = false;
    }
    update();
    return valid;
}

void FeedBackController::handleSubmitError(QObject* context, const QString& error) {
    // The error text never carries the form's contents.
    Log::error((text(context, "feedback_submit_error_log") + QStringLiteral(": ") + error).toStdString());
    dependencies_.showError(context, text(context, errorToastKey(error)));
}

void FeedBackController::setSubmitting(bool submitting) {
    submitting_ = submitting;
    update();
}

// The raw pointer becomes a QPointer in submit(), so a page destroyed during an await reads as
// null there and text() falls back to English.
void FeedBackController::submitFeedback(QObject* context) {
    spawn(submit(context), "submitFeedback");
}

// Before sending begins, and after it ends, cancellation_ is empty and this does nothing.
void FeedBackController::cancelSubmit() {
    // The call ends at once and the flow below finishes before this returns
    // (and drops its cancellation: hold it till then).
    if (const auto cancellation = cancellation_) cancellation->cancel();
}

void FeedBackController::onClose() {
    // Must be set before cancel(), because the flow finishes inside that call and reads closing_
    // to decide on the toast.
    closing_ = true;
    if (const auto cancellation = cancellation_) {
        Log::info("feedback: the page was left while sending; the send is cancelled");
        cancellation->cancel();
    }
}

QCoro::Task<void> FeedBackController::submit(QPointer<QObject> context) {
    // Turns away a second call while a send is running.
    if (submitting_) co_return;
    if (!validateForm(context)) co_return;

    bool online = false;
    try {
        // If the check throws, online stays false and the user gets the network message.
        online = co_await guarded(this, dependencies_.hasNetwork());
    } catch (const std::exception& e) {
        Log::error(std::string("检查网络状态失败: ") + e.what());
    }
    if (!online) {
        dependencies_.showError(context, text(context, "feedback_network_error_message"));
        co_return;
    }
    // The form can be edited while the network check is suspended, so the earlier result may no
    // longer hold.
    if (!validateForm(context)) co_return;

    // Created before the flag is raised, so whatever reacts to submitting can already cancel.
    cancellation_ = std::make_shared<http::CallCancellation>();
    setSubmitting(true);
    try {
        // Copied before the awaits below, so edits made while the version strings are fetched do
        // not change what is sent.
        const QString content = content_.trimmed();
        const QString contact = contact_.trimmed();
        http::FeedBackReq request;
        request.content = content;
        request.version = QString::fromStdString(co_await guarded(this, dependencies_.appVersion()));
        if (!contact.isEmpty()) request.contact = contact;
        request.osVersion = QString::fromStdString(co_await guarded(this, dependencies_.osVersion()));
        const http::FeedbackOutcome outcome =
            co_await guarded(this, dependencies_.submit(std::move(request), cancellation_));
        // Dropped before the outcome is handled, so that leaving the page through backTo does not
        // make onClose() cancel a send that has already ended.
        cancellation_.reset();
        if (outcome == http::FeedbackOutcome::accepted) {
            // Clearing through the setters emits the change signals, so the page's fields empty as
            // well.
            setContent(QString());
            setContact(QString());
            dependencies_.showSuccess(context, text(context, "feedback_submit_success_message"));
            // Leaving the page removes this controller; finish first.
            setSubmitting(false);
            // Nothing may touch this controller after the call, hence the co_return that skips the
            // cleanup at the end.
            dependencies_.backTo(context, QString::fromLatin1(kSettingsRoute));
            co_return;
        }
        if (outcome == http::FeedbackOutcome::cancelled) {
            Log::info("feedback: sending cancelled");
            // When the page is closing there is nobody left to tell, so a toast appears just for a
            // cancel made on the page.
            if (!closing_) dependencies_.showError(context, text(context, outcomeToastKey(outcome)));
        } else {
            // The cause is logged by the client; this line says how the send ended.
            const QString how = outcome == http::FeedbackOutcome::refused
                                    ? text(context, "feedback_server_process_failed")
                                    : QString::fromLatin1(outcomeName(outcome));
            Log::error(
                (text(context, "feedback_submit_error_log") + QStringLiteral(": ") + how).toStdString());
            dependencies_.showError(context, text(context, outcomeToastKey(outcome)));
        }
    } catch (const std::exception& e) {
        handleSubmitError(context, QString::fromUtf8(e.what()));
    }
    // Reached by sends that were not accepted and by exceptions, which skip the earlier reset. The
    // fields keep their text, so the user can try again.
    cancellation_.reset();
    setSubmitting(false);
}

} // namespace qelmor::app
