#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace qelmor::app::http {

// Reading a service answer that is not the envelope it should be.
class EnvelopeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "code" as an integer: any JSON number, truncated toward zero; absent or
// null gives nullopt. Anything else (or a number no int64 holds) is an error.
std::optional<int64_t> envelopeCode(const QJsonObject& object);

// The JSON envelope of every answer of the feedback service.
template <typename T> struct BaseResult {
    std::optional<int64_t> code;
    std::optional<QString> msg;
    std::optional<T> data;

    using DataReader = std::function<T(const QJsonValue&)>;

    // Throws EnvelopeError when "code" is not a number or "msg" not a string.
    static BaseResult fromJson(const QJsonObject& object, const DataReader& readData) {
        BaseResult result;
        result.code = envelopeCode(object);
        const QJsonValue msg = object.value(QLatin1String("msg"));
        if (msg.isString()) {
            result.msg = msg.toString();
        } else if (!msg.isNull() && !msg.isUndefined()) {
            throw EnvelopeError("\"msg\" of the answer is not a string");
        }
        const QJsonValue data = object.value(QLatin1String("data"));
        if (!data.isNull() && !data.isUndefined()) result.data = readData(data);
        return result;
    }

    // "BaseResult{code: 200, msg: null, data: null}".
    QString toString(const std::function<QString(const T&)>& dataText) const {
        const QString null = QStringLiteral("null");
        return QStringLiteral("BaseResult{code: %1, msg: %2, data: %3}")
            .arg(code ? QString::number(*code) : null, msg ? *msg : null, data ? dataText(*data) : null);
    }
};

// The data as decoded, unconverted.
inline QJsonValue identityData(const QJsonValue& value) {
    return value;
}
QString jsonText(const QJsonValue& value);

inline std::optional<int64_t> envelopeCode(const QJsonObject& object) {
    const QJsonValue code = object.value(QLatin1String("code"));
    if (code.isNull() || code.isUndefined()) return std::nullopt;
    if (!code.isDouble()) throw EnvelopeError("\"code\" of the answer is not a number");
    const double value = std::trunc(code.toDouble());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EnvelopeError("\"code\" of the answer is out of range");
    return static_cast<int64_t>(value);
}

inline QString jsonText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) return QString::number(value.toDouble());
    return QStringLiteral("null");
}

} // namespace qelmor::app::http
