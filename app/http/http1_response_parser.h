#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace qelmor::app::http {

// Reads one HTTP/1.x answer (RFC 9112) from bytes as they arrive, within
// fixed bounds: the header (status line and fields, interim 1xx answers
// included) and the body each have a byte cap, and the header a field
// count, so a server that streams header lines or body bytes costs at most
// the caps in memory.
class Http1ResponseParser {
public:
    struct Limits {
        qsizetype maxHeaderBytes = 32 * 1024;
        int maxHeaderFields = 100;
        qint64 maxBodyBytes = 1024 * 1024;
    };
    enum class State { reading, complete, failed };
    enum class Failure { none, headerTooLarge, tooManyHeaderFields, bodyTooLarge, malformed, truncated };

    explicit Http1ResponseParser(Limits limits);

    // Takes the next bytes of the connection.
    State feed(QByteArrayView bytes);
    // The peer closed the connection: completes an answer whose body runs
    // to the close, fails any other unfinished one as truncated.
    State finish();

    State state() const { return state_; }
    Failure failure() const { return failure_; }
    // What went wrong, for the log and the error text.
    const QString& failureText() const { return failureText_; }

    // Available once the status line and fields are read.
    bool headerComplete() const { return headerDone_; }
    int statusCode() const { return status_; }
    // Field names lower-cased, values trimmed, in order.
    const std::vector<std::pair<QByteArray, QByteArray>>& fields() const { return fields_; }
    QByteArray field(const QByteArray& lowerName) const;
    const QByteArray& body() const { return body_; }

private:
    enum class Body { none, length, chunked, untilClose };
    enum class Chunk { size, data, dataEnd, trailer };

    State fail(Failure failure, QString text);
    bool parseHeader(qsizetype end);
    State readBody();
    State takeBody(qint64 count);

    Limits limits_;
    State state_ = State::reading;
    Failure failure_ = Failure::none;
    QString failureText_;
    QByteArray pending_;
    qsizetype headerBytes_ = 0;
    bool headerDone_ = false;
    int status_ = 0;
    std::vector<std::pair<QByteArray, QByteArray>> fields_;
    Body bodyKind_ = Body::none;
    qint64 remaining_ = 0;
    Chunk chunk_ = Chunk::size;
    QByteArray body_;
};

} // namespace qelmor::app::http
