/*
 * Accepts loopback connections and takes each from raw bytes to one recorded request and one
 * reply. A new socket goes through accept() to readFrom(), which gathers bytes per socket until
 * header and body are complete, then records the request, runs the handler and passes its reply to
 * answer(). Everything is driven by Qt signals, so nothing moves unless the test runs the event
 * loop, for instance through waitUntil().
 */
#include "tests/support/http_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace qelmor::testing {

// The first match wins when a key is repeated. A key present without a value gives an empty
// string, an absent one nullopt.
std::optional<QString> LoopbackHttpServer::Request::queryValue(const QString& key) const {
    for (const auto& [name, value] : query) {
        if (name == key) return value;
    }
    return std::nullopt;
}

// The lookup is exact and stored names are lower-cased, so a name with capitals finds nothing.
std::optional<QByteArray> LoopbackHttpServer::Request::header(const QByteArray& lowerName) const {
    const auto it = headers.find(lowerName);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls,
                                       bool silentAccept, quint16 port)
    : handler_(std::move(handler)), tls_(tls.has_value()), silentAccept_(silentAccept) {
    if (tls) {
        auto* secure = new QSslServer;
        secure->setSslConfiguration(*tls);
        // The handshake is where a client refuses the certificate: count it.
        connect(secure, &QSslServer::startedEncryptionHandshake, this,
                [this](QSslSocket*) { ++connections_; });
        server_.reset(secure);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    // QSslServer announces a socket here only after its handshake succeeded, so a refused
    // certificate never reaches accept().
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection())
            accept(socket);
    });
    server_->listen(QHostAddress::LocalHost, port);
}

// Closing only stops new connections; accepted sockets are children of this object and are deleted
// with it.
LoopbackHttpServer::~LoopbackHttpServer() {
    server_->close();
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(server_->serverPort());
}

void LoopbackHttpServer::accept(QTcpSocket* socket) {
    socket->setParent(this);
    // TLS connections were already counted at their handshake.
    if (!tls_) ++connections_;
    if (silentAccept_) return;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Dropping the buffer matters because the map is keyed by address, which a later socket may
    // reuse.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        buffers_.erase(socket);
        socket->deleteLater();
    });
    // Bytes may have arrived before readyRead was connected, and no signal would announce them
    // again.
    readFrom(socket);
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket) {
    auto it = buffers_.find(socket);
    if (it == buffers_.end()) it = buffers_.emplace(socket, QByteArray()).first;
    QByteArray& buffer = it->second;
    // Caps the buffer at 16384 + 1048576 + 1 = 1064961 bytes, however much the client sends.
    buffer += socket->read(kMaxHeaderBytes + kMaxBodyBytes + 1 - buffer.size());
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > kMaxHeaderBytes) answer(socket, {431, "header too large"});
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // value() yields an empty array for a missing part, so a malformed request line does not trip
    // an index check.
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(start.value(1)));
    request.path = target.path();
    // Form decoding: "+" is a space, as a web service reads a query.
    QString query = target.query(QUrl::FullyEncoded);
    // Must come before decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a%20b%2Bc"
    // and then "a b+c".
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    for (const auto& [key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
        request.query.emplace_back(key, value);
    // Starts at 1 to skip the request line. Only the first colon splits, so a value may contain
    // more; a repeated name keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.header("content-length").value_or("0").toLongLong();
    if (length > kMaxBodyBytes) {
        answer(socket, {413, "body too large"});
        return;
    }
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and length 20, 124 bytes are
    // needed. Until then each readyRead parses the header afresh.
    if (buffer.size() - headerEnd - 4 < length) return; // more to come
    request.body = buffer.mid(headerEnd + 4, length);
    // Ends the life of `buffer`, so the body has to be copied out first.
    buffers_.erase(socket);
    // Later bytes on this connection must not start a second request.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Recorded before the handler runs, so requests() already includes the current one. The
    // handler gets a reference into this vector and must not let another request be recorded
    // meanwhile.
    requests_.push_back(request);
    answer(socket, handler_(requests_.back()));
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Reply& reply) {
    switch (reply.mode) {
    case Mode::silent:
        return;
    case Mode::stall:
        // Declares 100 body bytes but sends 8, leaving the client waiting for 92.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"code\":");
        return;
    case Mode::endless:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        // Each write that drains asks for the next chunk; the direct call below starts the stream.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedEndless(socket, false); });
        feedEndless(socket, false);
        return;
    case Mode::endlessHeader:
        // No blank line follows, so the client never sees the header end.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedEndless(socket, true); });
        feedEndless(socket, true);
        return;
    case Mode::drop:
        socket->disconnectFromHost();
        return;
    case Mode::answer:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    head += "Content-Type: application/json\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
    // Qt sends what is still queued before it closes, so the body is not cut off.
    socket->disconnectFromHost();
}

void LoopbackHttpServer::feedEndless(QTcpSocket* socket, bool headerLines) {
    // Bounded on this side too: 64 MiB at most, a little at a time.
    if (socket->state() != QAbstractSocket::ConnectedState || endlessWritten_ > 64 * 1024 * 1024) return;
    // Holds back while the client reads slowly; bytesWritten calls again once data has left.
    if (socket->bytesToWrite() > 256 * 1024) return;
    // Header names are numbered by byte offset to keep them distinct: the first line, "X-Pad-0",
    // is 51 bytes long, so the next is "X-Pad-51".
    QByteArray chunk;
    if (headerLines) {
        // Short lines, as a slow-loris answer sends them: "X-Pad-N: ...".
        while (chunk.size() < 64 * 1024)
            chunk += "X-Pad-" + QByteArray::number(endlessWritten_ + chunk.size()) + ": " +
                     QByteArray(40, 'y') + "\r\n";
    } else {
        chunk = QByteArray(64 * 1024, 'x');
    }
    // The total is shared by all connections of this server, and so is the limit above.
    endlessWritten_ += socket->write(chunk);
}

bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // processing events.
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace qelmor::testing
