/*
 * Parses one HTTP/1.x answer piece by piece. feed collects bytes in pending_, cuts header lines
 * off it through parseHeader until the blank line, then lets readBody move the rest into body_ by
 * length, by chunk or up to the close. Progress is kept in members between calls, so the input may
 * be split at any byte. Once state_ leaves reading, feed and finish change nothing more. finish
 * has to be called when the connection ends, because a body without a declared length completes
 * only there.
 */
#include "app/http/http1_response_parser.h"

#include <algorithm>
#include <charconv>

namespace qelmor::app::http {

namespace {

// A chunk-size line is a few hex digits and perhaps an extension.
constexpr qsizetype kMaxChunkLineBytes = 1024;

// Drops at most one carriage return, so lines ending in a bare line feed are accepted as well.
QByteArrayView withoutCr(QByteArrayView line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool isToken(QByteArrayView name) {
    if (name.isEmpty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > 0x20 && c < 0x7F && c != ':' && c != '(' && c != ')' && c != ',' && c != '"';
    });
}

} // namespace

Http1ResponseParser::Http1ResponseParser(Limits limits) : limits_(limits) {}

// Returns the first match. The comparison is exact, so the argument must be lower-case like the
// stored names; an absent field and an empty one both give an empty array.
QByteArray Http1ResponseParser::field(const QByteArray& lowerName) const {
    for (const auto& [name, value] : fields_) {
        if (name == lowerName) return value;
    }
    return {};
}

// Drops the unread input but keeps the status, fields and body gathered so far.
Http1ResponseParser::State Http1ResponseParser::fail(Failure failure, QString text) {
    state_ = State::failed;
    failure_ = failure;
    failureText_ = std::move(text);
    pending_.clear();
    return state_;
}

Http1ResponseParser::State Http1ResponseParser::feed(QByteArrayView bytes) {
    if (state_ != State::reading) return state_;
    pending_ += bytes;
    while (state_ == State::reading && !headerDone_) {
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0) {
            // Counts a line whose end has not arrived yet, so an endless line cannot grow pending_
            // past the cap. With a cap of 32768 and 32000 bytes already counted, 769 pending bytes
            // fail.
            if (headerBytes_ + pending_.size() > limits_.maxHeaderBytes)
                return fail(Failure::headerTooLarge,
                            QStringLiteral("answer refused: its header is larger than %1 bytes")
                                .arg(limits_.maxHeaderBytes));
            return state_;
        }
        headerBytes_ += end + 1;
        if (headerBytes_ > limits_.maxHeaderBytes)
            return fail(Failure::headerTooLarge,
                        QStringLiteral("answer refused: its header is larger than %1 bytes")
                            .arg(limits_.maxHeaderBytes));
        // False always means that fail has already set the state and text.
        if (!parseHeader(end)) return state_;
    }
    // Bytes that arrived behind the blank line are still in pending_ and are the start of the
    // body.
    if (state_ == State::reading && headerDone_) return readBody();
    return state_;
}

