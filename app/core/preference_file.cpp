#include "app/core/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <charconv>

// The store's file format, apart from the store itself: plain functions over
// bytes and files, so the fuzz targets can build them alone.

namespace qelmor::app {

// ---- file format

namespace {

constexpr int kFormat = 1;

std::optional<int64_t> parseInt64(const QString& text) {
    const std::string digits = text.toStdString();
    int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

} // namespace

QByteArray encodePreferenceFile(const PreferenceMap& values) {
    QJsonObject entries;
    for (const auto& [key, value] : values) {
        QJsonObject entry;
        if (const bool* b = std::get_if<bool>(&value)) {
            entry.insert(QStringLiteral("bool"), *b);
        } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
            entry.insert(QStringLiteral("int"), QString::number(*i));
        } else {
            entry.insert(QStringLiteral("string"), QString::fromStdString(std::get<std::string>(value)));
        }
        entries.insert(QString::fromStdString(key), entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("values"), entries);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// One entry's value, or why it is not one.
std::optional<PreferenceValue> decodeEntry(const QJsonValue& entryValue, QString* why) {
    const QJsonObject entry = entryValue.toObject();
    if (!entryValue.isObject() || entry.size() != 1) {
        *why = QStringLiteral("is not a kind and a value");
        return std::nullopt;
    }
    const QString kind = entry.begin().key();
    const QJsonValue value = entry.begin().value();
    if (kind == QLatin1String("bool") && value.isBool()) return value.toBool();
    if (kind == QLatin1String("int") && value.isString()) {
        if (const std::optional<int64_t> number = parseInt64(value.toString())) return *number;
        *why = QStringLiteral("is not a 64-bit integer");
        return std::nullopt;
    }
    if (kind == QLatin1String("string") && value.isString()) return value.toString().toStdString();
    *why = QStringLiteral("has no known kind");
    return std::nullopt;
}

struct Decoder {
    PreferenceDecoding out;

    void fail(QString why) {
        if (out.whole) out.problem = std::move(why);
        out.whole = false;
    }
    void take(const QString& key, const QJsonValue& entry) {
        QString why;
        if (std::optional<PreferenceValue> value = decodeEntry(entry, &why)) {
            out.values.insert_or_assign(key.toStdString(), std::move(*value));
        } else {
            fail(QStringLiteral("entry \"%1\" %2").arg(key, why));
        }
    }
    void takeAll(const QJsonObject& entries) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            take(it.key(), it.value());
    }
};

// What is left of a file that is not whole JSON (cut short by a crash or a
// full disk, or edited by hand): its structure is walked byte by byte, and
// each member of "values" that is complete in itself is decoded on its own.
// Linear in the input; nothing nests deeper than Qt's own parser allows.
class SalvageScanner {
public:
    explicit SalvageScanner(const QByteArray& bytes) : bytes_(bytes) {}

    void salvage(Decoder& decoder) {
        skipSpace();
        if (!consume('{')) return;
        for (;;) {
            skipSpace();
            if (consume('}')) return;
            const std::optional<QByteArray> keyText = stringToken();
            if (!keyText) return;
            skipSpace();
            if (!consume(':')) return;
            skipSpace();
            const std::optional<QString> key = decodeString(*keyText);
            if (!key) return;
            if (*key == QLatin1String("values") && peek('{')) {
                if (!salvageValues(decoder)) return;
            } else {
                const qsizetype from = at_;
                if (!skipValue()) return;
                if (*key == QLatin1String("format")) formatSeen_ = bytes_.mid(from, at_ - from);
            }
            skipSpace();
            if (!consume(',')) return;
        }
    }

    // The "format" member as written, when it was complete.
    const std::optional<QByteArray>& formatText() const { return formatSeen_; }

private:
    bool salvageValues(Decoder& decoder) {
        consume('{');
        for (;;) {
            skipSpace();
            if (consume('}')) return true;
            const qsizetype from = at_;
            if (!stringToken()) return false;
            skipSpace();
            if (!consume(':')) return false;
            skipSpace();
            if (!skipValue()) return false;
            const QJsonDocument member = QJsonDocument::fromJson('{' + bytes_.mid(from, at_ - from) + '}');
            if (member.isObject() && member.object().size() == 1) {
                const QJsonObject object = member.object();
                decoder.take(object.begin().key(), object.begin().value());
            }
            skipSpace();
            if (consume('}')) return true;
            if (!consume(',')) return false;
        }
    }

