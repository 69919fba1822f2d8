/*
 * Exercises an HTTP client end to end against a loopback server in the test process, with timeouts
 * and retry delays driven by a hand-stepped clock. The fixture builds the client with a fixed wall
 * time and initialises it. A test then starts a call, waits for real socket progress, and steps
 * the clock to make timers fire. The clock is shared by the whole process, so a step reaches
 * timers of every client alive at that moment. Results are read from four places: the finished
 * call, the requests the server recorded, the transport counters and the captured log. Two further
 * tests check how the interceptor parses a service time and builds the text to sign, without a
 * server.
 */
#include "app/core/preference_store.h"
#include "app/core/scheduler.h"
#include "app/core/sp.h"
#include "app/http/api_client.h"
#include "tests/app/frame/log_capture.h"
#include "tests/app/http/test_keys.h"
#include "tests/support/api_client_test_api.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace qelmor::app::http {
namespace {

using qelmor::testing::LogCapture;
using qelmor::testing::LoopbackHttpServer;
using qelmor::testing::waitUntil;
using qelmor::testing::watch;
using Reply = LoopbackHttpServer::Reply;
using Mode = LoopbackHttpServer::Mode;

// The client's wall clock always returns this value, so time differences come out exact: a service
// time of 1700000090000 must give 90000.
constexpr int64_t kLocalNow = 1'700'000'000'000;

// The cast is unchecked, so scheduler() must already return a ManualScheduler when a test runs.
ManualScheduler& clock() {
    return static_cast<ManualScheduler&>(scheduler());
}

// Counts matches that do not overlap, since each search resumes behind the last match. The needle
// must not be empty, or the search would find the same position forever.
int count(const std::string& text, const std::string& needle) {
    int found = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++found;
    return found;
}

class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = watch(client.init());
        // No wait comes before this check, so init() has to finish without any step of the clock
        // or the network.
        ASSERT_TRUE(started->done);
    }
    void TearDown() override {
        // A failed test may leave a call behind: end it before the client goes.
        waitUntil([this] { return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0; });
        // 60 seconds is longer than any single wait the tests step through (15 s, 30 s, and delays
        // up to 5 s), so such a timer left over comes due here and not in the next test.
        clock().advanceBy(60000ms);
    }

    static HttpRequest get(const QString& base, const QString& path = QStringLiteral("/x")) {
        HttpRequest request;
        request.baseUrl = base;
        request.path = path;
        return request;
    }

    // Advances to the end of each retry delay, checking nothing is sent
    // a millisecond before it.
    void passRetryDelay(Milliseconds delay) {
        // The delay starts only once the failed transfer has ended, so both conditions are needed:
        // stepping the clock earlier would use up time the retry timer never sees. Exactly one
        // timer means nothing else can fire in the step. A failed ASSERT leaves only this helper;
        // the calling test carries on.
        ASSERT_TRUE(waitUntil([this] {
            return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0 &&
                   clock().pendingTimers() == 1;
        }));
        const int sends = qelmor::testing::ApiClientTestApi::transportSends(client);
        clock().advanceBy(delay - 1ms);
        EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), sends);
        // For a delay of 1000 ms the clock moves 999 ms and then 1 ms. The send counter is read
        // straight after, so the retry must be sent from within the timer's own callback.
        clock().advanceBy(1ms);
        EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), sends + 1);
    }

    // Members are built from top to bottom and destroyed in reverse. The encryptor has to exist
    // before encrypt dereferences it, and the client goes first, while what it was built from is
    // still alive.
    std::unique_ptr<RsaEncryptor> rsa = makePlatformRsaEncryptor();
    std::optional<QByteArray> keyAsset = qelmor::testing::testKeyPair().publicPem;
    // The loader reads keyAsset when it is called, not when it is built, so a test can reset the
    // field to simulate a missing key.
    CodeEncrypt encrypt{*rsa, [this](const QString&) { return keyAsset; }};
    ApiClient client{encrypt, ApiClient::Settings{.wallClock = [] { return kLocalNow; }}};
};

