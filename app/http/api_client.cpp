/*
 * Sends JSON requests over HTTP/1.1 and passes each outcome through a chain of stages that log,
 * re-sign or retry. fetch lets the stages alter the request, transport repeats the exchange while
 * redirects may be followed, and the outcome then visits the stages in order until one settles it.
 * Stages that send again call fetch with a marked copy of the request, so the limits on re-sending
 * travel with the request. Socket signals, timers and cancellation all finish an exchange through
 * end(), which resumes the waiting coroutine at once. init must complete before the first fetch.
 */
#include "app/http/api_client.h"

#include "app/core/device_utils.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/http/http1_response_parser.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <charconv>

namespace qelmor::app::http {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

int64_t systemMillis() {
    // Whole milliseconds, rounded toward negative infinity.
    return QDateTime::currentMSecsSinceEpoch();
}

// Redirects followed within one attempt, each to the same origin.
constexpr int kMaxRedirects = 3;
// Used both as the size of one read and as the socket's own buffer limit.
constexpr qint64 kSocketReadChunk = 64 * 1024;

// Leaves scheme, host and port, so the redirect messages built from it do not show the path, the
// query or user info.
QString originOf(const QUrl& url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toDisplayString();
}

// The kind chosen here also decides about retrying: shouldRetry accepts unknown, but not
// connectionError or badCertificate without a response. A failed handshake counts as
// badCertificate only when certificate errors were collected; otherwise it is a connectionError.
HttpErrorKind socketKind(QAbstractSocket::SocketError error, bool certificateRejected) {
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::SslHandshakeFailedError:
    case E::SslInternalError:
    case E::SslInvalidUserDataError:
        return certificateRejected ? HttpErrorKind::badCertificate : HttpErrorKind::connectionError;
    case E::UnknownSocketError:
    case E::OperationError:
        return HttpErrorKind::unknown;
    default:
        return HttpErrorKind::connectionError;
    }
}

// The request as it goes on the wire: one request per connection
// ("Connection: close"), so nothing is ever sent twice on a connection the
// server dropped; whether to try again is the retry stage's decision.
std::optional<QByteArray> wireRequest(const HttpRequest& request, const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    // The request line needs a path, so an address with only a host asks for "/".
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl returns an IPv6 host without its brackets, and the Host field needs them to tell the
    // address from the port: "::1" on port 8080 becomes "[::1]:8080".
    if (host.contains(':')) host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(url.port());
    const QByteArray body = request.jsonBody.value_or(QByteArray());
    QByteArray wire = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers) {
        // A line break in a field would start another one.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n') ||
            name.contains(':'))
            return std::nullopt;
        wire += name + ": " + value + "\r\n";
    }
    if (request.jsonBody) wire += "Content-Type: application/json; charset=utf-8\r\n";
    // A body-less POST still announces "Content-Length: 0", so the server does not have to guess
    // whether a body follows. A GET without a body sends no length.
    if (request.jsonBody || request.method != "GET")
        wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    wire += "Accept: application/json\r\nConnection: close\r\n\r\n" + body;
    return wire;
}

} // namespace

// One request and its answer on a connection of its own.
struct ApiClient::Exchange {
    // The socket is a child of the client and may be deleted by it, so this pointer has to be
    // checked before use.
    QPointer<QTcpSocket> socket;
    Http1ResponseParser parser;
    QByteArray wire;
    // Bytes of wire the socket has reported as written; reaching wire.size() starts the wait for
    // the answer.
    qint64 written = 0;
    // Set once the request is fully written or an answer begins; it keeps the answer timer from
    // being started twice.
    bool delivered = false;
    bool finished = false;
    bool cancelled = false;
    // Which timer ended the exchange, if one did. Like cancelled and socketError, it has to be set
    // before end(), because the resumed coroutine reads it immediately.
    std::optional<HttpErrorKind> timedOut;
    QString timeoutText;
    QStringList sslErrors;
    std::optional<QAbstractSocket::SocketError> socketError;
    QString socketErrorText;
    TimerHandle connectTimer;
    TimerHandle answerTimer;
    // Empty until the coroutine in exchange() suspends, and empty again once it has been resumed.
    std::coroutine_handle<> waiter;

