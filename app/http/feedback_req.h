#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qelmor::app::http {

// The body of a feedback submission.
struct FeedBackReq {
    QString content;
    QString version;
    std::optional<QString> contact; // null when the user left it empty
    std::optional<QString> osVersion;
    // The diagnostic report the user chose to attach (and saw); without
    // one the request has no such key.
    std::optional<QString> diagnosticReport = std::nullopt;

    // {"content": ..., "version": ..., "contact": ..., "osVersion": ...} in
    // this key order (QJsonObject would sort them), null for an absent value;
    // then "diagnosticReport" when one is attached.
    QByteArray toJson() const;
};

// `value` as a JSON string literal (UTF-8, quotes and control characters escaped).
QByteArray jsonStringLiteral(const QString& value);

} // namespace qelmor::app::http
