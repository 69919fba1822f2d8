/*
 * Owns the HTTP client with the encryption objects it depends on, and sends submissions through it
 * to the base URL fixed at construction. It also picks the default for that URL, letting an
 * environment variable override the configured one only with a loopback address.
 */
#include "app/http/feedback_service.h"

#include "app/core/global.h"
#include "app/core/log.h"
#include "app/http/feedback_api.h"

#include <QHostAddress>
#include <QUrl>

namespace qelmor::app::http {

// Members are initialised in declaration order, which must stay rsa_, encrypt_, client_: each is
// built from the one before.
FeedbackService::FeedbackService(QString baseUrl)
    : rsa_(makePlatformRsaEncryptor()), encrypt_(*rsa_), client_(encrypt_), baseUrl_(std::move(baseUrl)) {}

QCoro::Task<void> FeedbackService::init() {
    co_await client_.init();
}

QCoro::Task<FeedbackOutcome> FeedbackService::submit(FeedBackReq request,
                                                     std::shared_ptr<CallCancellation> cancellation) {
    co_return co_await submitFeedback(client_, baseUrl_, std::move(request), std::move(cancellation));
}

bool FeedbackService::isLoopbackAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() ||
        (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        return false;
    // Matched by name because QHostAddress parses only literal addresses and is null for a host
    // name.
    if (parsed.host() == QLatin1String("localhost")) return true;
    const QHostAddress host(parsed.host());
    return !host.isNull() && host.isLoopback();
}

QString FeedbackService::serviceBaseUrl() {
    const QString configured = QString::fromStdString(Global::feedbackBaseUrl());
    const QString local = qEnvironmentVariable("QELMOR_FEEDBACK_BASE_URL");
    if (local.isEmpty()) return configured;
    if (isLoopbackAddress(local)) {
        Log::info("feedback service: local test address " + local.toStdString());
        return local;
    }
    Log::warning(
        "QELMOR_FEEDBACK_BASE_URL ignored: only an address on this machine may replace the service's");
    return configured;
}

} // namespace qelmor::app::http