    explicit Exchange(Http1ResponseParser::Limits limits) : parser(limits) {}

    // Ends the exchange once: the connection is dropped and the waiting
    // transport resumes.
    void end() {
        // Several events can report the same ending, such as an error followed by a disconnect.
        // The first one wins and later calls do nothing.
        if (finished) return;
        finished = true;
        connectTimer.cancel();
        answerTimer.cancel();
        if (socket) {
            // Signals are cut before abort(), whose disconnected signal would otherwise lead back
            // into closedByPeer(). Deletion is deferred because end() often runs inside a handler
            // of this very socket.
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
        // Runs the waiting coroutine right here, before end() returns. The handle is emptied
        // first, so it cannot be resumed a second time.
        if (waiter) std::exchange(waiter, {}).resume();
    }

    void readAvailable() {
        // The conditions are tested again after each chunk, since the parser may have completed or
        // failed on it and end() has then dropped the socket.
        while (!finished && socket && socket->bytesAvailable() > 0) {
            const QByteArray chunk = socket->read(kSocketReadChunk);
            if (chunk.isEmpty()) break;
            if (parser.feed(chunk) != Http1ResponseParser::State::reading) end();
        }
    }

    // The peer closed: what was read is all there is.
    void closedByPeer() {
        readAvailable();
        if (finished) return;
        // Tells the parser that no more bytes will come. The state and failure it is left with are
        // judged in exchange().
        parser.finish();
        end();
    }
};

struct ApiClient::ExchangeDone {
    std::shared_ptr<Exchange> exchange;
    // Connecting can fail before the coroutine gets to wait. Suspending then would hang, because
    // end() has already run and would not resume anyone.
    bool await_ready() const noexcept { return exchange->finished; }
    void await_suspend(std::coroutine_handle<> handle) { exchange->waiter = handle; }
    void await_resume() const noexcept {}
};

// ---- stages

QCoro::Task<StageResult> Interceptor::onResponse(HttpResponse response) {
    // The default passes the outcome on unchanged, so a stage overrides only the direction it
    // cares about.
    co_return StageResult::next(std::move(response));
}

QCoro::Task<StageResult> Interceptor::onError(HttpError error) {
    co_return StageResult::next(std::move(error));
}

// Only logs and hands the same error on. A retry or re-send goes through fetch again, so the
// failure of such an attempt is logged as well.
QCoro::Task<StageResult> ErrorInterceptor::onError(HttpError error) {
    Log::error("HTTP Error: " + std::string(kindName(error.kind())) + " - " + text(error.message()));
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        Log::error("网络超时错误");
        break;
    case HttpErrorKind::badCertificate:
        Log::error("证书验证错误");
        break;
    case HttpErrorKind::badResponse:
        Log::error("服务器响应错误: " +
                   (error.response() ? std::to_string(error.response()->statusCode) : std::string("null")));
        break;
    case HttpErrorKind::cancelled:
        Log::error("请求被取消");
        break;
    case HttpErrorKind::connectionError:
        Log::error("网络连接错误");
        break;
    case HttpErrorKind::unknown:
        Log::error("未知网络错误");
        break;
    }
    co_return StageResult::next(std::move(error));
}

void RequestInterceptor::onRequest(HttpRequest& request) {
    request.setHeader("version", version_);
}

// An empty clock is replaced by the system time, so now_ can be called without a check; a supplied
// one makes the time difference predictable.
ResponseInterceptor::ResponseInterceptor(ApiClient& client, CodeEncrypt& encrypt, WallClock now)
    : client_(client), encrypt_(encrypt), now_(now ? std::move(now) : WallClock(systemMillis)) {}

