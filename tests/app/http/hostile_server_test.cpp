// The client against answers a hostile or broken service gives: a dropped
// connection, redirects to another origin, an endless header, a call the
// user cancels. Each must end as one clear failure, one request per
// attempt, with the client's memory bounded by its caps.
#include "app/core/scheduler.h"
#include "app/http/api_client.h"
#include "app/http/http1_response_parser.h"
#include "tests/app/frame/log_capture.h"
#include "tests/app/http/test_keys.h"
#include "tests/support/api_client_test_api.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <QJsonObject>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace qelmor::app::http {
namespace {

using qelmor::testing::LogCapture;
using qelmor::testing::LoopbackHttpServer;
using qelmor::testing::waitUntil;
using qelmor::testing::watch;
using Mode = LoopbackHttpServer::Mode;
using Reply = LoopbackHttpServer::Reply;

// The cast is unchecked. It holds because main() installs a ManualScheduler before the tests run,
// and any other scheduler here would be undefined behaviour.
ManualScheduler& clock() {
    return static_cast<ManualScheduler&>(scheduler());
}

// Network traffic runs over real sockets and is awaited with waitUntil, while the client's timers
// stand still until a test moves clock(). A test can therefore tell an event on the wire from one
// that a timer caused.
class HostileServerTest : public ::testing::Test {
protected:
    // There is no waitUntil here, so init() has to be finished by the time it returns. An init
    // that has to wait for something fails every test of the fixture.
    void SetUp() override { ASSERT_TRUE(watch(client.init())->done); }
    // Runs while the client member still exists. Transfers drain first, then a virtual minute lets
    // leftover timers fire; the clock belongs to the whole program, so a timer left pending would
    // show up in the next test's pendingTimers().
    void TearDown() override {
        waitUntil([this] { return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0; });
        clock().advanceBy(60000ms);
    }

    // Gives the same request for the same base URL, so a test can call it again to get the body it
    // expects at the server.
    static HttpRequest post(const QString& base) {
        HttpRequest request;
        request.method = "POST";
        request.baseUrl = base;
        request.path = QStringLiteral("/prod-api/device/sendProblem");
        request.jsonBody = R"({"content":"the user's text","contact":"a@b.example"})";
        return request;
    }

    // The call's error; fails the test when it succeeded or did not end.
    template <typename Call> HttpError failure(const Call& call) {
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitUntil([&] { return call->done; }));
        try {
            // Rethrows what ended the call. Only HttpError is caught, so an exception of another
            // type leaves the helper and fails the test under its own name.
            call->result();
        } catch (const HttpError& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not fail";
        // Reached only after the failure above is recorded. It merely gives the caller a value, so
        // the checks that follow may fail too.
        return HttpError(HttpErrorKind::unknown, {}, {});
    }

