/*
 * Posts a feedback message as JSON and folds whatever comes back into one FeedbackOutcome. The
 * class's coroutine builds the request, throws EnvelopeError for an unusable answer and lets the
 * client's HttpError pass through. submitFeedback catches both, logs them and picks the outcome,
 * asking outcomeOf about HTTP errors. The free feedback function narrows that outcome to a bool.
 */
#include "app/http/feedback_api.h"

#include "app/core/log.h"

#include <QUrl>

namespace qelmor::app::http {

FeedBackApi::FeedBackApi(ApiClient& client, QString baseUrl)
    : client_(client), baseUrl_(std::move(baseUrl)) {}

QString FeedBackApi::combineBaseUrls(const QString& clientBase, const QString& serviceBase) {
    const QString trimmed = serviceBase.trimmed();
    if (trimmed.isEmpty()) return clientBase;
    // Resolution follows the URL rules for relative references: "v1" against a base path of
    // "/api/" gives "/api/v1", but against "/api" it replaces the last segment and gives "/v1".
    const QUrl service(trimmed);
    if (!service.isRelative()) return trimmed;
    return QUrl(clientBase).resolved(service).toString();
}

QCoro::Task<BaseResult<QJsonValue>> FeedBackApi::feedback(FeedBackReq request,
                                                          std::shared_ptr<CallCancellation> cancellation) {
    HttpRequest call;
    call.method = "POST";
    call.baseUrl = combineBaseUrls(QString(), baseUrl_);
    call.path = QString::fromLatin1(kSendProblemPath);
    call.jsonBody = request.toJson();
    call.cancellation = std::move(cancellation);
    const HttpResponse answer = co_await client_.fetch(std::move(call));
    // Tested first so that an empty body gets its own message, not one of the more general ones
    // below.
    if (answer.body.isEmpty()) throw EnvelopeError("the service answered with an empty body");
    if (!answer.decodeError.isEmpty())
        throw EnvelopeError("the service's answer is no JSON: " + answer.decodeError.toStdString());
    if (!answer.data.isObject()) throw EnvelopeError("the service's answer is no JSON object");
    co_return BaseResult<QJsonValue>::fromJson(answer.data.toObject(), identityData);
}

FeedbackOutcome outcomeOf(const HttpError& error) {
    // Must come before the switch: such a redirect has the kind badResponse, which the switch
    // turns into serverError. A 302 gives redirected, a 500 serverError.
    if (error.isUnfollowedRedirect()) return FeedbackOutcome::redirected;
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return FeedbackOutcome::timeout;
    case HttpErrorKind::badCertificate:
        return FeedbackOutcome::certificate;
    case HttpErrorKind::badResponse:
        return FeedbackOutcome::serverError;
    case HttpErrorKind::cancelled:
        return FeedbackOutcome::cancelled;
    case HttpErrorKind::connectionError:
        return FeedbackOutcome::network;
    case HttpErrorKind::unknown:
        break;
    }
    return FeedbackOutcome::failed;
}

QCoro::Task<FeedbackOutcome> submitFeedback(ApiClient& client, QString baseUrl, FeedBackReq request,
                                            std::shared_ptr<CallCancellation> cancellation) {
    try {
        // Lives in this coroutine's frame, so its members stay valid while the awaited call uses
        // them.
        FeedBackApi api(client, std::move(baseUrl));
        const BaseResult<QJsonValue> result =
            co_await api.feedback(std::move(request), std::move(cancellation));
        // An absent code compares unequal to 200, so it is logged as "null" and ends as refused.
        if (result.code == 200) co_return FeedbackOutcome::accepted;
        Log::error(
            "feedback error code:" + (result.code ? std::to_string(*result.code) : std::string("null")) +
            " msg:" + (result.msg ? result.msg->toStdString() : std::string("null")));
        co_return FeedbackOutcome::refused;
    } catch (const HttpError& e) {
        // HttpError is a std::runtime_error, so its handler must stand before the one for
        // std::exception, or every kind would end as failed.
        Log::error(std::string("反馈提交失败: ") + e.what());
        co_return outcomeOf(e);
    } catch (const EnvelopeError& e) {
        Log::error(std::string("反馈提交失败: ") + e.what());
        co_return FeedbackOutcome::refused;
    } catch (const std::exception& e) {
        Log::error(std::string("反馈提交失败: ") + e.what());
        co_return FeedbackOutcome::failed;
    }
}

QCoro::Task<bool> feedback(ApiClient& client, QString baseUrl, FeedBackReq request) {
    co_return co_await submitFeedback(client, std::move(baseUrl), std::move(request)) ==
        FeedbackOutcome::accepted;
}

} // namespace qelmor::app::http