// Accepts the time as a string or a number and gives 0 for whatever is not a whole int64, which
// the caller treats as no usable time. " 1700 " gives 1700, while "12ab", an empty string and the
// number 1.5 give 0.
int64_t ResponseInterceptor::serviceTimeOf(const QJsonValue& msg) {
    QByteArray digits;
    if (msg.isString()) {
        digits = msg.toString().trimmed().toLatin1();
    } else if (msg.isDouble()) {
        digits = QByteArray::number(msg.toDouble(), 'f', 0);
        // Converting back exposes fractions and values beyond the int64 range: 1.5 has no whole
        // number equal to it.
        if (static_cast<double>(digits.toLongLong()) != msg.toDouble()) return 0;
    }
    // std::from_chars does not accept a leading plus sign.
    if (digits.startsWith('+')) digits.remove(0, 1);
    int64_t value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, value);
    // Checking where parsing stopped rejects trailing characters, which from_chars alone would
    // accept.
    if (digits.isEmpty() || error != std::errc() || stop != end) return 0;
    return value;
}

// Builds the text to sign: the query in its existing order, without the old signature and with
// timeMillis set to the service time. The pairs a=1, sign=x, timeMillis=5 with service time 9 give
// "a=1&timeMillis=9". Values are joined as they are, without percent-encoding.
QString ResponseInterceptor::signingText(const QueryParameters& query, int64_t serviceTime) {
    QueryParameters signing;
    for (const auto& entry : query) {
        if (entry.first != QLatin1String("sign")) signing.push_back(entry);
    }
    const QString time = QString::number(serviceTime);
    auto existing = std::find_if(signing.begin(), signing.end(), [](const auto& entry) {
        return entry.first == QLatin1String("timeMillis");
    });
    if (existing != signing.end()) {
        existing->second = time;
    } else {
        // A query without timeMillis gets it as its last pair, so the position in the signed text
        // depends on whether the caller supplied one.
        signing.emplace_back(QStringLiteral("timeMillis"), time);
    }
    QString joined;
    for (const auto& [key, value] : signing) {
        if (!joined.isEmpty()) joined += QLatin1Char('&');
        joined += key + QLatin1Char('=') + value;
    }
    return joined;
}

QCoro::Task<StageResult> ResponseInterceptor::onResponse(HttpResponse response) {
    if (!response.data.isObject()) co_return StageResult::next(std::move(response));
    const QJsonObject body = response.data.toObject();
    const QJsonValue code = body.value(QLatin1String("code"));
    // A missing or non-numeric code, including the string "6005", counts as an ordinary answer and
    // goes on untouched.
    if (!code.isDouble() || code.toDouble() != static_cast<double>(kClockSkewCode))
        co_return StageResult::next(std::move(response));
    // One signed re-send per call; its own 6005 answer goes to the caller.
    if (response.request.resigned) co_return StageResult::next(std::move(response));
    const int64_t serviceTime = serviceTimeOf(body.value(QLatin1String("msg")));
    if (serviceTime <= 0) co_return StageResult::next(std::move(response));

    // Positive when the local clock is behind: service time 10500 against a local 10000 gives 500.
    const int64_t difference = serviceTime - now_();
    Log::info("response 更新服务器时间差：" + std::to_string(difference));
    // This stage goes with the client: after each wait, check it is still there.
    const QPointer<ApiClient> client(&client_);
    try {
        co_await Sp::setInt(sp_keys::kServerTimeDiffer, difference);
    } catch (const std::exception& e) {
        // Failing to store the difference is not fatal: the re-send below works from serviceTime,
        // not from the stored value.
        Log::error(std::string("serverTimeDiffer not stored: ") + e.what());
    }
    if (!client) co_return StageResult::next(std::move(response));

    // A copy, because the original request and response are still needed for the error texts
    // below. It keeps retriesMade too, so a re-send does not start a fresh set of retries.
    HttpRequest resend = response.request;
    try {
        const QByteArray sealed = co_await encrypt_.rsaCodeEncrypt(signingText(resend.query, serviceTime));
        if (!client) co_return StageResult::next(std::move(response));
        resend.setQuery(QStringLiteral("sign"), QString::fromLatin1(sealed.toBase64()));
        // Stops the nested fetch, which runs through this same stage, from signing and sending
        // once more without end.
        resend.resigned = true;
        // From here on only locals are used, so it does not matter if the client and this stage go
        // away during the wait.
        HttpResponse second = co_await client->fetch(std::move(resend));
        Log::info("code==6005 ResponseInterceptor retry");
        co_return StageResult::resolve(std::move(second));
    } catch (const HttpError& e) {
        Log::error(e.what());
        co_return StageResult::reject(HttpError(
            e.kind(), "signed re-send after code 6005 failed: " + e.message(), response.request, response));
    } catch (const std::exception& e) {
        Log::error(e.what());
        co_return StageResult::reject(HttpError(
            HttpErrorKind::unknown, "signed re-send after code 6005 failed: " + QString::fromUtf8(e.what()),
            response.request, response));
    }
}