    std::unique_ptr<RsaEncryptor> rsa = makePlatformRsaEncryptor();
    // The members are built in the order rsa, encrypt, client, each from the one before, and
    // destroyed in reverse. Reordering them would hand out references to objects that do not exist
    // yet.
    CodeEncrypt encrypt{*rsa, [](const QString&) { return std::nullopt; }};
    ApiClient client{encrypt};
};

TEST_F(HostileServerTest, AConnectionDroppedAfterTheRequestIsOneRequestAndOneConnectionError) {
    LoopbackHttpServer server([](const auto&) { return Reply{200, {}, Mode::drop}; });
    LogCapture log;
    const HttpError error = failure(watch(client.fetch(post(server.baseUrl()))));
    // Give a transport that would send again on its own the time to do it.
    waitUntil([&] { return server.requests().size() > 1; }, 300);
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
    EXPECT_NE(error.message().indexOf("closed without an answer"), -1) << error.message().toStdString();
    // The next three counts look at the same promise from both ends: requests the server read,
    // connections it accepted and sends the client's transport made. A silent resend on a new
    // connection would raise the server's counts even if the client reported one send.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transportSends(client), 1);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("[E] 网络连接错误"), std::string::npos) << lines;
}

// The parameter is the redirect status that the first server answers with.
class RedirectTest : public HostileServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(RedirectTest, ARedirectToAnotherOriginIsNotFollowedAndFailsWithItsOwnMessage) {
    const int status = GetParam();
    LoopbackHttpServer elsewhere([](const auto&) { return Reply{200, R"({"code":200,"msg":"ok"})"}; });
    // Both servers are up at once on loopback, so they differ in port, and that alone makes this
    // another origin.
    const QByteArray target = (elsewhere.baseUrl() + "/collect").toLatin1();
    // The handler captures status and target by reference. Both are declared before the server and
    // so outlive it.
    LoopbackHttpServer service([&](const auto&) {
        return Reply{status, {}, Mode::answer, {{"Location", target}}};
    });
    const HttpError error = failure(watch(client.fetch(post(service.baseUrl()))));
    // A passing run uses up this whole wait, since only the unwanted connection ends it early.
    // Without it the zero counts below could be read before a late connection arrives.
    waitUntil([&] { return elsewhere.connections() > 0; }, 300);
    EXPECT_EQ(elsewhere.connections(), 0);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(error.isUnfollowedRedirect());
    // The redirect answer travels inside the error, so a caller can still see which status stopped
    // the call.
    EXPECT_EQ(error.response()->statusCode, status);
    EXPECT_NE(error.message().indexOf("not followed"), -1) << error.message().toStdString();
    EXPECT_EQ(service.requests().size(), 1u) << "a 3xx is not retried";
}

// The generator names each instance after its status, such as .../307, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Statuses, RedirectTest, ::testing::Values(301, 302, 303, 307, 308),
                         [](const auto& info) { return std::to_string(info.param); });

// A POST may be repeated unchanged only for 307 and 308. After 301 or 303 clients commonly switch
// to GET and lose the body, so this client reports those as unfollowed even within its own origin.
TEST_F(HostileServerTest, SameOriginRedirectsKeepTheRequestOnlyWith307And308) {
    struct Case {
        int status;
        bool followed;
    };
    for (const Case c : {Case{307, true}, Case{308, true}, Case{303, false}, Case{301, false}}) {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer service([&](const LoopbackHttpServer::Request& request) {
            // The Location sent below is "/moved?x=1", yet this compares with "/moved": the test
            // server's path leaves out the query.
            if (request.path == "/moved") return Reply{200, R"({"code":200})"};
            return Reply{c.status, {}, Mode::answer, {{"Location", "/moved?x=1"}}};
        });
        auto call = watch(client.fetch(post(service.baseUrl())));
        ASSERT_TRUE(waitUntil([&] { return call->done; }));
        if (c.followed) {
            EXPECT_EQ(call->result().statusCode, 200);
            // Has to be an ASSERT, because the next lines index the second request.
            ASSERT_EQ(service.requests().size(), 2u);
            EXPECT_EQ(service.requests()[1].method, "POST");
            EXPECT_EQ(service.requests()[1].body, service.requests()[0].body);
        } else {
            // The call has already ended, so the wait inside failure() returns at once and only
            // the error is read.
            EXPECT_TRUE(failure(call).isUnfollowedRedirect());
            EXPECT_EQ(service.requests().size(), 1u);
        }
    }
}

// The happy path over TLS: the server's certificate made trusted for the
// test, the answer read through the encrypted connection.
TEST_F(HostileServerTest, AnHttpsAnswerFromATrustedServerCompletesTheCall) {
    const QSslConfiguration serverSide = qelmor::testing::untrustedServerConfiguration();
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // The certificate is self-signed and hence its own issuer. Adding it as a CA is enough for the
    // chain to verify.
    trusting.addCaCertificate(serverSide.localCertificate());
    // The default configuration is shared by the whole process. It has to be set before the call
    // opens its connection, which takes its trust from there.
    QSslConfiguration::setDefaultConfiguration(trusting);
    LoopbackHttpServer server(
        [](const auto&) {
            return Reply{200, R"({"code":200,"msg":"over tls"})"};
        },
        serverSide);
    auto call = watch(client.fetch(post(server.baseUrl())));
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    // Put back before the results are checked, so a failing check below cannot leave the extra CA
    // in place for later tests.
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(call->result().data.toObject().value("msg").toString(), "over tls");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, post(server.baseUrl()).jsonBody);
}

