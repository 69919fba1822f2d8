#include "app/http/feedback_req.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qelmor::app::http {

QByteArray jsonStringLiteral(const QString& value) {
    // QJsonObject sorts its keys and the service expects them in field order,
    // so the object is put together by hand; Qt still escapes each string.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray FeedBackReq::toJson() const {
    const auto orNull = [](const std::optional<QString>& value) {
        return value ? jsonStringLiteral(*value) : QByteArray("null");
    };
    return "{\"content\":" + jsonStringLiteral(content) + ",\"version\":" + jsonStringLiteral(version) +
           ",\"contact\":" + orNull(contact) + ",\"osVersion\":" + orNull(osVersion) +
           (diagnosticReport ? ",\"diagnosticReport\":" + jsonStringLiteral(*diagnosticReport)
                             : QByteArray()) +
           "}";
}

} // namespace qelmor::app::http