namespace {

// The wait before a retry, on the scheduler; the call's cancellation ends
// it at once. Yields false when `guard` went away meanwhile.
class RetryWait {
public:
    RetryWait(Milliseconds delay, const QObject* guard, std::shared_ptr<CallCancellation> cancellation)
        : delay_(delay), guard_(guard), cancellation_(std::move(cancellation)) {}
    // A call cancelled beforehand does not wait at all; the stage then sees the cancellation and
    // ends it.
    bool await_ready() const noexcept { return cancellation_ && cancellation_->cancelled(); }
    void await_suspend(std::coroutine_handle<> handle) {
        handle_ = handle;
        timer_ = scheduler().singleShot(delay_, [this] { wake(); });
        if (cancellation_) cancellation_->setWaiter([this] { wake(); });
    }
    bool await_resume() {
        // The registered callback points at this object, so it must be cleared before the wait is
        // destroyed.
        if (cancellation_) cancellation_->setWaiter({});
        return !guard_.isNull();
    }

private:
    void wake() {
        // The timer and the cancellation both lead here. Cancelling the one and emptying the
        // handle lets just the first of them resume the coroutine.
        timer_.cancel();
        if (handle_) std::exchange(handle_, {}).resume();
    }

    Milliseconds delay_;
    QPointer<const QObject> guard_;
    std::shared_ptr<CallCancellation> cancellation_;
    TimerHandle timer_;
    std::coroutine_handle<> handle_;
};

} // namespace

RetryInterceptor::RetryInterceptor(ApiClient& client, std::vector<Milliseconds> delays)
    : client_(client), delays_(std::move(delays)) {
    // onError subtracts 1 from the size to find the last delay, which would wrap around on an
    // empty list.
    if (delays_.empty()) delays_.push_back(1000ms);
}

// Timeouts and unknown failures are retried whatever they carry. Other kinds need a response with
// one of the listed statuses: a 503 is tried again, a 404 is not, and neither is a refused
// connection, which has no response.
bool RetryInterceptor::shouldRetry(const HttpError& error) {
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::unknown:
        return true;
    default:
        break;
    }
    if (!error.response()) return false;
    const int status = error.response()->statusCode;
    return status == 500 || status == 502 || status == 503 || status == 504 || status == 429;
}

