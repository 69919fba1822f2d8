// qelmor-feedback-test-server: a stand-in feedback service on 127.0.0.1 for
// trying the feedback page by hand (scripts/feedback-test-server) and for
// the end-to-end tests, which teach it the answers of a broken or hostile
// service.
//
//   --port N          listen on N (default 8765)
//   --status N        answer with HTTP status N (default 200; 503 shows the retries)
//   --code N          answer with body code N (default 200; 500 shows a refusal)
//   --answers LIST    what successive requests get, comma-separated; the
//                     last one repeats. Each is one of
//                       ok             status and code as above
//                       skew           code 6005 with the service time (the
//                                      client's clock is off); the signed
//                                      re-send is checked with --private-key
//                       drop           the connection closed after the request
//                       silent         the request read, never answered
//                       endless-header a status line, then header lines without end
//                       redirect-NNN   status NNN to --redirect-to
//   --redirect-to URL where redirects point
//   --private-key PEM the key that opens a signed re-send's "sign"
//
// It prints one line per request: method, path, the "version" header, the
// body's keys (never their values: they are the user's text), what a "sign"
// held, and the answer.

#include "tests/support/http_test_server.h"

#ifdef QELMOR_TEST_SERVER_CHECKS_SIGNS
#include "tests/app/http/test_keys.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

using qelmor::testing::LoopbackHttpServer;
using Mode = LoopbackHttpServer::Mode;

// What a signed re-send's "sign" says: "verified" when it opens with the
// key to the text the client had to sign.
QByteArray checkSign(const QString& sign, const QByteArray& privatePem, qint64 serviceTime) {
#ifdef QELMOR_TEST_SERVER_CHECKS_SIGNS
    if (privatePem.isEmpty()) return "unchecked (no --private-key)";
    const QByteArray opened =
        qelmor::testing::decryptWithPrivateKey(privatePem, QByteArray::fromBase64(sign.toLatin1()));
    if (opened.isEmpty()) return "bad (does not open with the key)";
    return opened == "timeMillis=" + QByteArray::number(serviceTime) ? "verified" : "bad (wrong text)";
#else
    Q_UNUSED(sign);
    Q_UNUSED(privatePem);
    Q_UNUSED(serviceTime);
    return "unchecked (built without OpenSSL)";
#endif
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"port", "Port on 127.0.0.1.", "port", "8765"});
    options.addOption({"status", "HTTP status of an ok answer.", "status", "200"});
    options.addOption({"code", "Body code of an ok answer.", "code", "200"});
    options.addOption({"answers", "What successive requests get (see the source).", "list", "ok"});
    options.addOption({"redirect-to", "Where redirects point.", "url"});
    options.addOption({"private-key", "PEM key that opens a signed re-send.", "file"});
    options.process(application);
    const int status = options.value("status").toInt();
    const QByteArray code = QByteArray::number(options.value("code").toInt());
    const QStringList answers = options.value("answers").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QByteArray redirectTo = options.value("redirect-to").toUtf8();
    QByteArray privatePem;
    if (options.isSet("private-key")) {
        QFile key(options.value("private-key"));
        if (!key.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(key.fileName()));
            return 2;
        }
        privatePem = key.read(64 * 1024);
    }
    int answered = 0;
    qint64 serviceTime = 0;

    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QByteArray sign = "absent";
            LoopbackHttpServer::Reply reply{status, "{\"code\":" + code + ",\"msg\":\"ok\"}"};
            QByteArray what;
            if (const auto value = request.queryValue("sign")) {
                // A signed re-send belongs to the answer before it.
                sign = checkSign(*value, privatePem, serviceTime);
                reply = {200, sign == "verified" ? QByteArray(R"({"code":200,"msg":"ok"})")
                                                 : QByteArray(R"({"code":401,"msg":"bad sign"})")};
                what = "200, code " + QByteArray(sign == "verified" ? "200" : "401");
            } else {
                const QString answer = answers.isEmpty()
                                           ? QStringLiteral("ok")
                                           : answers.value(std::min<qsizetype>(answered, answers.size() - 1));
                ++answered;
                if (answer == QLatin1String("skew")) {
                    serviceTime = QDateTime::currentMSecsSinceEpoch() + 90'000;
                    reply = {200, R"({"code":6005,"msg":")" + QByteArray::number(serviceTime) + "\"}"};
                    what = "200, code 6005";
                } else if (answer == QLatin1String("drop")) {
                    reply.mode = Mode::drop;
                    what = "dropped";
                } else if (answer == QLatin1String("silent")) {
                    reply.mode = Mode::silent;
                    what = "silence";
                } else if (answer == QLatin1String("endless-header")) {
                    reply.mode = Mode::endlessHeader;
                    what = "endless header";
                } else if (answer.startsWith(QLatin1String("redirect-"))) {
                    reply = {answer.mid(9).toInt(), {}, Mode::answer, {{"Location", redirectTo}}};
                    what = QByteArray::number(reply.status) + " to " + redirectTo;
                } else {
                    what = QByteArray::number(status) + ", code " + code;
                }
            }
            std::printf("%s %s version=%s body keys: %s sign: %s -> %s\n", request.method.constData(),
                        qPrintable(request.path), request.header("version").value_or("(none)").constData(),
                        qPrintable(body.keys().join(", ")), sign.constData(), what.constData());
            std::fflush(stdout);
            return reply;
        },
        std::nullopt, false, static_cast<quint16>(options.value("port").toUInt()));
    if (!server.listening()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(options.value("port")));
        return 1;
    }
    std::printf("feedback test service at %s/prod-api\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return application.exec();
}
