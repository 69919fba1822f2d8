/*
 * Implements the request, cancellation and error types used around the HTTP client. A request
 * keeps headers and query parameters as ordered lists, where setting an existing name replaces its
 * value in place, and url() joins them with base and path into the final address.
 */
#include "app/http/http_types.h"

#include <QUrlQuery>

namespace qelmor::app::http {

std::string_view kindName(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return "connectionTimeout";
    case HttpErrorKind::sendTimeout:
        return "sendTimeout";
    case HttpErrorKind::receiveTimeout:
        return "receiveTimeout";
    case HttpErrorKind::badCertificate:
        return "badCertificate";
    case HttpErrorKind::badResponse:
        return "badResponse";
    case HttpErrorKind::cancelled:
        return "cancelled";
    case HttpErrorKind::connectionError:
        return "connectionError";
    case HttpErrorKind::unknown:
        break;
    }
    return "unknown";
}

QUrl HttpRequest::url() const {
    QString joined = baseUrl;
    // Avoids a double slash where base and path meet. No slash is added when both lack one.
    if (joined.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'))) joined.chop(1);
    joined += path;
    QUrl result(joined, QUrl::StrictMode);
    if (query.empty()) return result;
    // Every value fully percent-encoded: a Base64 "+" must not reach the
    // service as a space.
    QString encoded;
    for (const auto& [key, value] : query) {
        if (!encoded.isEmpty()) encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                   QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // Replaces any query already contained in the path; with no parameters set, the early return
    // above leaves that one in place.
    result.setQuery(encoded, QUrl::StrictMode);
    return result;
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Header names match regardless of case, and the spelling set first is kept.
    for (auto& [existing, current] : headers) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            current = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    for (const auto& [existing, value] : headers) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

void HttpRequest::setQuery(const QString& key, const QString& value) {
    // Keys match exactly, and a replaced value keeps its position, so the parameter order stays
    // stable.
    for (auto& [existing, current] : query) {
        if (existing == key) {
            current = value;
            return;
        }
    }
    query.emplace_back(key, value);
}

void CallCancellation::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    // The waiter may end the call, and the call may drop its cancellation.
    const std::function<void()> waiter = std::move(waiter_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    waiter_ = nullptr;
    if (waiter) waiter();
}

// A badResponse without a stored response gives false.
bool HttpError::isUnfollowedRedirect() const {
    return kind_ == HttpErrorKind::badResponse && response_ && response_->statusCode >= 300 &&
           response_->statusCode <= 399;
}

// The base class is initialised first, so it reads message before the move into message_.
HttpError::HttpError(HttpErrorKind kind, QString message, HttpRequest request,
                     std::optional<HttpResponse> response)
    : std::runtime_error("HttpError [" + std::string(kindName(kind)) + "]: " + message.toStdString()),
      kind_(kind), message_(std::move(message)), request_(std::move(request)),
      response_(std::move(response)) {}

} // namespace qelmor::app::http
