#pragma once

#include "app/http/api_client.h"
#include "app/http/base_result.h"
#include "app/http/feedback_req.h"

#include <QJsonValue>
#include <QString>

#include <memory>

#include <qcorotask.h>

namespace qelmor::app::http {

// The feedback service: POST "<base>/device/sendProblem" with the request
// as JSON; the answer is a BaseResult with its data unconverted.
class FeedBackApi {
public:
    static constexpr const char* kSendProblemPath = "/device/sendProblem";

    // `client` must outlive this object.
    FeedBackApi(ApiClient& client, QString baseUrl);

    // Fails with the client's HttpError, or EnvelopeError when the answer
    // is no JSON object.
    QCoro::Task<BaseResult<QJsonValue>> feedback(FeedBackReq request,
                                                 std::shared_ptr<CallCancellation> cancellation = nullptr);

    // The service base URL after the client's: an empty one is the
    // client's, an absolute one stays, a relative one is resolved against it.
    static QString combineBaseUrls(const QString& clientBase, const QString& serviceBase);

private:
    ApiClient& client_;
    QString baseUrl_;
};

// How a submission ended, as the page tells the user.
enum class FeedbackOutcome {
    accepted,    // the service answered code 200
    refused,     // the service answered, with another code or no envelope
    serverError, // an error status or an answer the client refuses
    network,     // no connection, or it dropped before the answer
    timeout,
    certificate, // the service's certificate was not trusted
    redirected,  // sent elsewhere; not followed
    cancelled,
    failed, // anything else
};

// The outcome an error of the HTTP client stands for.
FeedbackOutcome outcomeOf(const HttpError& error);

// Sends one feedback message. Never throws: every failure is logged and
// gives its outcome. `cancellation` (may be null) ends the call early.
QCoro::Task<FeedbackOutcome> submitFeedback(ApiClient& client, QString baseUrl, FeedBackReq request,
                                            std::shared_ptr<CallCancellation> cancellation = nullptr);

// submitFeedback reduced to: accepted.
QCoro::Task<bool> feedback(ApiClient& client, QString baseUrl, FeedBackReq request);

} // namespace qelmor::app::http
