// qelmor-feedback-test-server: a stand-in feedback service on 127.0.0.1 for
// trying the feedback page by hand (scripts/feedback-test-server).
//
//   --port N     listen on N (default 8765)
//   --status N   answer with HTTP status N (default 200; 503 shows the retries)
//   --code N     answer with body code N (default 200; 500 shows a refusal)
//
// It prints one line per request: method, path, the "version" header and
// the body's keys, never their values (they are the user's text).

#include "tests/support/http_test_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"port", "Port on 127.0.0.1.", "port", "8765"});
    options.addOption({"status", "HTTP status of every answer.", "status", "200"});
    options.addOption({"code", "Body code of every answer.", "code", "200"});
    options.process(application);
    const int status = options.value("status").toInt();
    const QByteArray code = QByteArray::number(options.value("code").toInt());

    qelmor::testing::LoopbackHttpServer server(
        [&](const qelmor::testing::LoopbackHttpServer::Request& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            std::printf("%s %s version=%s body keys: %s -> %d, code %s\n", request.method.constData(),
                        qPrintable(request.path), request.header("version").value_or("(none)").constData(),
                        qPrintable(body.keys().join(", ")), status, code.constData());
            std::fflush(stdout);
            return qelmor::testing::LoopbackHttpServer::Reply{status,
                                                              "{\"code\":" + code + ",\"msg\":\"ok\"}"};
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
