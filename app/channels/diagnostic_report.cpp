/*
 * Puts together the text of a diagnostic report from the app's version, the end of the newest log
 * file and the map the display plug-in answers with. CollectAppDiagnosticReport joins version and
 * build number and hands over to CollectDiagnosticReport, which reads the log lines through
 * LastLogLines, sends everything over the channel and turns the reply into JSON text. A folder
 * without a matching log gives no lines, and the request still goes out. Neither coroutine catches
 * what the channel call throws.
 */
#include "app/channels/diagnostic_report.h"

#include "app/core/constants.h"
#include "app/core/device_utils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace qelmor::app {

namespace {

constexpr qint64 kMaxTailBytes = qint64{1} << 20;

// Tries the types in turn and calls itself for list items and map values. Null, and a value of a
// kind not tested here, ends as JSON null. Map entries whose key is not a string are dropped,
// because a JSON object has only string names.
QJsonValue ToJson(const engine::EncodableValue& value) {
    if (const auto* flag = value.getIf<bool>()) return *flag;
    if (const auto number = value.asInteger()) return static_cast<qint64>(*number);
    if (const auto* real = value.getIf<double>()) return *real;
    if (const auto* text = value.getIf<std::string>()) return QString::fromStdString(*text);
    if (const auto* list = value.getIf<engine::EncodableList>()) {
        QJsonArray array;
        for (const auto& item : *list)
            array.append(ToJson(item));
        return array;
    }
    if (const auto* map = value.getIf<engine::EncodableMap>()) {
        QJsonObject object;
        for (const auto& [name, item] : *map)
            if (const auto* key = name.getIf<std::string>())
                object.insert(QString::fromStdString(*key), ToJson(item));
        return object;
    }
    return QJsonValue::Null;
}

} // namespace

std::vector<std::string> LastLogLines(const QString& folder, std::size_t count) {
    // Eighteen digits always fit in a qint64, so toLongLong below cannot overflow; a name with
    // more digits is no match.
    static const QRegularExpression pattern(QStringLiteral("^log_(\\d{1,18})\\.log$"));
    const QDir dir(folder);
    // Lower than any number the pattern can capture, so log_0.log counts as a log and -1 after the
    // loop means none was found.
    qint64 newest = -1;
    QString newestPath;
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch()) continue;
        const qint64 number = match.captured(1).toLongLong();
        // Compared as numbers, not as text: log_10.log wins over log_9.log, although it sorts
        // before it by name.
        if (number > newest) {
            newest = number;
            newestPath = dir.filePath(name);
        }
    }
    if (newest < 0) return {};
    QFile file(newestPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A file of 1500000 bytes is read from offset 451424, a file of up to 1048576 bytes from its
    // beginning.
    const qint64 start = file.size() > kMaxTailBytes ? file.size() - kMaxTailBytes : 0;
    file.seek(start);
    // The read has its own limit, so a log that grows after size() was taken cannot bring in more
    // than the tail.
    QByteArray text = file.read(kMaxTailBytes);
    // A tail that starts inside a line drops that part.
    if (start > 0) text.remove(0, text.indexOf('\n') + 1);
    QList<QByteArray> lines = text.split('\n');
    // Text that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". An empty file gives a single empty piece and so ends with no lines.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    std::vector<std::string> result;
    // With 250 lines and a count of 200 the copy starts at index 50; with 200 lines or fewer it
    // starts at 0.
    const qsizetype first = lines.size() > static_cast<qsizetype>(count) ? lines.size() - count : 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Splitting at '\n' leaves the '\r' of a CRLF line end on the line.
        if (line.endsWith('\r')) line.chop(1);
        result.push_back(line.toStdString());
    }
    return result;
}

QString DiagnosticReportText(const ReplyMap& report) {
    QJsonObject object;
    for (const auto& [name, value] : report)
        object.insert(QString::fromStdString(name), ToJson(value));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QCoro::Task<QString> CollectDiagnosticReport(PanelBridgeDisplayApi& api, std::string appVersion,
                                             std::map<std::string, ReplyMap> displayNotes) {
    const QString folder = co_await Constants::getLogPath();
    std::vector<std::string> lines = LastLogLines(folder, kDiagnosticLogLines);
    const ReplyMap report =
        co_await api.getDiagnosticReport(std::move(appVersion), std::move(lines), std::move(displayNotes));
    co_return DiagnosticReportText(report);
}

QCoro::Task<QString> CollectAppDiagnosticReport(PanelBridgeDisplayApi& api,
                                                std::map<std::string, ReplyMap> displayNotes) {
    const DeviceUtils::AppInfo info = co_await DeviceUtils::getAppInfo();
    const auto version = info.find("version");
    const auto build = info.find("buildNumber");
    std::string text = version != info.end() ? version->second : "";
    // Version "1.4.0" and build "27" become "1.4.0+27"; a missing or empty build number leaves the
    // version without a plus sign.
    if (build != info.end() && !build->second.empty()) text += "+" + build->second;
    co_return co_await CollectDiagnosticReport(api, std::move(text), std::move(displayNotes));
}

} // namespace qelmor::app