TEST(OriginTest, SchemeHostAndPortMustAllMatch) {
    // The first two rows spell out the default ports, 443 and 80, and must equal the short form;
    // host case, path and query do not count. The last row catches a comparison by prefix, since
    // "svc.example.evil.example" begins with the right host name.
    const struct {
        const char* from;
        const char* to;
        bool same;
    } cases[] = {
        {"https://svc.example/prod-api", "https://SVC.example:443/other?x=1", true},
        {"http://svc.example/a", "http://svc.example:80/b", true},
        {"https://svc.example/a", "http://svc.example/a", false}, // never down to plain text
        {"http://svc.example/a", "https://svc.example/a", false},
        {"https://svc.example/a", "https://svc.example:8443/a", false},
        {"https://svc.example/a", "https://evil.example/a", false},
        {"https://svc.example/a", "https://svc.example.evil.example/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApiClient::isSameOrigin(QUrl(c.from), QUrl(c.to)), c.same) << c.from << " -> " << c.to;
}

// The server answers every request with another 307, so nothing but the client's own hop limit can
// end the call.
TEST_F(HostileServerTest, ARedirectLoopOnTheSameOriginEndsAfterAFewHops) {
    LoopbackHttpServer service([](const auto&) {
        return Reply{307, {}, Mode::answer, {{"Location", "/again"}}};
    });
    const HttpError error = failure(watch(client.fetch(post(service.baseUrl()))));
    EXPECT_TRUE(error.isUnfollowedRedirect());
    // The first request plus three followed hops. The 307 that answers the fourth request becomes
    // the error.
    EXPECT_EQ(service.requests().size(), 4u);
}

TEST_F(HostileServerTest, AnEndlessHeaderIsCutAtTheCapWithBoundedReading) {
    LoopbackHttpServer server([](const auto&) { return Reply{200, {}, Mode::endlessHeader}; });
    // No virtual time passes: the cap, not a timeout, ends the call.
    const HttpError error = failure(watch(client.fetch(post(server.baseUrl()))));
    // Hitting the cap counts as a bad answer, not as a lost connection, although the client is the
    // side that stops reading.
    EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
    EXPECT_NE(error.message().indexOf("header"), -1) << error.message().toStdString();
    EXPECT_EQ(server.requests().size(), 1u);
    // What the server got out is the cap plus what the sockets buffer; a
    // client without a cap reads the server's whole 64 MiB.
    EXPECT_LT(server.endlessBytesWritten(), 8 * 1024 * 1024);
}

TEST_F(HostileServerTest, CancellingEndsACallOnTheWireOrInItsRetryWaitAtOnce) {
    for (const Mode mode : {Mode::silent, Mode::answer}) {
        SCOPED_TRACE(mode == Mode::silent ? "on the wire" : "in the retry wait");
        // The same 503 serves both rounds. In silent mode it is not sent and the call hangs on the
        // wire; in answer mode it arrives and puts the client into its retry wait.
        LoopbackHttpServer server([&](const auto&) { return Reply{503, "{}", mode}; });
        HttpRequest request = post(server.baseUrl());
        // The request and the test share this one object, which is how cancel() below reaches a
        // call that is already running.
        request.cancellation = std::make_shared<CallCancellation>();
        auto call = watch(client.fetch(request));
        if (mode == Mode::silent) {
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
        } else {
            // Both conditions are needed: no transfer in flight shows the 503 has been dealt with,
            // and the single pending timer is the retry delay.
            ASSERT_TRUE(waitUntil([&] {
                return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0 &&
                       clock().pendingTimers() == 1;
            }));
        }
        request.cancellation->cancel();
        // Checked without letting the event loop run, so cancel() itself has to finish the call
        // before it returns.
        ASSERT_TRUE(call->done);
        EXPECT_EQ(failure(call).kind(), HttpErrorKind::cancelled);
        EXPECT_EQ(clock().pendingTimers(), 0u);
        // Ten virtual seconds give a retry that outlived the cancel the chance to fire. The
        // request count then has to be still one.
        clock().advanceBy(10000ms);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// The parser alone: framings, interim answers and the caps.
TEST(Http1ResponseParserTest, FramingsAndCaps) {
    using State = Http1ResponseParser::State;
    using Failure = Http1ResponseParser::Failure;
    struct Case {
        const char* what;
        QByteArray wire;
        bool closed; // the peer closes after the bytes
        State state;
        Failure failure;
        // Compared only when the state is complete; failing rows leave it empty and unchecked.
        QByteArray body;
    };
    // There is no blank line after the 101 fields, so the parser has to fail while the header is
    // still open, not once it has ended.
    const QByteArray manyFields = [] {
        QByteArray wire = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < 101; ++i)
            wire += "X-" + QByteArray::number(i) + ": 1\r\n";
        return wire;
    }();
    // Chunked row: size 2 with the extension x=y ignored gives "ab", size 1 gives "c", size 0 ends
    // the body and the trailer T is dropped, leaving "abc". The too-large rows carry no body
    // bytes, so the announced size alone must fail. Each interim answer is 25 bytes, and 2000 of
    // them make 50000, which trips the header cap only if it is counted across answers.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokTRAILING", false, State::complete,
         Failure::none, "ok"},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\nab\r\n1\r\nc\r\n0\r\nT: 1\r\n\r\n",
         false, State::complete, Failure::none, "abc"},
        {"until close", "HTTP/1.0 200 OK\r\n\r\n{}", true, State::complete, Failure::none, "{}"},
        {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", false,
         State::complete, Failure::none, ""},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 1\n\nx", false, State::complete, Failure::none,
         "x"},
        {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", true, State::failed,
         Failure::truncated, ""},
        {"closed silently", "", true, State::failed, Failure::truncated, ""},
        {"not HTTP", "SSH-2.0-x\r\n", false, State::failed, Failure::malformed, ""},
        {"folded field", "HTTP/1.1 200 OK\r\n folded\r\n", false, State::failed, Failure::malformed, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1, 2\r\n\r\n", false, State::failed,
         Failure::malformed, ""},
        {"declared too large", "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n", false, State::failed,
         Failure::bodyTooLarge, ""},
        {"chunks too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n", false,
         State::failed, Failure::bodyTooLarge, ""},
        {"gzip coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, State::failed,
         Failure::malformed, ""},
        {"long line", "HTTP/1.1 200 OK\r\nX: " + QByteArray(40000, 'a'), false, State::failed,
         Failure::headerTooLarge, ""},
        {"many fields", manyFields, false, State::failed, Failure::tooManyHeaderFields, ""},
        {"endless interim answers", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(2000), false,
         State::failed, Failure::headerTooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Byte by byte and in one piece: the same outcome.
        for (const bool trickle : {false, true}) {
            Http1ResponseParser parser(Http1ResponseParser::Limits{});
            if (trickle) {
                // Cuts the input at every possible place, also between CR and LF. Bytes keep
                // coming after the parser has completed or failed, as with "TRAILING", and must
                // not change the outcome.
                for (const char byte : c.wire)
                    parser.feed(QByteArrayView(&byte, 1));
            } else {
                parser.feed(c.wire);
            }
            // Tells the parser that the peer closed. This completes a body without a length, but
            // turns a body that is two bytes into a declared five into truncated.
            if (c.closed) parser.finish();
            EXPECT_EQ(parser.state(), c.state) << qPrintable(parser.failureText());
            EXPECT_EQ(parser.failure(), c.failure);
            if (c.state == State::complete) {
                EXPECT_EQ(parser.body(), c.body);
            }
        }
    }
}

} // namespace
} // namespace qelmor::app::http
