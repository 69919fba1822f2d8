#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelmor::app::http {

// How a request ended when it did not end in an answer with a status of
// 200-299.
enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // a status outside 200-299, or an answer refused as too large
    cancelled,
    connectionError,
    unknown,
};
std::string_view kindName(HttpErrorKind kind);

// Query parameters keep their order: the signing text depends on it.
using QueryParameters = std::vector<std::pair<QString, QString>>;
using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// Lets a caller end its call early: the exchange on the wire is aborted, a
// retry wait ends at once, and the call fails as cancelled. A request that
// already reached the service may still be processed there.
class CallCancellation {
public:
    void cancel();
    bool cancelled() const { return cancelled_; }
    // The step the call is waiting in; cancel() runs it. One at a time: a
    // call's steps follow each other.
    void setWaiter(std::function<void()> waiter) { waiter_ = std::move(waiter); }

private:
    bool cancelled_ = false;
    std::function<void()> waiter_;
};

// One request as the stages see it. The stages' own bookkeeping travels in
// the request, so a re-send through the whole chain carries it along.
struct HttpRequest {
    QByteArray method = "GET";
    QString baseUrl;
    QString path;
    QueryParameters query;
    Headers headers;
    // An encoded JSON document (sent as application/json); none for no body.
    std::optional<QByteArray> jsonBody;

    // Retries the retry stage has made for this call so far.
    int retriesMade = 0;
    // This send is the signed re-send after a clock-skew answer.
    bool resigned = false;
    // Shared by the call's attempts and re-sends; none: not cancellable.
    std::shared_ptr<CallCancellation> cancellation;

    // baseUrl followed by path, then the query.
    QUrl url() const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;
    void setQuery(const QString& key, const QString& value);
};

struct HttpResponse {
    int statusCode = 0;
    // Field names lower-cased, in order.
    Headers headers;
    QByteArray body;
    // The decoded JSON body; undefined when the body is empty or not JSON
    // (decodeError says why).
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    QString decodeError;
    // The request as it was sent.
    HttpRequest request;
};

// A request that ended in an error. Its text names the kind and the cause,
// never the request body.
class HttpError : public std::runtime_error {
public:
    HttpError(HttpErrorKind kind, QString message, HttpRequest request,
              std::optional<HttpResponse> response = std::nullopt);

    HttpErrorKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const HttpRequest& request() const { return request_; }
    const std::optional<HttpResponse>& response() const { return response_; }
    // An answer 3xx the client did not follow (another origin, or a method
    // change a POST must not take).
    bool isUnfollowedRedirect() const;

private:
    HttpErrorKind kind_;
    QString message_;
    HttpRequest request_;
    std::optional<HttpResponse> response_;
};

} // namespace qelmor::app::http
