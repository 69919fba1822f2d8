#include "app/modules/feedback/feedback_controller.h"

#include "app/core/device_utils.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "app/l10n/app_localizations.h"

#include <QRegularExpression>

namespace qelmor::app {

namespace {
constexpr const char* kSettingsRoute = "/settings";
} // namespace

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

bool FeedBackController::isValidContent(const QString& content) {
    const QString trimmed = content.trimmed();
    for (const QChar c : trimmed) {
        const char16_t unit = c.unicode();
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
            (unit >= u'0' && unit <= u'9') || (unit >= 0x4E00 && unit <= 0x9FA5))
            return true;
    }
    return false;
}

QString FeedBackController::formProblemKey() const {
    if (isFormValid()) return {};
    // The field holds at most the limit, so only these two checks can fail.
    return content_.trimmed().isEmpty() ? QStringLiteral("feedback_content_required_message")
                                        : QStringLiteral("feedback_content_invalid_message");
}

bool FeedBackController::isValidContact(const QString& contact) {
    // ASCII classes spelled out: \d and \w would take other scripts' digits and letters.
    static const QRegularExpression phone(QStringLiteral("^1[3-9][0-9]{9}$"));
    static const QRegularExpression email(
        QStringLiteral("^[A-Za-z0-9_.\\-]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,4}$"));
    return phone.match(contact).hasMatch() || email.match(contact).hasMatch();
}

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

void FeedBackController::submitFeedback(QObject* context) {
    spawn(submit(context), "submitFeedback");
}

QCoro::Task<void> FeedBackController::submit(QPointer<QObject> context) {
    if (submitting_) co_return;
    if (!validateForm(context)) co_return;
    QPointer<FeedBackController> self(this);

    bool online = false;
    try {
        online = co_await dependencies_.hasNetwork();
    } catch (const std::exception& e) {
        Log::error(std::string("检查网络状态失败: ") + e.what());
    }
    if (!self) co_return;
    if (!online) {
        dependencies_.showError(context, text(context, "feedback_network_error_message"));
        co_return;
    }
    if (!validateForm(context)) co_return;

    setSubmitting(true);
    try {
        const QString content = content_.trimmed();
        const QString contact = contact_.trimmed();
        http::FeedBackReq request;
        request.content = content;
        request.version = QString::fromStdString(co_await dependencies_.appVersion());
        if (!contact.isEmpty()) request.contact = contact;
        request.osVersion = QString::fromStdString(co_await dependencies_.osVersion());
        const bool accepted = co_await dependencies_.submit(std::move(request));
        if (!self) co_return;
        if (accepted) {
            setContent(QString());
            setContact(QString());
            dependencies_.showSuccess(context, text(context, "feedback_submit_success_message"));
            // Leaving the page removes this controller; finish first.
            setSubmitting(false);
            dependencies_.backTo(context, QString::fromLatin1(kSettingsRoute));
            co_return;
        }
        handleSubmitError(context, text(context, "feedback_server_process_failed"));
    } catch (const std::exception& e) {
        if (!self) co_return;
        handleSubmitError(context, QString::fromUtf8(e.what()));
    }
    setSubmitting(false);
}

} // namespace qelmor::app
