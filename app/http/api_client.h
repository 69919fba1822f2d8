#pragma once

#include "app/core/scheduler.h"
#include "app/http/code_encrypt.h"
#include "app/http/http_types.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace qelmor::testing {
struct ApiClientTestApi;
}

namespace qelmor::app::http {

class ApiClient;

// What a stage decides about an answer or an error: pass it on to the next
// stage, or settle the call with it (the remaining stages are skipped).
struct StageResult {
    std::variant<HttpResponse, HttpError> outcome;
    bool settled = false;

    static StageResult next(HttpResponse response) { return {std::move(response), false}; }
    static StageResult next(HttpError error) { return {std::move(error), false}; }
    static StageResult resolve(HttpResponse response) { return {std::move(response), true}; }
    static StageResult reject(HttpError error) { return {std::move(error), true}; }
};

// One stage of the client's chain. Requests pass the stages in order, and
// so do answers and errors.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(HttpRequest& /*request*/) {}
    virtual QCoro::Task<StageResult> onResponse(HttpResponse response);
    virtual QCoro::Task<StageResult> onError(HttpError error);
};

// Logs every error: "HTTP Error: <kind> - <message>", then a line per kind.
class ErrorInterceptor final : public Interceptor {
public:
    QCoro::Task<StageResult> onError(HttpError error) override;
};

// Puts the app version under "version" on every request, re-sends and
// retries included.
class RequestInterceptor final : public Interceptor {
public:
    explicit RequestInterceptor(QByteArray version) : version_(std::move(version)) {}
    void onRequest(HttpRequest& request) override;

private:
    QByteArray version_;
};

// Code 6005 means the client's clock is off: the answer's "msg" carries the
// service time. The stage stores the difference under "serverTimeDiffer",
// signs the query with the service time and re-sends through the whole
// chain. One signed re-send per call: a service that keeps answering 6005
// gets its second 6005 answer passed on, so the call always ends.
class ResponseInterceptor final : public Interceptor {
public:
    using WallClock = std::function<int64_t()>; // milliseconds since the epoch

    static constexpr int64_t kClockSkewCode = 6005;

    ResponseInterceptor(ApiClient& client, CodeEncrypt& encrypt, WallClock now);
    QCoro::Task<StageResult> onResponse(HttpResponse response) override;

    // "k=v&k=v" over the request's query without "sign", with "timeMillis"
    // set to the service time (appended unless already there).
    static QString signingText(const QueryParameters& query, int64_t serviceTime);
    // The service time in "msg": a positive decimal integer, else 0.
    static int64_t serviceTimeOf(const QJsonValue& msg);

private:
    ApiClient& client_;
    CodeEncrypt& encrypt_;
    WallClock now_;
};

// Retries transient failures: up to 3 retries after 1, 3 and 5 s (the last
// delay repeats beyond the list), on the app's scheduler.
class RetryInterceptor final : public Interceptor {
public:
    static constexpr int kRetries = 3;

    explicit RetryInterceptor(ApiClient& client, std::vector<Milliseconds> delays = {1000ms, 3000ms, 5000ms});
    QCoro::Task<StageResult> onError(HttpError error) override;

    // Timeouts and unknown errors, and answers 429, 500, 502, 503, 504.
    static bool shouldRetry(const HttpError& error);

private:
    ApiClient& client_;
    std::vector<Milliseconds> delays_;
};

// The app's one HTTP client: HTTP/1.1 over Qt's sockets, one request per
// connection, the system's TLS verification, success only for 200-299, and
// the four stages in order: error logger, request, response (re-sign), retry.
// Qt's own HTTP stack is not used: it re-sends a request on its own when a
// connection drops and (Qt 6.4) reads header lines without bound. Redirects
// are followed only as 307/308 to the same origin; any other 3xx fails.
// Lives as long as the app; destroying it ends the calls on the wire as
// cancelled.
class ApiClient : public QObject {
public:
    struct Settings {
        // Connecting, the TLS handshake and sending the request.
        Milliseconds connectTimeout = 15000ms;
        // The whole answer once the request is out. Without it a server
        // that takes the request and never answers would hold the call
        // (and the page's busy state) forever.
        Milliseconds answerTimeout = 30000ms;
        // Larger answers are refused: the service's envelopes are tiny.
        qint64 maxAnswerBytes = 1024 * 1024;
        // The header of an answer (status line and fields) is bounded too.
        qsizetype maxHeaderBytes = 32 * 1024;
        int maxHeaderFields = 100;
        ResponseInterceptor::WallClock wallClock;
    };

    // `encrypt` must outlive the client.
    explicit ApiClient(CodeEncrypt& encrypt, QObject* parent = nullptr);
    ApiClient(CodeEncrypt& encrypt, Settings settings, QObject* parent = nullptr);
    ~ApiClient() override;

    // Reads the app version and installs the stages; before it, fetch fails.
    QCoro::Task<void> init();
    bool initialised() const { return !stages_.empty(); }

    // Sends `request` through the chain: the answer of a 200-299 status or
    // an HttpError.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    const Settings& settings() const { return settings_; }

    // Scheme, host and port alike (RFC 6454): where a redirect may lead
    // without another origin seeing the request; https to http never is.
    static bool isSameOrigin(const QUrl& from, const QUrl& to);

private:
    // Reads the traffic counts below (tests/support/api_client_test_api.h).
    friend struct testing::ApiClientTestApi;

    using Outcome = std::variant<HttpResponse, HttpError>;
    struct Exchange;
    struct ExchangeDone;
    // One attempt: the exchange, and same-origin 307/308 redirects.
    QCoro::Task<Outcome> transport(HttpRequest request);
    QCoro::Task<Outcome> exchange(HttpRequest request, QUrl url);

    CodeEncrypt& encrypt_;
    Settings settings_;
    std::vector<std::weak_ptr<Exchange>> live_;
    std::vector<std::unique_ptr<Interceptor>> stages_;
    int transportSends_ = 0;
    int requestsDelivered_ = 0;
    int transfersInFlight_ = 0;
};

} // namespace qelmor::app::http
