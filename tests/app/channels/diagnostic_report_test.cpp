// The app's part of the diagnostic report: the newest log file's last lines
// and the report as JSON text.
#include "app/channels/diagnostic_report.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace qelmor;
using engine::EncodableValue;

// An ASSERT here leaves only this helper, so after a failed open the calling test is marked failed
// but runs on. Opening without the Text flag keeps "\r\n" as written, and the file is closed on
// return, before the code under test reads it.
void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(DiagnosticReport, TheLastLinesComeFromTheNewestLogFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    Write(dir.filePath("log_9.log"), "old\n");
    Write(dir.filePath("log_10.log"), "one\r\ntwo\nthree\nfour\n"); // 10 after 9: by number, not by text
    // Carries the highest number so far, so it would be picked if the extension were ignored.
    Write(dir.filePath("log_11.txt"), "not a log\n");
    EXPECT_EQ(app::LastLogLines(folder.path(), 3), (std::vector<std::string>{"two", "three", "four"}));
    // Asking for more lines than the file has returns them from the first one, and "one" comes
    // without its carriage return.
    EXPECT_EQ(app::LastLogLines(folder.path(), 10).front(), "one");
    EXPECT_TRUE(app::LastLogLines(dir.filePath("nowhere"), 3).empty());

    // A file larger than the tail read: only whole lines of its end.
    QByteArray big;
    // Comes to about 2.3 MB: 200000 lines of 7 to 12 bytes each.
    for (int i = 0; i < 200000; ++i)
        big += "line " + QByteArray::number(i) + "\n";
    Write(dir.filePath("log_12.log"), big);
    const auto lines = app::LastLogLines(folder.path(), 100000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "line 199999");
    // A tail that began in the middle of a line would leave a fragment such as "ne 150000" in
    // front.
    EXPECT_TRUE(lines.front().starts_with("line "));
    EXPECT_LT(lines.size(), 200000u);
}

TEST(DiagnosticReport, TheTextIsIndentedJsonOfEveryValue) {
    const app::ReplyMap report{
        {"appVersion", EncodableValue("1.1.3+100103")},
        {"displays", EncodableValue(engine::EncodableList{EncodableValue(engine::EncodableMap{
                         {EncodableValue("displayId"), EncodableValue(int64_t{24903871})},
                         {EncodableValue("edid"), EncodableValue()},
                         {EncodableValue("isMain"), EncodableValue(false)},
                         {EncodableValue("x"), EncodableValue(1920.0)}})})},
    };
    const QString text = app::DiagnosticReportText(report);
    // The line break and four spaces occur only in the indented format; compact JSON has neither.
    EXPECT_TRUE(text.contains("\n    \"appVersion\""));
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(object["appVersion"].toString(), "1.1.3+100103");
    const QJsonObject display = object["displays"].toArray().first().toObject();
    EXPECT_EQ(display["displayId"].toInteger(), 24903871);
    // A key left out would read as undefined, not null, so the empty value must be written
    // explicitly.
    EXPECT_TRUE(display["edid"].isNull());
    // The default of true makes a missing or non-boolean entry fail.
    EXPECT_FALSE(display["isMain"].toBool(true));
    EXPECT_EQ(display["x"].toDouble(), 1920.0);
}

} // namespace