// One line of the header, `end` the index of its line feed in pending_.
bool Http1ResponseParser::parseHeader(qsizetype end) {
    // The line is copied because the removal below shifts the buffer a view would point into.
    const QByteArray line = withoutCr(QByteArrayView(pending_).first(end)).toByteArray();
    pending_.remove(0, end + 1);
    // Zero marks that a status line is due, at the start and again after an interim answer.
    if (status_ == 0) {
        // "HTTP/1.x NNN reason"
        if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ' ||
            (line.size() > 12 && line[12] != ' ')) {
            fail(Failure::malformed, QStringLiteral("malformed answer: not an HTTP/1 status line"));
            return false;
        }
        int status = 0;
        // In "HTTP/1.1 200 OK" the digits stand at indexes 9 to 11; the length test above ensures
        // they exist.
        const char* digits = line.constData() + 9;
        const auto [stop, error] = std::from_chars(digits, digits + 3, status);
        // from_chars also takes a minus sign, so "-12" parses in full and is stopped only by the
        // lower bound.
        if (error != std::errc() || stop != digits + 3 || status < 100) {
            fail(Failure::malformed, QStringLiteral("malformed answer: bad status code"));
            return false;
        }
        status_ = status;
        return true;
    }
    if (!line.isEmpty()) {
        if (static_cast<int>(fields_.size()) >= limits_.maxHeaderFields) {
            fail(Failure::tooManyHeaderFields,
                 QStringLiteral("answer refused: its header has more than %1 fields")
                     .arg(limits_.maxHeaderFields));
            return false;
        }
        // No colon gives -1 and an empty name gives 0. isToken refuses blanks too, so "Name : x"
        // fails.
        const qsizetype colon = line.indexOf(':');
        // Folded lines (a leading blank) are obsolete and refused (RFC 9112 5.2).
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            fail(Failure::malformed, QStringLiteral("malformed answer: bad header field"));
            return false;
        }
        fields_.emplace_back(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
        return true;
    }
    // The end of a header. An interim answer (1xx) is followed by the real one.
    if (status_ < 200) {
        if (status_ == 101) {
            fail(Failure::malformed, QStringLiteral("malformed answer: a protocol switch nobody asked for"));
            return false;
        }
        // After a 100 the next line is read as a new status line. The field count starts over, but
        // headerBytes_ does not, so a run of interim answers still meets the byte cap.
        status_ = 0;
        fields_.clear();
        return true;
    }
    headerDone_ = true;
    // The order of the branches below matters: 204 and 304 have no body whatever their fields say,
    // and a transfer coding takes precedence over Content-Length.
    const QByteArray coding = field("transfer-encoding").toLower();
    const QByteArray length = field("content-length");
    if (status_ == 204 || status_ == 304) {
        bodyKind_ = Body::none;
    } else if (!coding.isEmpty()) {
        // The answers this client asks for are never compressed: chunked alone.
        if (coding != "chunked") {
            fail(Failure::malformed, QStringLiteral("malformed answer: unsupported transfer coding"));
            return false;
        }
        bodyKind_ = Body::chunked;
    } else if (!length.isEmpty()) {
        qint64 declared = -1;
        const auto [stop, error] = std::from_chars(length.constBegin(), length.constEnd(), declared);
        // Repeated fields with one value are joined with commas: refused too.
        if (error != std::errc() || stop != length.constEnd() || declared < 0) {
            fail(Failure::malformed, QStringLiteral("malformed answer: bad Content-Length"));
            return false;
        }
        // Refuses on the declared size, before any of the body is stored.
        if (declared > limits_.maxBodyBytes) {
            fail(Failure::bodyTooLarge,
                 QStringLiteral("answer refused: larger than %1 bytes").arg(limits_.maxBodyBytes));
            return false;
        }
        bodyKind_ = Body::length;
        remaining_ = declared;
    } else {
        bodyKind_ = Body::untilClose;
    }
    // Completing here, on "Content-Length: 0" for example, makes feed skip readBody.
    if (bodyKind_ == Body::none || (bodyKind_ == Body::length && remaining_ == 0)) state_ = State::complete;
    return true;
}

// Moves count bytes from pending_ to body_; count must not exceed what is pending. When the cap
// would be passed, nothing is moved. Callers take any result but reading as a failure.
Http1ResponseParser::State Http1ResponseParser::takeBody(qint64 count) {
    if (body_.size() + count > limits_.maxBodyBytes)
        return fail(Failure::bodyTooLarge,
                    QStringLiteral("answer refused: larger than %1 bytes").arg(limits_.maxBodyBytes));
    body_ += QByteArrayView(pending_).first(count);
    pending_.remove(0, count);
    return state_;
}

