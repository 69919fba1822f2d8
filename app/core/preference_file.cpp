#include "app/core/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

std::optional<PreferenceMap> decodePreferenceFile(const QByteArray& bytes, QString* problem) {
    auto fail = [problem](QString why) -> std::optional<PreferenceMap> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) return fail(parseError.errorString());
    if (!document.isObject()) return fail(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")) != QJsonValue(kFormat))
        return fail(QStringLiteral("unknown format"));
    const QJsonValue entries = root.value(QStringLiteral("values"));
    if (!entries.isObject()) return fail(QStringLiteral("no values object"));

    PreferenceMap values;
    const QJsonObject object = entries.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QJsonObject entry = it.value().toObject();
        if (!it.value().isObject() || entry.size() != 1)
            return fail(QStringLiteral("entry \"%1\" is not a kind and a value").arg(key));
        const QString kind = entry.begin().key();
        const QJsonValue value = entry.begin().value();
        if (kind == QLatin1String("bool") && value.isBool()) {
            values.emplace(key.toStdString(), value.toBool());
        } else if (kind == QLatin1String("int") && value.isString()) {
            const std::optional<int64_t> number = parseInt64(value.toString());
            if (!number) return fail(QStringLiteral("entry \"%1\" is not a 64-bit integer").arg(key));
            values.emplace(key.toStdString(), *number);
        } else if (kind == QLatin1String("string") && value.isString()) {
            values.emplace(key.toStdString(), value.toString().toStdString());
        } else {
            return fail(QStringLiteral("entry \"%1\" has no known kind").arg(key));
        }
    }
    return values;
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
    contents.values = decodePreferenceFile(file.readAll(), &contents.problem);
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