TEST_F(ApiClientTest, ConnectTimeoutIsRetriedAfter1_3_5SecondsAndTheFourthErrorReachesTheCaller) {
    // Takes the connection and never answers the TLS handshake.
    LoopbackHttpServer server({}, std::nullopt, /*silentAccept=*/true);
    // The https scheme makes the client open with a TLS handshake, which this server leaves
    // unanswered; the connection therefore never becomes usable.
    const QString base = server.baseUrl().replace(QLatin1String("http:"), QLatin1String("https:"));
    LogCapture log;
    auto call = watch(client.fetch(get(base)));
    // Three delays separate four attempts, which is why the loop skips the delay after the fourth.
    const Milliseconds delays[] = {1000ms, 3000ms, 5000ms};
    for (int attempt = 1; attempt <= 4; ++attempt) {
        // A retry may queue on the connection still waiting for its handshake.
        ASSERT_TRUE(waitUntil([&] { return server.connections() >= 1; }));
        // Fires the 15 s connect timeout of the current attempt.
        clock().advanceBy(15000ms);
        if (attempt < 4) passRetryDelay(delays[attempt - 1]);
    }
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string lines = log.take();
    try {
        call->result();
        // result() throws for a failed call. Without this line a call that succeeded would skip
        // the catch block and the test would pass unnoticed.
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout);
        // Retries are counted without the first send: 4 sends make 3 retries.
        EXPECT_EQ(error.request().retriesMade, 3);
    }
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), 4);
    // Each failed attempt is logged, not just the one that reaches the caller.
    EXPECT_EQ(count(lines, "[E] HTTP Error: connectionTimeout - "), 4);
    EXPECT_EQ(count(lines, "[E] 网络超时错误"), 4);
}

struct StatusCase {
    int status;
    bool retried;
};

// ApiClientTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class StatusRetryTest : public ApiClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusRetryTest, OnlyTransientStatusesAreRetried) {
    const StatusCase c = GetParam();
    LoopbackHttpServer server([&](const auto&) { return Reply{c.status, "{}"}; });
    LogCapture log;
    auto call = watch(client.fetch(get(server.baseUrl())));
    if (c.retried) {
        for (Milliseconds delay : {1000ms, 3000ms, 5000ms})
            passRetryDelay(delay);
    }
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string lines = log.take();
    // A retried status gives the first request plus three retries; any other gives one request.
    EXPECT_EQ(server.requests().size(), c.retried ? 4u : 1u);
    // An empty timer list shows that no further attempt is scheduled and that finished attempts
    // left no timeout behind.
    EXPECT_EQ(clock().pendingTimers(), 0u);
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        // Guards the dereference below: an error of this kind must carry the response that caused
        // it.
        ASSERT_TRUE(error.response());
        EXPECT_EQ(error.response()->statusCode, c.status);
    }
    EXPECT_EQ(count(lines, "[E] 服务器响应错误: " + std::to_string(c.status)), c.retried ? 4 : 1);
}

// Of the 4xx codes listed, only 429 is retried. The last argument names each case after its
// status, so the statuses must stay distinct.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusRetryTest,
                         ::testing::Values(StatusCase{400, false}, StatusCase{401, false},
                                           StatusCase{404, false}, StatusCase{429, true},
                                           StatusCase{500, true}, StatusCase{502, true},
                                           StatusCase{503, true}, StatusCase{504, true}),
                         [](const auto& info) { return std::to_string(info.param.status); });

TEST_F(ApiClientTest, RetriedRequestsCarryTheVersionAndTheLaterAnswerCompletesTheCall) {
    int answered = 0;
    LoopbackHttpServer server([&](const auto&) {
        // The counter rises before the comparison: requests 1 and 2 get 503, request 3 gets 200.
        // That is why two delays are passed below, and not three.
        return ++answered < 3 ? Reply{503, "{}"} : Reply{200, R"({"code":200,"msg":"ok"})"};
    });
    auto call = watch(client.fetch(get(server.baseUrl())));
    passRetryDelay(1000ms);
    passRetryDelay(3000ms);
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    EXPECT_EQ(call->result().statusCode, 200);
    EXPECT_EQ(call->result().data.toObject().value("msg").toString(), "ok");
    ASSERT_EQ(server.requests().size(), 3u);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("version"), QByteArray("1.1.3"));
}