QCoro::Task<StageResult> RetryInterceptor::onError(HttpError error) {
    // The count is in the request, so it grows through nested fetches: a retry that fails again
    // meets this stage inside its own fetch, with retriesMade one higher. This ends once attempt
    // exceeds kRetries.
    const int attempt = error.request().retriesMade + 1;
    if (attempt > kRetries || !shouldRetry(error)) co_return StageResult::next(std::move(error));
    HttpRequest again = error.request();
    again.retriesMade = attempt;
    // Attempts beyond the list reuse its last delay: with two delays, attempts 1, 2 and 3 use
    // entries 0, 1 and 1.
    const size_t index = std::min(static_cast<size_t>(attempt - 1), delays_.size() - 1);
    // The client owns this stage: when it is gone, so is this.
    RetryWait wait(delays_[index], &client_, again.cancellation);
    const bool awake = co_await std::move(wait);
    // Neither client_ nor a member of this stage may be touched on this path; the error is a local
    // of the coroutine.
    if (!awake) co_return StageResult::next(std::move(error));
    if (again.cancellation && again.cancellation->cancelled())
        co_return StageResult::reject(
            HttpError(HttpErrorKind::cancelled, QStringLiteral("the call was cancelled"), again));
    try {
        // Awaiting the sleep said the client (and this stage) still exist.
        co_return StageResult::resolve(co_await client_.fetch(std::move(again)));
    } catch (const HttpError& e) {
        co_return StageResult::reject(e);
    }
}

// ---- client

ApiClient::ApiClient(CodeEncrypt& encrypt, QObject* parent) : ApiClient(encrypt, Settings{}, parent) {}

ApiClient::ApiClient(CodeEncrypt& encrypt, Settings settings, QObject* parent)
    : QObject(parent), encrypt_(encrypt), settings_(std::move(settings)) {}

ApiClient::~ApiClient() {
    // Calls still on the wire end now, as cancelled, so no caller waits for
    // an answer that can no longer come.
    for (const std::weak_ptr<Exchange>& entry : std::vector(live_)) {
        // The loop runs over a copy because end() resumes the call here, and the resumed coroutine
        // erases entries from live_. Members are still usable, as they are destroyed only after
        // this body.
        if (const auto exchange = entry.lock()) {
            // Set before end(), so the resumed call reports a cancellation and not a connection
            // failure, and is not retried.
            exchange->cancelled = true;
            exchange->end();
        }
    }
}

QCoro::Task<void> ApiClient::init() {
    const std::string version = co_await DeviceUtils::getPackInfo();
    // The order is the order in which outcomes are visited: failures are logged first, and the
    // retry stage sees only what the earlier stages did not settle. The list is filled after the
    // version is known, since the request stage needs it.
    stages_.clear();
    stages_.push_back(std::make_unique<ErrorInterceptor>());
    stages_.push_back(std::make_unique<RequestInterceptor>(QByteArray::fromStdString(version)));
    stages_.push_back(std::make_unique<ResponseInterceptor>(*this, encrypt_, settings_.wallClock));
    stages_.push_back(std::make_unique<RetryInterceptor>(*this));
}

QCoro::Task<HttpResponse> ApiClient::fetch(HttpRequest request) {
    if (stages_.empty())
        throw HttpError(HttpErrorKind::unknown, QStringLiteral("the HTTP client is used before init"),
                        request);
    // Runs for retries and signed re-sends as well, because those enter through fetch again.
    for (const auto& stage : stages_)
        stage->onRequest(request);
    // A stage may wait (a retry delay) past the client's end: from then on
    // nothing of the client is touched and the call ends as cancelled.
    std::optional<Outcome> outcome;
    bool clientGone = false;
    try {
        Outcome sent = co_await guarded(this, transport(request));
        outcome.emplace(std::move(sent));
        // The kind is looked up anew for each stage, since one may turn a response into an error
        // or the reverse. The value is moved into the stage, and its result then takes that place.
        for (size_t index = 0; index < stages_.size(); ++index) {
            Interceptor& stage = *stages_[index];
            // Two statements: GCC 12 mishandles co_await inside a conditional expression.
            std::optional<StageResult> result;
            if (auto* response = std::get_if<HttpResponse>(&*outcome)) {
                result = co_await guarded(this, stage.onResponse(std::move(*response)));
            } else {
                result = co_await guarded(this, stage.onError(std::get<HttpError>(std::move(*outcome))));
            }
            *outcome = std::move(result->outcome);
            if (result->settled) break;
        }
    } catch (const OwnerGone&) {
        clientGone = true;
    }
    // The request is this coroutine's own copy, so the error can be built without the client.
    if (clientGone)
        throw HttpError(HttpErrorKind::cancelled, QStringLiteral("the HTTP client went away"), request);
    if (auto* error = std::get_if<HttpError>(&*outcome)) throw HttpError(*error);
    co_return std::get<HttpResponse>(std::move(*outcome));
}