    static std::optional<QString> decodeString(const QByteArray& token) {
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + token + ']');
        if (!wrapped.isArray() || !wrapped.array().at(0).isString()) return std::nullopt;
        return wrapped.array().at(0).toString();
    }

    bool atEnd() const { return at_ >= bytes_.size(); }
    bool peek(char c) const { return !atEnd() && bytes_[at_] == c; }
    bool consume(char c) {
        if (!peek(c)) return false;
        ++at_;
        return true;
    }
    void skipSpace() {
        while (!atEnd() &&
               (bytes_[at_] == ' ' || bytes_[at_] == '\t' || bytes_[at_] == '\n' || bytes_[at_] == '\r'))
            ++at_;
    }
    // A string token with its quotes; escapes are skipped, not decoded.
    std::optional<QByteArray> stringToken() {
        if (!peek('"')) return std::nullopt;
        const qsizetype from = at_++;
        while (!atEnd()) {
            const char c = bytes_[at_++];
            if (c == '\\') {
                ++at_;
            } else if (c == '"') {
                return bytes_.mid(from, at_ - from);
            }
        }
        return std::nullopt;
    }
    // Any value, complete up to its end; its inside is checked by Qt's parser later.
    bool skipValue() {
        if (peek('"')) return stringToken().has_value();
        if (peek('{') || peek('[')) {
            int64_t depth = 0;
            while (!atEnd()) {
                const char c = bytes_[at_];
                if (c == '"') {
                    if (!stringToken()) return false;
                    continue;
                }
                ++at_;
                if (c == '{' || c == '[') ++depth;
                if ((c == '}' || c == ']') && --depth == 0) return true;
            }
            return false;
        }
        const qsizetype from = at_;
        while (!atEnd() && !QByteArrayView(",}] \t\r\n").contains(bytes_[at_]))
            ++at_;
        // A scalar that runs to the end of the input may have been cut.
        return at_ > from && !atEnd();
    }

    const QByteArray& bytes_;
    qsizetype at_ = 0;
    std::optional<QByteArray> formatSeen_;
};

} // namespace

PreferenceDecoding decodePreferenceEntries(const QByteArray& bytes) {
    Decoder decoder;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        const QJsonObject root = document.object();
        if (!document.isObject()) {
            decoder.fail(QStringLiteral("not a JSON object"));
        } else if (root.value(QStringLiteral("format")) != QJsonValue(kFormat)) {
            decoder.fail(QStringLiteral("unknown format"));
        } else if (!root.value(QStringLiteral("values")).isObject()) {
            decoder.fail(QStringLiteral("no values object"));
        } else {
            decoder.takeAll(root.value(QStringLiteral("values")).toObject());
        }
        return std::move(decoder.out);
    }
    decoder.fail(parseError.errorString());
    SalvageScanner scanner(bytes);
    scanner.salvage(decoder);
    // Another format's entries may mean something else: none are taken.
    if (const auto& format = scanner.formatText();
        format && QJsonDocument::fromJson('[' + *format + ']').array().at(0) != QJsonValue(kFormat))
        decoder.out.values.clear();
    return std::move(decoder.out);
}

std::optional<PreferenceMap> decodePreferenceFile(const QByteArray& bytes, QString* problem) {
    PreferenceDecoding decoded = decodePreferenceEntries(bytes);
    if (!decoded.whole) {
        if (problem) *problem = decoded.problem;
        return std::nullopt;
    }
    return std::move(decoded.values);
}

PreferenceFileContents readPreferenceFile(const QString& path) {
    PreferenceFileContents contents;
    QFile file(path);
    if (!file.exists()) {
        contents.values = PreferenceMap{};
        return contents;
    }
    contents.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = file.errorString();
        return contents;
    }
    contents.opened = true;
    contents.bytes = file.readAll();
    PreferenceDecoding decoded = decodePreferenceEntries(contents.bytes);
    contents.problem = decoded.problem;
    contents.readable = std::move(decoded.values);
    if (decoded.whole) contents.values = contents.readable;
    return contents;
}

bool writePreferenceFile(const QString& path, const PreferenceMap& values, QString* problem) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes a temporary file beside the target, syncs it to disk
    // and renames it over the target on commit. Unbuffered: through its
    // buffer a failing write (a full disk) loses the system's reason, and the
    // failure can even go unnoticed by commit.
    QSaveFile file(path);
    auto fail = [&file, problem]() {
        if (problem) *problem = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
    const QByteArray bytes = encodePreferenceFile(values);
    // A short write is followed by one that fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) return fail();
        done += written;
    }
    if (!file.commit()) return fail();
    return true;
}

} // namespace qelmor::app
