/*
 * Runs the application's start-up against a temporary documents folder and checks what it logged
 * before the UI hook was called. The hook takes a snapshot of the log file, so a service that came
 * up later would be absent from the three expected lines. The folder source is process-wide, hence
 * it is set before start-up and cleared at the end.
 */
#include "app/core/constants.h"
#include "app/core/log.h"
#include "app/startup.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace qelmor::app;

namespace {

// Flushes before reading so that pending lines count; a file that can't be opened gives an empty
// list, which the size check then reports.
QStringList fileLogLines(const QString& path) {
    Log::flush();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        lines << line.section(' ', 3); // the message after date, time and level tag
    return lines;
}

TEST(AppStartup, ServicesComeUpInOrderBeforeTheUiStarts) {
    int argc = 1;
    char name[] = "QELMOR";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTemporaryDir documents;
    Constants::setDocumentsFolderSource([path = documents.path()] { return std::optional<QString>(path); });
    const QString logFile = documents.filePath("Qelmor/Log/log_0.log");

    QStringList loggedBeforeUi;
    AppStartupOptions options;
    options.startUi = [&] { loggedBeforeUi = fileLogLines(logFile); };
    auto started = qelmor::testing::watch(appMain(std::move(options)));
    ASSERT_TRUE(started->done);
    started->result();

    // Without the runner's channels the window and tray set-up only prints its failure.
    ASSERT_EQ(loggedBeforeUi.size(), 3) << loggedBeforeUi.join('\n').toStdString();
    EXPECT_EQ(loggedBeforeUi[0], "External updater disabled for this platform.");
    EXPECT_TRUE(loggedBeforeUi[1].startsWith("ApiClient.init"));
    EXPECT_TRUE(loggedBeforeUi[2].startsWith("Auto start set up: "));
    EXPECT_TRUE(loggedBeforeUi[2].contains("com.qelmor.desktop"));

    // Logging to the file stops while the temporary folder still exists, because documents is
    // destroyed on return.
    Log::stopFileLog();
    Constants::setDocumentsFolderSource({});
}

} // namespace
