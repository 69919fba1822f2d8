#pragma once

// A loopback HTTP/1.1 server for client tests: 127.0.0.1 only, one request
// per connection, bounded reads. Each request is recorded and answered by
// the test's handler; the reply can also hold the connection silent, stall
// mid-answer or stream an endless body. With a TLS configuration it speaks
// HTTPS (QSslServer).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace qelmor::testing {

class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QString path;
        std::vector<std::pair<QString, QString>> query; // form-decoded, in order
        std::map<QByteArray, QByteArray> headers;       // names lower-cased
        QByteArray body;

        std::optional<QString> queryValue(const QString& key) const;
        std::optional<QByteArray> header(const QByteArray& lowerName) const;
    };

    enum class Mode {
        answer,        // status and body, then close
        silent,        // take the connection, never read or write
        stall,         // headers and a part of the declared body, then nothing
        endless,       // 200 without a length, body bytes until the client goes
        drop,          // read the request, then close without a word
        endlessHeader, // a status line, then header lines until the client goes
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::answer;
        // Extra header fields, e.g. a redirect's Location.
        std::vector<std::pair<QByteArray, QByteArray>> headers = {};
    };
    using Handler = std::function<Reply(const Request&)>;

    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

    // `silentAccept`: every connection is held silent from the start (no
    // request is read), e.g. a TLS handshake that never gets an answer.
    // `port` 0 takes a free one.
    explicit LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls = std::nullopt,
                                bool silentAccept = false, quint16 port = 0);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>" (https with TLS).
    QString baseUrl() const;
    bool listening() const { return server_->isListening(); }
    const std::vector<Request>& requests() const { return requests_; }
    int connections() const { return connections_; }
    // Bytes the endless modes have put out so far.
    qint64 endlessBytesWritten() const { return endlessWritten_; }

private:
    void accept(QTcpSocket* socket);
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);
    void feedEndless(QTcpSocket* socket, bool headerLines);

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    bool silentAccept_ = false;
    std::vector<Request> requests_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int connections_ = 0;
    qint64 endlessWritten_ = 0;
};

// Runs the event loop until `condition` holds or `limitMs` of real time
// passed (a safety net, not a timing rule); returns the condition.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000);

} // namespace qelmor::testing
