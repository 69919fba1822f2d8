#include "app/http/feedback_req.h"

namespace qelmor::app::http {

QByteArray jsonStringLiteral(const QString& value) {
    QByteArray out;
    out.reserve(value.size() + 2);
    out += '"';
    for (const char byte : value.toUtf8()) {
        const auto unit = static_cast<unsigned char>(byte);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (unit < 0x20) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[unit >> 4];
                out += kHex[unit & 0xF];
            } else {
                out += byte;
            }
        }
    }
    out += '"';
    return out;
}

QByteArray FeedBackReq::toJson() const {
    const auto orNull = [](const std::optional<QString>& value) {
        return value ? jsonStringLiteral(*value) : QByteArray("null");
    };
    return "{\"content\":" + jsonStringLiteral(content) + ",\"version\":" + jsonStringLiteral(version) +
           ",\"contact\":" + orNull(contact) + ",\"osVersion\":" + orNull(osVersion) + "}";
}

} // namespace qelmor::app::http