Http1ResponseParser::State Http1ResponseParser::readBody() {
    switch (bodyKind_) {
    case Body::none:
        state_ = State::complete;
        return state_;
    case Body::untilClose:
        return takeBody(pending_.size());
    case Body::length: {
        // With 10 bytes remaining and 4 pending, 4 are taken and 6 remain. If 9 arrive next, 6
        // complete the body and the other 3 stay unread in pending_.
        const qint64 count = std::min<qint64>(remaining_, pending_.size());
        if (takeBody(count) != State::reading) return state_;
        remaining_ -= count;
        if (remaining_ == 0) state_ = State::complete;
        return state_;
    }
    case Body::chunked:
        break;
    }
    // The steps for "5", "hello", "0" and a blank line: size reads 5, data moves five bytes,
    // dataEnd consumes the line break after them, size reads 0 and switches to trailer, and the
    // blank line completes the answer.
    while (state_ == State::reading) {
        if (chunk_ == Chunk::data) {
            const qint64 count = std::min<qint64>(remaining_, pending_.size());
            if (takeBody(count) != State::reading) return state_;
            remaining_ -= count;
            // The chunk is unfinished and pending_ is used up, so wait for the next feed.
            if (remaining_ > 0) return state_;
            chunk_ = Chunk::dataEnd;
            continue;
        }
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0) {
            // An unfinished trailer line counts towards the header cap, other framing lines
            // towards the smaller line cap.
            if (chunk_ == Chunk::trailer ? headerBytes_ + pending_.size() > limits_.maxHeaderBytes
                                         : pending_.size() > kMaxChunkLineBytes)
                return fail(Failure::malformed, QStringLiteral("malformed answer: chunk framing too long"));
            return state_;
        }
        const QByteArray line = withoutCr(QByteArrayView(pending_).first(end)).toByteArray();
        pending_.remove(0, end + 1);
        switch (chunk_) {
        case Chunk::size: {
            if (line.size() > kMaxChunkLineBytes)
                return fail(Failure::malformed, QStringLiteral("malformed answer: chunk framing too long"));
            // An extension is ignored: "1A;name=x" leaves "1A", a chunk of 26 bytes.
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            qint64 size = -1;
            // Base 16 takes no "0x" prefix: "0x1A" stops at the x and is refused.
            const auto [stop, error] = std::from_chars(digits.constBegin(), digits.constEnd(), size, 16);
            if (digits.isEmpty() || error != std::errc() || stop != digits.constEnd() || size < 0)
                return fail(Failure::malformed, QStringLiteral("malformed answer: bad chunk size"));
            if (body_.size() + size > limits_.maxBodyBytes)
                return fail(Failure::bodyTooLarge,
                            QStringLiteral("answer refused: larger than %1 bytes").arg(limits_.maxBodyBytes));
            remaining_ = size;
            chunk_ = size == 0 ? Chunk::trailer : Chunk::data;
            break;
        }
        case Chunk::dataEnd:
            if (!line.isEmpty())
                return fail(Failure::malformed,
                            QStringLiteral("malformed answer: chunk longer than declared"));
            chunk_ = Chunk::size;
            break;
        case Chunk::trailer:
            // Trailer fields are counted like header bytes and then discarded; they never reach
            // fields_.
            headerBytes_ += end + 1;
            if (headerBytes_ > limits_.maxHeaderBytes)
                return fail(Failure::headerTooLarge,
                            QStringLiteral("answer refused: its header is larger than %1 bytes")
                                .arg(limits_.maxHeaderBytes));
            if (line.isEmpty()) state_ = State::complete;
            break;
        // Handled before the switch; listed so that it covers every step.
        case Chunk::data:
            break;
        }
    }
    return state_;
}

Http1ResponseParser::State Http1ResponseParser::finish() {
    if (state_ != State::reading) return state_;
    // For this body kind the close is the regular end. A body with a length or in chunks that is
    // still unfinished here was cut off.
    if (headerDone_ && bodyKind_ == Body::untilClose) {
        state_ = State::complete;
        return state_;
    }
    // headerBytes_ is needed here because an interim answer resets status_ and fields_; a close
    // right after one counts as incomplete, not as no answer.
    if (status_ == 0 && fields_.empty() && headerBytes_ == 0 && pending_.isEmpty())
        return fail(Failure::truncated, QStringLiteral("the connection closed without an answer"));
    return fail(Failure::truncated, QStringLiteral("the connection closed before the answer was complete"));
}

} // namespace qelmor::app::http