// Ports are compared with the scheme's default filled in, so an https address without a port
// matches the same host on 443. Host names ignore case; the schemes must be equal.
bool ApiClient::isSameOrigin(const QUrl& from, const QUrl& to) {
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return from.scheme() == to.scheme() && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
           from.port(defaultPort(from)) == to.port(defaultPort(to));
}

QCoro::Task<ApiClient::Outcome> ApiClient::transport(HttpRequest request) {
    QUrl url = request.url();
    for (int redirects = 0;; ++redirects) {
        Outcome outcome = co_await exchange(request, url);
        auto* error = std::get_if<HttpError>(&outcome);
        if (error == nullptr || !error->isUnfollowedRedirect()) co_return outcome;
        const HttpResponse& answer = *error->response();
        QByteArray location;
        for (const auto& [name, value] : answer.headers) {
            // If the field appears more than once, the last value counts.
            if (name == "location") location = value;
        }
        // A relative target is resolved against the address just asked, not the first one: from
        // "/a/b", the location "c" leads to "/a/c".
        const QUrl target = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        // 307 and 308 keep the method and the body; 301, 302 and 303 would
        // turn a POST into a GET that the other side may answer "accepted".
        // No other origin sees the request, and an https call never goes
        // on in the clear.
        const bool keepsRequest = answer.statusCode == 307 || answer.statusCode == 308;
        // The counter starts at 0, so redirects seen at 0, 1 and 2 are followed and the next one
        // becomes an error: at most four exchanges in one transport call.
        if (keepsRequest && !location.isEmpty() && target.isValid() && isSameOrigin(url, target) &&
            redirects < kMaxRedirects) {
            Log::info("HTTP redirect " + std::to_string(answer.statusCode) + " followed within " +
                      text(originOf(url)));
            url = target;
            continue;
        }
        const QString where =
            location.isEmpty() || !target.isValid() ? QStringLiteral("nowhere") : originOf(target);
        co_return HttpError(
            HttpErrorKind::badResponse,
            QStringLiteral("redirect (HTTP status %1) to %2 not followed").arg(answer.statusCode).arg(where),
            request, answer);
    }
}

