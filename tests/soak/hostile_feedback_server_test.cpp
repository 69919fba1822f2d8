// The feedback client against hostile services: each connection is met at
// random by silence, a stalled answer, an endless body, "6005" (the clock
// is off) forever, malformed JSON, an error status, a reset, a connection
// dropped after the request, an endless header, or a redirect to another
// origin (which must never see a connection). Calls run
// several at a time; every one must end within the bound its timeouts and
// retries give, on the client's virtual clock, and leave no transfer or
// timer behind. The client's timeouts are short so the run stays short.
//
// Four rounds of eight calls; with QELMOR_SOAK_SECONDS, rounds go on until
// that many seconds of real time have passed. QELMOR_SOAK_SEED replays a run.
#include "app/core/scheduler.h"
#include "app/http/feedback_api.h"
#include "tests/app/frame/log_capture.h"
#include "tests/app/http/test_keys.h"
#include "tests/support/api_client_test_api.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

namespace qelmor::app::http {
namespace {

using namespace std::chrono_literals;
using qelmor::testing::LogCapture;
using qelmor::testing::LoopbackHttpServer;
using qelmor::testing::testKeyPair;
using qelmor::testing::waitUntil;
using qelmor::testing::watch;
using Mode = LoopbackHttpServer::Mode;
using Reply = LoopbackHttpServer::Reply;

int64_t environmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

ManualScheduler& clock() {
    return static_cast<ManualScheduler&>(scheduler());
}

// Takes connections and resets them (RST, not an orderly close): at once,
// or once the request's first bytes arrived.
class ResettingServer {
public:
    explicit ResettingServer(std::mt19937& random) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, &random] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                if (random() % 2) {
                    reset(socket);
                } else {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [this, socket] { reset(socket); });
                }
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int connections() const { return connections_; }

private:
    static void reset(QTcpSocket* socket) {
        const linger hard{1, 0}; // a zero linger makes close() send RST
        setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
        socket->deleteLater();
    }

    QTcpServer server_;
    int connections_ = 0;
};