TEST_F(ApiClientTest, ClockSkewAnswerIsReSignedOnceWithTheServiceTime) {
    const int64_t serviceTime = kLocalNow + 90'000;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        // A missing or stale sign is answered with code 6005 and the service time as text in
        // "msg". Only a request with a newly made sign gets the normal answer.
        if (!request.queryValue("sign") || request.queryValue("sign") == "stale")
            return Reply{200,
                         QByteArray(R"({"code":6005,"msg":")") + QByteArray::number(serviceTime) + "\"}"};
        return Reply{200, R"({"code":200,"msg":"signed"})"};
    });
    HttpRequest request = get(server.baseUrl(), "/device/sendProblem");
    request.method = "POST";
    request.jsonBody = R"({"content":"x"})";
    // The old sign sits between two other parameters to show that its replacement keeps the
    // position. The space, plus and ampersand in "b" check that values survive URL encoding.
    request.query = {{"a", "1"}, {"sign", "stale"}, {"b", "x y+z&"}};
    LogCapture log;
    auto call = watch(client.fetch(request));
    // The clock is not stepped here, so the re-send must not depend on a retry delay.
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string lines = log.take();
    EXPECT_EQ(call->result().data.toObject().value("msg").toString(), "signed");

    ASSERT_EQ(server.requests().size(), 2u);
    const auto& first = server.requests()[0];
    const auto& second = server.requests()[1];
    EXPECT_EQ(second.method, "POST");
    EXPECT_EQ(second.path, "/device/sendProblem");
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(second.header("version"), QByteArray("1.1.3"));
    EXPECT_EQ(first.header("version"), QByteArray("1.1.3"));
    // The query gains only "sign"; "timeMillis" travels inside it.
    ASSERT_EQ(second.query.size(), 3u);
    EXPECT_EQ(second.query[0], (std::pair<QString, QString>{"a", "1"}));
    EXPECT_EQ(second.query[1].first, "sign");
    EXPECT_EQ(second.query[2], (std::pair<QString, QString>{"b", "x y+z&"}));
    // The sign is Base64 over RSA output, so the test decrypts it with the private half of the
    // test key pair and compares the clear text.
    const QByteArray sealed = QByteArray::fromBase64(second.query[1].second.toLatin1());
    // The signed text holds raw values, not URL-encoded ones: "x y+z&" followed by the separator
    // gives the double ampersand. The old sign is left out, and timeMillis is 1700000090000.
    EXPECT_EQ(qelmor::testing::decryptWithPrivateKey(qelmor::testing::testKeyPair().privatePem, sealed),
              "a=1&b=x y+z&&timeMillis=" + QByteArray::number(serviceTime));

    EXPECT_NE(lines.find("[I] response 更新服务器时间差：90000"), std::string::npos);
    EXPECT_NE(lines.find("[I] code==6005 ResponseInterceptor retry"), std::string::npos);
    // The difference is service time minus local time, 1700000090000 - 1700000000000, stored as a
    // 64-bit integer.
    EXPECT_EQ(PreferenceStore::instance().get(sp_keys::kServerTimeDiffer), PreferenceValue(int64_t{90'000}));
}

TEST_F(ApiClientTest, ClockSkewAnswerWithoutAServiceTimeReachesTheCaller) {
    LoopbackHttpServer server([&](const auto&) {
        // The message is not a number, so there is no time to sign with. The call then completes
        // normally with the 6005 body instead of throwing.
        return Reply{200, R"({"code":6005,"msg":"clock is off"})"};
    });
    auto call = watch(client.fetch(get(server.baseUrl())));
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    EXPECT_EQ(call->result().data.toObject().value("code").toInt(), 6005);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ApiClientTest, AServiceAnsweringClockSkewForeverGetsOneReSend) {
    LoopbackHttpServer server([&](const auto&) {
        // Every answer carries a usable time, so only the limit of one re-send ends the exchange:
        // the second 6005 goes to the caller.
        return Reply{200, R"({"code":6005,"msg":"1700000000123"})"};
    });
    auto call = watch(client.fetch(get(server.baseUrl())));
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    EXPECT_EQ(call->result().data.toObject().value("code").toInt(), 6005);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(server.requests()[1].queryValue("sign").has_value());
}

TEST_F(ApiClientTest, AReSignThatCannotEncryptFailsTheCallWithTheSkewAnswerAndTheReason) {
    // A build without the service's key; a machine whose libcrypto cannot be
    // loaded (the encryptor opens it at the first text).
    const std::unique_ptr<RsaEncryptor> noCrypto = makeOpenSslRsaEncryptor("libqelmor-absent-crypto.so.3");
    CodeEncrypt sealedWithoutCrypto{*noCrypto, [this](const QString&) { return keyAsset; }};
    ApiClient withoutCrypto{sealedWithoutCrypto, ApiClient::Settings{.wallClock = [] { return kLocalNow; }}};
    ASSERT_TRUE(watch(withoutCrypto.init())->done);
    struct Case {
        const char* what;
        ApiClient& client;
        bool keyBundled;
        const char* reason;
    };
    // The order matters. Both loaders read the same keyAsset, and the second case clears it for
    // good, while the first still needs the key to reach the missing library.
    const Case cases[] = {
        {"no libcrypto", withoutCrypto, true,
         "RSA encryption needs OpenSSL's libcrypto, which cannot be loaded"},
        {"no key", client, false, "QELMOR_FEEDBACK_PUBLIC_KEY_FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.keyBundled) keyAsset.reset();
        LoopbackHttpServer server([&](const auto&) {
            return Reply{200, R"({"code":6005,"msg":"1700000000123"})"};
        });
        LogCapture log;
        auto call = watch(c.client.fetch(get(server.baseUrl())));
        ASSERT_TRUE(waitUntil([&] { return call->done; }));
        const std::string lines = log.take();
        try {
            call->result();
            // ADD_FAILURE records the failure without returning, so the rest of this case and the
            // next one still run.
            ADD_FAILURE() << "the call succeeded";
        } catch (const HttpError& error) {
            // The error combines both sides: the skew answer as its response, and the cause of the
            // failed encryption in its message.
            EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
            ASSERT_TRUE(error.response());
            EXPECT_EQ(error.response()->data.toObject().value("code").toInt(), 6005);
            EXPECT_NE(error.message().indexOf(QLatin1String(c.reason)), -1) << error.message().toStdString();
        }
        // Nothing is sent again when the sign cannot be made.
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_NE(lines.find(std::string("[E] ")), std::string::npos) << lines;
        EXPECT_NE(lines.find(c.reason), std::string::npos) << lines;
    }
}

TEST(ServiceTimeTest, OnlyAPositiveDecimalIntegerIsAServiceTime) {
    // Surrounding blanks are accepted, but the rest must be a whole number: "12x" and "1.5" give
    // 0. Twenty nines exceed the int64_t maximum of 9223372036854775807 and also give 0, as does a
    // JSON number with a fraction.
    const std::pair<QJsonValue, int64_t> cases[] = {
        {QJsonValue("1700000000123"), 1'700'000'000'123},
        {QJsonValue(" 42 "), 42},
        {QJsonValue(1700000000123.0), 1'700'000'000'123},
        {QJsonValue("abc"), 0},
        {QJsonValue("12x"), 0},
        {QJsonValue("1.5"), 0},
        {QJsonValue(""), 0},
        {QJsonValue("99999999999999999999"), 0},
        {QJsonValue(1.5), 0},
        {QJsonValue(QJsonValue::Null), 0},
    };
    for (const auto& [msg, expected] : cases)
        EXPECT_EQ(ResponseInterceptor::serviceTimeOf(msg), expected)
            << qPrintable(msg.toVariant().toString());
    // The exact result for a negative text is left open; it only has to be non-positive.
    EXPECT_LE(ResponseInterceptor::serviceTimeOf(QJsonValue("-5")), 0);
}

TEST(SigningTextTest, SignIsDroppedAndTimeMillisSetInPlaceOrAppended) {
    // With no parameters the text must not begin with a separator.
    EXPECT_EQ(ResponseInterceptor::signingText({}, 7), "timeMillis=7");
    EXPECT_EQ(ResponseInterceptor::signingText({{"b", "2"}, {"sign", "s"}, {"a", "1"}}, 7),
              "b=2&a=1&timeMillis=7");
    // An existing timeMillis keeps its position and only its value changes, from 1 to 7;
    // parameters are not sorted.
    EXPECT_EQ(ResponseInterceptor::signingText({{"timeMillis", "1"}, {"a", "1"}}, 7), "timeMillis=7&a=1");
}

TEST_F(ApiClientTest, UntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    LoopbackHttpServer server(
        [](const auto&) {
            return Reply{200, "{}"};
        },
        qelmor::testing::untrustedServerConfiguration());
    LogCapture log;
    auto call = watch(client.fetch(get(server.baseUrl())));
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string lines = log.take();
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::badCertificate);
    }
    // The connection is opened and the handshake begins, but no request arrives. The transport
    // still counts one send, and that it stays at one shows there was no retry.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), 1);
    EXPECT_NE(lines.find("[E] HTTP Error: badCertificate - "), std::string::npos);
    EXPECT_NE(lines.find("[E] 证书验证错误"), std::string::npos);
}

TEST_F(ApiClientTest, AnEndlessBodyIsCutOffAtTheLimitAndNotRetried) {
    LoopbackHttpServer server([](const auto&) { return Reply{200, {}, Mode::endless}; });
    auto call = watch(client.fetch(get(server.baseUrl())));
    ASSERT_TRUE(waitUntil([&] { return call->done; }, 30000));
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        // This is the same kind as a bad status, yet it is not retried, as the single request
        // below shows. The limit of 1048576 bytes is 1024 * 1024.
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        EXPECT_NE(error.message().indexOf("larger than 1048576 bytes"), -1);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

class SilentAnswerTest : public ApiClientTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(SilentAnswerTest, AnAnswerThatNeverCompletesEndsInReceiveTimeoutsAfterTheRetries) {
    // The lambda needs no capture because GetParam() is a static member.
    LoopbackHttpServer server([](const auto&) { return Reply{200, {}, GetParam()}; });
    HttpRequest request = get(server.baseUrl());
    request.method = "POST";
    request.jsonBody = R"({"content":"x"})";
    auto call = watch(client.fetch(request));
    const Milliseconds delays[] = {1000ms, 3000ms, 5000ms};
    for (int attempt = 1; attempt <= 4; ++attempt) {
        // The request must be delivered before the clock jumps, or the step could pass before the
        // wait for an answer has begun. The counter is cumulative, so it equals the attempt
        // number.
        ASSERT_TRUE(waitUntil(
            [&] { return qelmor::testing::ApiClientTestApi::requestsDelivered(client) == attempt; }));
        clock().advanceBy(30000ms);
        if (attempt < 4) passRetryDelay(delays[attempt - 1]);
    }
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::receiveTimeout);
    }
    EXPECT_EQ(server.requests().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Servers, SilentAnswerTest, ::testing::Values(Mode::silent, Mode::stall),
                         [](const auto& info) { return info.param == Mode::silent ? "Silent" : "Stalled"; });

TEST_F(ApiClientTest, CallsOnTheWireEndAsCancelledWhenTheClientGoes) {
    LoopbackHttpServer server([](const auto&) { return Reply{200, {}, Mode::silent}; });
    auto shortLived = std::make_unique<ApiClient>(encrypt);
    ASSERT_TRUE(watch(shortLived->init())->done);
    auto call = watch(shortLived->fetch(get(server.baseUrl())));
    // Makes sure the request has reached the server, so that the client is destroyed in the middle
    // of a transfer.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    shortLived.reset();
    // There is no wait here: the destructor itself must complete the call.
    ASSERT_TRUE(call->done);
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::cancelled);
    }
    EXPECT_EQ(clock().pendingTimers(), 0u);
}

