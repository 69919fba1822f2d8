#include "app/http/api_client.h"

#include "app/core/device_utils.h"
#include "app/core/log.h"
#include "app/core/sp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include <qcoronetworkreply.h>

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

// What one transfer saw besides the reply's own state. Shared with the
// reply's signal handlers and the timers, which may outlive the transfer.
struct Transfer {
    QPointer<QNetworkReply> reply;
    QByteArray body;
    std::optional<HttpErrorKind> timedOut;
    QString timeoutText;
    bool tooLarge = false;
    QStringList sslErrors;
    TimerHandle connectTimer;
    TimerHandle answerTimer;

    // Aborting from the reply's own signal or a timer callback would finish
    // the transfer underneath its caller: abort from the event loop instead.
    void abortSoon() {
        if (reply) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
};

HttpErrorKind transportKind(QNetworkReply::NetworkError error, bool certificateRejected) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::OperationCanceledError:
        return HttpErrorKind::cancelled;
    case E::SslHandshakeFailedError:
        return certificateRejected ? HttpErrorKind::badCertificate : HttpErrorKind::connectionError;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return HttpErrorKind::connectionTimeout;
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::HostNotFoundError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyAuthenticationRequiredError:
    case E::UnknownProxyError:
    case E::UnknownNetworkError:
        return HttpErrorKind::connectionError;
    default:
        return HttpErrorKind::unknown;
    }
}

} // namespace

// ---- stages

QCoro::Task<StageResult> Interceptor::onResponse(HttpResponse response) {
    co_return StageResult::next(std::move(response));
}

QCoro::Task<StageResult> Interceptor::onError(HttpError error) {
    co_return StageResult::next(std::move(error));
}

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

ResponseInterceptor::ResponseInterceptor(ApiClient& client, CodeEncrypt& encrypt, WallClock now)
    : client_(client), encrypt_(encrypt), now_(now ? std::move(now) : WallClock(systemMillis)) {}

int64_t ResponseInterceptor::serviceTimeOf(const QJsonValue& msg) {
    QByteArray digits;
    if (msg.isString()) {
        digits = msg.toString().trimmed().toLatin1();
    } else if (msg.isDouble()) {
        digits = QByteArray::number(msg.toDouble(), 'f', 0);
        if (static_cast<double>(digits.toLongLong()) != msg.toDouble()) return 0;
    }
    if (digits.startsWith('+')) digits.remove(0, 1);
    int64_t value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, value);
    if (digits.isEmpty() || error != std::errc() || stop != end) return 0;
    return value;
}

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
    if (!code.isDouble() || code.toDouble() != static_cast<double>(kClockSkewCode))
        co_return StageResult::next(std::move(response));
    // One signed re-send per call; its own 6005 answer goes to the caller.
    if (response.request.resigned) co_return StageResult::next(std::move(response));
    const int64_t serviceTime = serviceTimeOf(body.value(QLatin1String("msg")));
    if (serviceTime <= 0) co_return StageResult::next(std::move(response));

    const int64_t difference = serviceTime - now_();
    Log::info("response 更新服务器时间差：" + std::to_string(difference));
    // This stage goes with the client: after each wait, check it is still there.
    const QPointer<ApiClient> client(&client_);
    try {
        co_await Sp::setInt(sp_keys::kServerTimeDiffer, difference);
    } catch (const std::exception& e) {
        Log::error(std::string("serverTimeDiffer not stored: ") + e.what());
    }
    if (!client) co_return StageResult::next(std::move(response));

    HttpRequest resend = response.request;
    try {
        const QByteArray sealed = co_await encrypt_.rsaCodeEncrypt(signingText(resend.query, serviceTime));
        if (!client) co_return StageResult::next(std::move(response));
        resend.setQuery(QStringLiteral("sign"), QString::fromLatin1(sealed.toBase64()));
        resend.resigned = true;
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

RetryInterceptor::RetryInterceptor(ApiClient& client, std::vector<Milliseconds> delays)
    : client_(client), delays_(std::move(delays)) {
    if (delays_.empty()) delays_.push_back(1000ms);
}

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
    const int attempt = error.request().retriesMade + 1;
    if (attempt > kRetries || !shouldRetry(error)) co_return StageResult::next(std::move(error));
    HttpRequest again = error.request();
    again.retriesMade = attempt;
    const size_t index = std::min(static_cast<size_t>(attempt - 1), delays_.size() - 1);
    // The client owns this stage: when it is gone, so is this.
    const bool awake = co_await scheduler().sleep(delays_[index], &client_);
    if (!awake) co_return StageResult::next(std::move(error));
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
    if (network_ == nullptr) return;
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
        if (reply->isRunning()) reply->abort();
    }
}

QCoro::Task<void> ApiClient::init() {
    const std::string version = co_await DeviceUtils::getPackInfo();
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
    for (const auto& stage : stages_)
        stage->onRequest(request);
    // A stage may wait (a retry delay) past the client's end: from then on
    // nothing of the client is touched and the call ends as cancelled.
    const QPointer<ApiClient> self(this);
    Outcome outcome = co_await transport(request);
    for (size_t index = 0; self && index < stages_.size(); ++index) {
        Interceptor& stage = *stages_[index];
        // Two statements: GCC 12 mishandles co_await inside a conditional expression.
        std::optional<StageResult> result;
        if (auto* response = std::get_if<HttpResponse>(&outcome)) {
            result = co_await stage.onResponse(std::move(*response));
        } else {
            result = co_await stage.onError(std::get<HttpError>(std::move(outcome)));
        }
        outcome = std::move(result->outcome);
        if (result->settled) break;
    }
    if (!self)
        throw HttpError(HttpErrorKind::cancelled, QStringLiteral("the HTTP client went away"), request);
    if (auto* error = std::get_if<HttpError>(&outcome)) throw HttpError(*error);
    co_return std::get<HttpResponse>(std::move(outcome));
}

