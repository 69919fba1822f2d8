#pragma once

#include "app/http/api_client.h"
#include "app/http/code_encrypt.h"
#include "app/http/feedback_api.h"
#include "app/http/feedback_req.h"
#include "app/http/rsa_encryptor.h"

#include <QObject>
#include <QString>

#include <qcorotask.h>

#include <memory>

namespace qelmor::app::http {

// The app's HTTP client with its signing key and the feedback service's
// address, built once at start-up and kept for the run.
class FeedbackService {
public:
    explicit FeedbackService(QString baseUrl = serviceBaseUrl());

    // ApiClient.init: must complete before the first submission.
    QCoro::Task<void> init();
    // `feedback` on the shared client: how it ended.
    QCoro::Task<FeedbackOutcome> submit(FeedBackReq request, std::shared_ptr<CallCancellation> cancellation);

    ApiClient& client() { return client_; }
    const QString& baseUrl() const { return baseUrl_; }

    // The build's address (QELMOR_FEEDBACK_BASE_URL). For trying the app
    // against a local test server the environment variable of the same
    // name may point it at this machine (loopback only; anything else is
    // reported and ignored), so it can never send the user's text elsewhere.
    static QString serviceBaseUrl();
    static bool isLoopbackAddress(const QString& url);

private:
    std::unique_ptr<RsaEncryptor> rsa_;
    CodeEncrypt encrypt_;
    ApiClient client_;
    QString baseUrl_;
};

} // namespace qelmor::app::http