TEST_F(ApiClientTest, ACallWaitingToRetryWhenTheClientGoesEndsAsCancelled) {
    LoopbackHttpServer server([](const auto&) { return Reply{503, "{}"}; });
    auto shortLived = std::make_unique<ApiClient>(encrypt);
    ASSERT_TRUE(watch(shortLived->init())->done);
    auto call = watch(shortLived->fetch(get(server.baseUrl())));
    // No transfer and one timer means the call is between attempts, held only by its retry delay.
    ASSERT_TRUE(waitUntil([&] {
        return qelmor::testing::ApiClientTestApi::transfersInFlight(*shortLived) == 0 &&
               clock().pendingTimers() == 1;
    }));
    shortLived.reset();
    // Steps past the delay after the client is gone: a timer still registered would fire now, and
    // it must neither touch the client nor send. The single request below confirms that.
    clock().advanceBy(1000ms);
    ASSERT_TRUE(call->done);
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::cancelled);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ApiClientTest, ARefusedConnectionIsAConnectionErrorAndNotRetried) {
    quint16 port = 0;
    {
        LoopbackHttpServer closed({});
        // Takes the text after the last colon of the base URL as the port. The server closes at
        // the end of this block, so the port is known but no longer has this listener.
        port = closed.baseUrl().section(':', -1).toUShort();
    }
    LogCapture log;
    auto call = watch(client.fetch(get(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string lines = log.take();
    try {
        call->result();
        FAIL() << "the call succeeded";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
    }
    // One send with no clock step: unlike a connect timeout, a refusal ends the call at once.
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), 1);
    EXPECT_NE(lines.find("[E] 网络连接错误"), std::string::npos);
}

} // namespace
} // namespace qelmor::app::http