QNetworkAccessManager& ApiClient::network() {
    // Made at the first request: a start that sends nothing loads none of
    // Qt's network stack. Qt's defaults stand: the system's CA store with
    // peer verification, HTTP/2 through ALPN, redirects only to equally safe
    // schemes.
    if (network_ == nullptr) network_ = new QNetworkAccessManager(this);
    return *network_;
}

QCoro::Task<ApiClient::Outcome> ApiClient::transport(HttpRequest request) {
    const QUrl url = request.url();
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return HttpError(HttpErrorKind::unknown, "not an HTTP address: " + url.toDisplayString(), request);

    QNetworkRequest wire(url);
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);
    if (request.jsonBody)
        wire.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArrayLiteral("application/json; charset=utf-8"));

    ++transportSends_;
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply* reply =
        network().sendCustomRequest(wire, request.method, request.jsonBody.value_or(QByteArray()));
    transfer->reply = reply;
    // Qt buffers at most this much ahead of our reads.
    reply->setReadBufferSize(64 * 1024);
    const qint64 limit = settings_.maxAnswerBytes;
    const auto refuseLarge = [transfer] {
        transfer->tooLarge = true;
        transfer->abortSoon();
    };

    transfer->connectTimer = scheduler().singleShot(settings_.connectTimeout, [transfer, this] {
        transfer->timedOut = HttpErrorKind::connectionTimeout;
        transfer->timeoutText =
            QStringLiteral("no connection within %1 ms").arg(settings_.connectTimeout.count());
        transfer->abortSoon();
    });
    const auto answerPhase = [transfer, this] {
        if (!transfer->connectTimer.active() || transfer->timedOut) return;
        transfer->connectTimer.cancel();
        ++requestsDelivered_;
        transfer->answerTimer = scheduler().singleShot(settings_.answerTimeout, [transfer, this] {
            transfer->timedOut = HttpErrorKind::receiveTimeout;
            transfer->timeoutText =
                QStringLiteral("no complete answer within %1 ms").arg(settings_.answerTimeout.count());
            transfer->abortSoon();
        });
    };
    // The request is out: requestSent where Qt reports it (HTTP/2), else the
    // whole body uploaded, else the first bytes of the answer. A body-less
    // request to a server that takes it and never answers stays in the
    // connect phase and ends as a connection timeout.
    connect(reply, &QNetworkReply::requestSent, this, answerPhase);
    connect(reply, &QNetworkReply::uploadProgress, this, [answerPhase](qint64 sent, qint64 total) {
        if (total > 0 && sent == total) answerPhase();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [transfer, answerPhase, limit, refuseLarge] {
        answerPhase();
        const QVariant length = transfer->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) refuseLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [transfer, answerPhase, limit, refuseLarge] {
        answerPhase();
        if (transfer->tooLarge) {
            transfer->reply->skip(transfer->reply->bytesAvailable());
            return;
        }
        transfer->body += transfer->reply->read(limit + 1 - transfer->body.size());
        if (transfer->body.size() > limit) refuseLarge();
    });
    connect(reply, &QNetworkReply::sslErrors, this, [transfer](const QList<QSslError>& errors) {
        // Not ignored: the handshake fails and the call ends as badCertificate.
        for (const QSslError& error : errors)
            transfer->sslErrors << error.errorString();
    });

    ++transfersInFlight_;
    co_await reply;
    --transfersInFlight_;
    transfer->connectTimer.cancel();
    transfer->answerTimer.cancel();
    if (!transfer->tooLarge && reply->isOpen()) {
        transfer->body += reply->read(limit + 1 - transfer->body.size());
        if (transfer->body.size() > limit) transfer->tooLarge = true;
    }
    reply->disconnect(this);
    reply->deleteLater();

    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.request = request;
    if (transfer->timedOut) co_return HttpError(*transfer->timedOut, transfer->timeoutText, request);
    if (transfer->tooLarge) {
        co_return HttpError(HttpErrorKind::badResponse,
                            QStringLiteral("answer refused: larger than %1 bytes").arg(limit), request,
                            response);
    }
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299)) {
        response.body = transfer->body;
        co_return HttpError(HttpErrorKind::badResponse,
                            QStringLiteral("HTTP status %1").arg(response.statusCode), request, response);
    }
    if (reply->error() != QNetworkReply::NoError) {
        const bool rejected = !transfer->sslErrors.isEmpty();
        QString message = reply->errorString();
        if (rejected)
            message +=
                QStringLiteral(" (") + transfer->sslErrors.join(QStringLiteral("; ")) + QLatin1Char(')');
        co_return HttpError(transportKind(reply->error(), rejected), message, request);
    }
    response.body = std::move(transfer->body);
    if (!response.body.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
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