// Bodies that are no valid envelope, some of them costly to parse.
QByteArray malformedJson(std::mt19937& random) {
    switch (random() % 7) {
    case 0:
        return R"({"code": 200, "msg": "cut)";
    case 1:
        return QByteArray(200'000, '[');
    case 2: {
        QByteArray noise(4096, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        return noise;
    }
    case 3:
        return "{\"code\": 2\xff\xfe"
               "00}";
    case 4:
        return R"({"code": 200}{"code": 200})";
    case 5:
        return R"({"code": 1e999, "msg": null})";
    default:
        return QByteArray(R"({"code": 500, "msg": ")") + QByteArray(900'000, 'x') + "\"}";
    }
}

// `elsewhere`: another origin a redirect points to; it must never be reached.
Reply hostileReply(std::mt19937& random, const QByteArray& elsewhere) {
    switch (random() % 9) {
    case 6:
        return {200, {}, Mode::drop};
    case 7:
        return {200, {}, Mode::endlessHeader};
    case 8: {
        static constexpr int kRedirects[] = {301, 302, 303, 307, 308};
        return {kRedirects[random() % 5], {}, Mode::answer, {{"Location", elsewhere}}};
    }
    case 0:
        return {200, {}, Mode::silent};
    case 1:
        return {200, {}, Mode::stall};
    case 2:
        return {200, {}, Mode::endless};
    case 3:
        return {200, R"({"code":6005,"msg":"1700000000123"})"};
    case 4:
        return {200, malformedJson(random)};
    default:
        static constexpr int kStatuses[] = {429, 500, 502, 503, 504, 404};
        return {kStatuses[random() % 6], R"({"code": 500})"};
    }
}

TEST(HostileFeedbackServer, EveryCallEndsWithinItsBoundAndLeavesNothingBehind) {
    constexpr int64_t kLeastRounds = 4;
    const auto budget = std::chrono::seconds(environmentNumber("QELMOR_SOAK_SECONDS", 0));
    const auto began = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    const auto seed = static_cast<uint32_t>(environmentNumber("QELMOR_SOAK_SEED", 19));
    SCOPED_TRACE("QELMOR_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int kCallsPerRound = 8;

    const ApiClient::Settings settings{.connectTimeout = 2000ms,
                                       .answerTimeout = 4000ms,
                                       .maxAnswerBytes = 256 * 1024,
                                       .wallClock = [] { return int64_t{1'700'000'000'000}; }};
    // Four sends (the first and three retries), each perhaps followed by
    // its signed re-send, each allowed both timeouts; and the retry delays.
    const Milliseconds bound =
        (RetryInterceptor::kRetries + 1) * 2 * (settings.connectTimeout + settings.answerTimeout) + 9000ms;

    std::unique_ptr<RsaEncryptor> rsa = makePlatformRsaEncryptor();
    CodeEncrypt encrypt{*rsa, [](const QString&) { return std::optional(testKeyPair().publicPem); }};
    ApiClient client(encrypt, settings);
    ASSERT_TRUE(watch(client.init())->done);
    LoopbackHttpServer elsewhere([](const auto&) { return Reply{200, R"({"code":200})"}; });
    const QByteArray elsewhereUrl = (elsewhere.baseUrl() + "/prod-api/device/sendProblem").toLatin1();
    LoopbackHttpServer hostile([&](const auto&) { return hostileReply(random, elsewhereUrl); });
    ResettingServer resetting(random);
    ASSERT_TRUE(hostile.listening());

    FeedBackApi toHostile(client, hostile.baseUrl() + "/prod-api");
    FeedBackApi toResetting(client, resetting.baseUrl() + "/prod-api");
    const FeedBackReq request{QStringLiteral("secret-content-xyz"), QStringLiteral("1.1.3"), std::nullopt,
                              QStringLiteral("unknown")};
    std::map<std::string, int> outcomes;
    Milliseconds longest{0};
    LogCapture log;

    for (int64_t round = 0; round < kLeastRounds || std::chrono::steady_clock::now() - began < budget;
         ++round, ++rounds) {
        struct Call {
            std::shared_ptr<qelmor::testing::TaskOutcome<BaseResult<QJsonValue>>> outcome;
            Milliseconds started;
            std::optional<Milliseconds> ended;
        };
        std::vector<Call> calls;
        for (int i = 0; i < kCallsPerRound; ++i) {
            FeedBackApi& api = random() % 5 == 0 ? toResetting : toHostile;
            calls.push_back({watch(api.feedback(request)), clock().now(), std::nullopt});
        }
        // Real time for the loopback traffic, virtual time for the client's
        // timers; the real limit is only a safety net against a hang.
        const auto allEnded = [&] {
            for (Call& call : calls)
                if (call.outcome->done && !call.ended) call.ended = clock().now();
            return std::all_of(calls.begin(), calls.end(),
                               [](const Call& call) { return call.ended.has_value(); });
        };
        for (int step = 0; step < 2000 && !allEnded(); ++step) {
            waitUntil(allEnded, 15);
            clock().advanceBy(200ms);
        }
        for (Call& call : calls) {
            ASSERT_TRUE(call.ended) << "a call never ended (round " << round << ")";
            longest = std::max(longest, *call.ended - call.started);
            EXPECT_LE(*call.ended - call.started, bound + 200ms) << "round " << round;
            try {
                const BaseResult<QJsonValue>& result = call.outcome->result();
                EXPECT_NE(result.code, 200) << "a hostile service's answer passed as success";
                outcomes["code " + std::to_string(result.code.value_or(-1))]++;
            } catch (const HttpError& error) {
                outcomes[std::string(kindName(error.kind()))]++;
            } catch (const EnvelopeError&) {
                outcomes["no envelope"]++;
            }
        }
        ASSERT_TRUE(
            waitUntil([&] { return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0; }));
        EXPECT_EQ(clock().pendingTimers(), 0u) << "a timer outlived its call";
    }
    const std::string lines = log.take();
    EXPECT_EQ(lines.find("secret-content-xyz"), std::string::npos);
    EXPECT_EQ(elsewhere.connections(), 0) << "a redirect took the request to another origin";
    std::string summary;
    for (const auto& [kind, count] : outcomes)
        summary += kind + ": " + std::to_string(count) + "  ";
    std::printf("%lld calls, %d sends (%d hostile, %d reset connections), longest %lld ms of %lld: %s\n",
                static_cast<long long>(rounds * kCallsPerRound),
                qelmor::testing::ApiClientTestApi::transportSends(client), hostile.connections(),
                resetting.connections(), static_cast<long long>(longest.count()),
                static_cast<long long>(bound.count()), summary.c_str());
    EXPECT_GE(outcomes.size(), 3u) << "the hostile kinds were not all met";
}

} // namespace
} // namespace qelmor::app::http
