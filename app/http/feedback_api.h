#pragma once

#include "app/http/api_client.h"
#include "app/http/base_result.h"
#include "app/http/feedback_req.h"

#include <QJsonValue>
#include <QString>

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
    QCoro::Task<BaseResult<QJsonValue>> feedback(FeedBackReq request);

    // The service base URL after the client's: an empty one is the
    // client's, an absolute one stays, a relative one is resolved against it.
    static QString combineBaseUrls(const QString& clientBase, const QString& serviceBase);

private:
    ApiClient& client_;
    QString baseUrl_;
};

// Sends one feedback message; true only when the service answers code 200.
// Never throws: every failure is logged and gives false.
QCoro::Task<bool> feedback(ApiClient& client, QString baseUrl, FeedBackReq request);

} // namespace qelmor::app::http