QCoro::Task<ApiClient::Outcome> ApiClient::exchange(HttpRequest request, QUrl url) {
    const bool secure = url.scheme() == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!secure && url.scheme() != QLatin1String("http")))
        co_return HttpError(HttpErrorKind::unknown, "not an HTTP address: " + url.toDisplayString(), request);
    const std::optional<QByteArray> wire = wireRequest(request, url);
    if (!wire)
        co_return HttpError(HttpErrorKind::unknown, QStringLiteral("a header holds a line break"), request);
    if (request.cancellation && request.cancellation->cancelled())
        co_return HttpError(HttpErrorKind::cancelled, QStringLiteral("the call was cancelled"), request);

    // Counts each connection tried, including redirect hops; requests turned away above are not
    // counted.
    ++transportSends_;
    auto exchange = std::make_shared<Exchange>(Http1ResponseParser::Limits{
        settings_.maxHeaderBytes, settings_.maxHeaderFields, settings_.maxAnswerBytes});
    exchange->wire = *wire;
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    exchange->socket = socket;
    // What is buffered ahead of our reads; the parser bounds the rest.
    socket->setReadBufferSize(kSocketReadChunk);
    // Callbacks hold the exchange weakly. The coroutine keeps it alive, so a late signal finds
    // nothing, and the socket's connections do not keep it alive in a cycle.
    const std::weak_ptr<Exchange> weak = exchange;
    live_.push_back(weak);

    // This limit covers connecting, the TLS handshake and writing the request, because the timer
    // is stopped only by answerPhase. Capturing the client is possible because its destructor ends
    // live exchanges, which cancels their timers.
    exchange->connectTimer = scheduler().singleShot(settings_.connectTimeout, [weak, this] {
        const auto exchange = weak.lock();
        if (!exchange) return;
        exchange->timedOut = HttpErrorKind::connectionTimeout;
        exchange->timeoutText =
            QStringLiteral("no connection within %1 ms").arg(settings_.connectTimeout.count());
        exchange->end();
    });
    const auto answerPhase = [weak, this] {
        const auto exchange = weak.lock();
        // Both bytesWritten and readyRead lead here, several times for a long answer, and the
        // switch of timers must happen once.
        if (!exchange || exchange->delivered || exchange->finished) return;
        exchange->delivered = true;
        exchange->connectTimer.cancel();
        ++requestsDelivered_;
        // One limit for the whole answer: it is not restarted when data arrives, so a slow but
        // steady body can also run into it.
        exchange->answerTimer = scheduler().singleShot(settings_.answerTimeout, [weak, this] {
            const auto exchange = weak.lock();
            if (!exchange) return;
            exchange->timedOut = HttpErrorKind::receiveTimeout;
            exchange->timeoutText =
                QStringLiteral("no complete answer within %1 ms").arg(settings_.answerTimeout.count());
            exchange->end();
        });
    };
    const auto send = [weak] {
        if (const auto exchange = weak.lock(); exchange && exchange->socket)
            exchange->socket->write(exchange->wire);
    };
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        // Over TLS the request is written after the handshake, not on the plain connected signal,
        // which comes earlier.
        connect(tls, &QSslSocket::encrypted, socket, send);
        connect(tls, &QSslSocket::sslErrors, socket, [weak](const QList<QSslError>& errors) {
            // Not ignored: the handshake fails and the call ends as badCertificate.
            if (const auto exchange = weak.lock()) {
                for (const QSslError& error : errors)
                    exchange->sslErrors << error.errorString();
            }
        });
    } else {
        connect(socket, &QTcpSocket::connected, socket, send);
    }
    // The request is out once its last byte is written; the first bytes of
    // an answer count as well.
    connect(socket, &QTcpSocket::bytesWritten, socket, [weak, answerPhase](qint64 bytes) {
        const auto exchange = weak.lock();
        if (!exchange) return;
        exchange->written += bytes;
        // Large requests are reported in parts: 70000 bytes may come as 65536 and 4464, and only
        // the second report completes them.
        if (exchange->written >= exchange->wire.size()) answerPhase();
    });
    connect(socket, &QTcpSocket::readyRead, socket, [weak, answerPhase] {
        // Comes before reading, since readAvailable() may finish the exchange and the delivery
        // would then go uncounted.
        answerPhase();
        if (const auto exchange = weak.lock()) exchange->readAvailable();
    });
    connect(socket, &QTcpSocket::disconnected, socket, [weak] {
        if (const auto exchange = weak.lock()) exchange->closedByPeer();
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, [weak](QAbstractSocket::SocketError error) {
        const auto exchange = weak.lock();
        if (!exchange || exchange->finished) return;
        // Without a declared length, closing the connection is how a body ends. Once the header is
        // in, the parser decides whether the answer is complete, instead of this being reported as
        // a socket error.
        if (error == QAbstractSocket::RemoteHostClosedError && exchange->parser.headerComplete()) {
            exchange->closedByPeer();
            return;
        }
        exchange->socketError = error;
        exchange->socketErrorText = exchange->socket ? exchange->socket->errorString() : QString();
        // Bytes that arrived before the error may still complete the answer; in that case the
        // exchange ends here and the end() below does nothing.
        exchange->readAvailable();
        if (!exchange->finished && error == QAbstractSocket::RemoteHostClosedError) exchange->parser.finish();
        exchange->end();
    });
    if (request.cancellation) {
        // The same slot serves RetryWait at other times, so it is cleared again after the wait.
        request.cancellation->setWaiter([weak] {
            const auto exchange = weak.lock();
            if (!exchange) return;
            exchange->cancelled = true;
            exchange->end();
        });
    }

    const QString host = url.host(QUrl::FullyEncoded);
    const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure) {
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(host, port);
    } else {
        socket->connectToHost(host, port);
    }

    ++transfersInFlight_;
    // Holds a second reference, and the exchange stays alive in this frame until its results have
    // been read.
    ExchangeDone done{exchange};
    co_await done;
    --transfersInFlight_;
    if (request.cancellation) request.cancellation->setWaiter({});
    // Removes entries of exchanges that are gone. This one is still referenced here, so its entry
    // stays until a later call cleans up.
    std::erase_if(live_, [](const std::weak_ptr<Exchange>& entry) { return entry.expired(); });

    const Http1ResponseParser& parser = exchange->parser;
    HttpResponse response;
    response.request = request;
    response.statusCode = parser.headerComplete() ? parser.statusCode() : 0;
    response.headers.assign(parser.fields().begin(), parser.fields().end());
    // The order of the checks sets the priority: cancellation, then a timeout, then what the
    // parser found. A cancelled or timed-out exchange usually has an incomplete answer too, which
    // would otherwise hide the real cause.
    if (exchange->cancelled)
        co_return HttpError(HttpErrorKind::cancelled,
                            request.cancellation && request.cancellation->cancelled()
                                ? QStringLiteral("the call was cancelled")
                                : QStringLiteral("the HTTP client went away"),
                            request);
    if (exchange->timedOut) co_return HttpError(*exchange->timedOut, exchange->timeoutText, request);
    using Failure = Http1ResponseParser::Failure;
    switch (parser.failure()) {
    case Failure::none:
        break;
    case Failure::truncated:
        // A cut-off answer counts as a connection failure and carries no response, so shouldRetry
        // turns it down.
        co_return HttpError(HttpErrorKind::connectionError, parser.failureText(), request);
    case Failure::headerTooLarge:
    case Failure::tooManyHeaderFields:
    case Failure::malformed:
        co_return HttpError(HttpErrorKind::badResponse, parser.failureText(), request);
    case Failure::bodyTooLarge:
        // The header was read in this case, so the response goes along with its status and fields
        // but without a body. A retryable status such as 503 can therefore still lead to a retry.
        co_return HttpError(HttpErrorKind::badResponse, parser.failureText(), request, response);
    }
    // The parser reports no failure but has no full answer, as with a refused connection or a
    // failed handshake. The socket's error decides the kind, and certificate messages are appended
    // in brackets.
    if (parser.state() != Http1ResponseParser::State::complete) {
        const bool rejected = !exchange->sslErrors.isEmpty();
        QString message = exchange->socketErrorText;
        if (rejected)
            message +=
                QStringLiteral(" (") + exchange->sslErrors.join(QStringLiteral("; ")) + QLatin1Char(')');
        co_return HttpError(
            socketKind(exchange->socketError.value_or(QAbstractSocket::UnknownSocketError), rejected),
            message, request);
    }
    response.body = parser.body();
    // Statuses outside 200 to 299 end as errors that carry the response, so the stages and the
    // caller can read its status and body.
    if (response.statusCode < 200 || response.statusCode > 299) {
        co_return HttpError(HttpErrorKind::badResponse,
                            QStringLiteral("HTTP status %1").arg(response.statusCode), request, response);
    }
    if (!response.body.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            // Text that is not JSON does not fail the call. The response keeps the raw body and
            // the reason, and data stays unset, so the clock check passes it on.
            response.decodeError = parseError.errorString();
        } else if (document.isObject()) {
            response.data = document.object();
        } else if (document.isArray()) {
            response.data = document.array();
        }
    }
    co_return response;
}

} // namespace qelmor::app::http
