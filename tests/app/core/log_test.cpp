#include "app/core/constants.h"
#include "app/core/log.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>

using namespace qelmor::app;
using namespace std::chrono_literals;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file of `size` bytes without writing them all (sparse where supported).
void fileOfSize(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

TEST(LogRecord, LocalTimeLevelTagAndMessageInTheFixedLayout) {
    const QDateTime at(QDate(2026, 1, 5), QTime(8, 5, 9, 42));
    struct Case {
        LogLevel level;
        const char* expected;
    };
    for (const Case& c : {Case{LogLevel::info, "2026-01-05 08:05:09.042 [I] 显示器 ✅"},
                          Case{LogLevel::warning, "2026-01-05 08:05:09.042 [W] 显示器 ✅"},
                          Case{LogLevel::error, "2026-01-05 08:05:09.042 [E] 显示器 ✅"},
                          Case{LogLevel::fatal, "2026-01-05 08:05:09.042 [WTF] 显示器 ✅"}}) {
        EXPECT_EQ(Log::formatRecord(at, c.level, "显示器 ✅"), c.expected);
        EXPECT_TRUE(Log::writesToFile(c.level));
    }
    EXPECT_FALSE(Log::writesToFile(LogLevel::verbose));
    EXPECT_FALSE(Log::writesToFile(LogLevel::debug));
}

struct LogFolder : ::testing::Test {
    QTemporaryDir scratch;
    QString folder = scratch.filePath("Log");
    std::vector<std::string> printed;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    LogFileWriter::Printer printer() {
        return [this](std::string_view line) { printed.emplace_back(line); };
    }
    QStringList names() const {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(LogFolder, FullHighestFileStartsTheNextAndTheOldestGoes) {
    for (int n = 0; n < 4; ++n)
        writeFile(file(QStringLiteral("log_%1.log").arg(n)), "old\n");
    fileOfSize(file("log_4.log"), 5'242'880);
    const QStringList rotated{"log_1.log", "log_2.log", "log_3.log", "log_4.log", "log_5.log"};
    {
        LogFileWriter writer(folder, LogFileLimits{}, printer());
        writer.waitIdle();
        // Chosen when the writer starts, before any record.
        EXPECT_EQ(names(), rotated);
        writer.append("next");
        writer.waitIdle();
    }
    EXPECT_EQ(names(), rotated);
    EXPECT_EQ(contentsOf(file("log_5.log")), "next\n");
    EXPECT_EQ(QFile(file("log_4.log")).size(), 5'242'880);
}

TEST_F(LogFolder, WithoutNumberedFilesLog0IsCreatedAndOtherNamesAreLeftAlone) {
    const QStringList strangers{"log_.log",    "log_a.log",     "log_1a.log",
                                "mylog_3.log", "log_3.log.bak", "LOG_2.log"};
    for (const QString& name : strangers)
        writeFile(file(name), "keep");
    {
        LogFileWriter writer(folder, LogFileLimits{}, printer());
        writer.waitIdle();
        EXPECT_TRUE(QFile::exists(file("log_0.log")));
        writer.append("first");
        writer.waitIdle();
    }
    EXPECT_EQ(contentsOf(file("log_0.log")), "first\n");
    for (const QString& name : strangers)
        EXPECT_EQ(contentsOf(file(name)), "keep") << name.toStdString();
}

TEST_F(LogFolder, RecordCrossingTheLimitIsWrittenWholeAndTheNextStartsANewFile) {
    const LogFileLimits limits{5, 100};
    writeFile(file("log_0.log"), QByteArray(68, 'x') + '\n');
    {
        LogFileWriter writer(folder, limits, printer());
        writer.append(std::string(30, 'a')); // 69 + 31 = 100: at the limit, not past it
        writer.append(std::string(20, 'b')); // still log_0, now past the limit
        writer.append("c");
        writer.waitIdle();
    }
    EXPECT_EQ(contentsOf(file("log_0.log")),
              QByteArray(68, 'x') + "\n" + QByteArray(30, 'a') + "\n" + QByteArray(20, 'b') + "\n");
    EXPECT_EQ(contentsOf(file("log_1.log")), "c\n");
}

TEST_F(LogFolder, KeepsAtMostTheFileLimitWhileRotating) {
    const LogFileLimits limits{2, 10};
    {
        LogFileWriter writer(folder, limits, printer());
        for (const char* record : {"0123456789", "one", "0123456789", "two", "0123456789", "three"})
            writer.append(record);
        writer.waitIdle();
    }
    // Each file takes records until past 10 bytes; with more than 2 files known the lowest goes.
    EXPECT_EQ(names(), (QStringList{"log_2.log", "log_3.log"}));
    EXPECT_EQ(contentsOf(file("log_2.log")), "two\n0123456789\n");
    EXPECT_EQ(contentsOf(file("log_3.log")), "three\n");
}

TEST_F(LogFolder, PathThatIsAFileIsReportedAndNothingIsWritten) {
    const QString notAFolder = scratch.filePath("Log.txt");
    writeFile(notAFolder, "mine");
    {
        LogFileWriter writer(notAFolder, LogFileLimits{}, printer());
        writer.append("lost");
        writer.waitIdle();
    }
    EXPECT_EQ(printed, std::vector<std::string>{notAFolder.toStdString() + " is not a directory"});
    EXPECT_EQ(contentsOf(notAFolder), "mine");
}

TEST_F(LogFolder, FileThatCannotBeCreatedIsReportedAndRecordsAreDropped) {
    // A folder where log_0.log should go: not a numbered file, and not creatable.
    ASSERT_TRUE(QDir().mkpath(file("log_0.log")));
    {
        LogFileWriter writer(folder, LogFileLimits{}, printer());
        writer.append("lost");
        writer.waitIdle();
    }
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.front().rfind("Failed to create log file: ", 0), 0u) << printed.front();
    EXPECT_EQ(names(), QStringList{"log_0.log"});
}

TEST_F(LogFolder, LargestNumberDoesNotWrapAndLimitsStillHold) {
    const LogFileLimits limits{3, 20};
    fileOfSize(file("log_7.log"), 20);
    fileOfSize(file("log_18446744073709551615.log"), 20);
    {
        LogFileWriter writer(folder, limits, printer());
        for (int i = 0; i < 12; ++i)
            writer.append("record " + std::to_string(i) + " ......");
        writer.waitIdle();
    }
    // Renumbered from 0 in their order, then rotated on as usual.
    const QStringList kept = names();
    EXPECT_LE(kept.size(), 3) << kept.join(' ').toStdString();
    for (const QString& name : kept) {
        EXPECT_LT(name.size(), 12) << "renumbered: " << name.toStdString();
        EXPECT_LE(QFileInfo(file(name)).size(), 20 + 18) << name.toStdString() << " past the size cap";
    }
    EXPECT_TRUE(contentsOf(file(kept.last())).endsWith("record 11 ......\n"));
}

// However many files are over the cap (left by an older build, a lower cap,
// or numbers far apart), the writer deletes down to it at start, oldest
// first, and keeps it through rotations.
TEST_F(LogFolder, FilesOverTheCapAreDeletedDownToItOldestFirst) {
    struct Case {
        const char* what;
        QStringList present;
        LogFileLimits limits;
        QStringList keptAtStart;
    };
    const QStringList eight{"log_0.log", "log_1.log", "log_2.log", "log_3.log",
                            "log_4.log", "log_5.log", "log_6.log", "log_7.log"};
    const Case cases[] = {
        {"eight files", eight, {5, 100}, eight.mid(3)},
        {"a cap lowered to two", eight.mid(0, 5), {2, 100}, {"log_3.log", "log_4.log"}},
        {"numbers far apart",
         {"log_1.log", "log_30.log", "log_400.log", "log_5000.log", "log_60000.log", "log_700000.log",
          "log_8000000.log"},
         {5, 100},
         {"log_400.log", "log_5000.log", "log_60000.log", "log_700000.log", "log_8000000.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : names())
            QFile::remove(file(name));
        for (const QString& name : c.present)
            writeFile(file(name), "old\n");
        {
            LogFileWriter writer(folder, c.limits, printer());
            writer.waitIdle();
            EXPECT_EQ(names(), c.keptAtStart);
            for (int i = 0; i < 12; ++i)
                writer.append(std::string(60, 'r'));
            writer.waitIdle();
            EXPECT_EQ(static_cast<size_t>(names().size()), c.limits.maxFiles)
                << names().join(' ').toStdString();
        }
    }
}

// A record the disk has room for only in part is taken back out: each line
// of the file is a whole record, the lost-records notice included, and the
// complaint names the system's reason. A small tmpfs filled up (where this
// process may mount one), and the file-size limit (anywhere).
TEST_F(LogFolder, RecordCutShortByAFullDiskIsTakenBackAndTheNoticeHasItsOwnLine) {
    struct Case {
        const char* what;
        int error;
    };
    for (const Case& c : {Case{"full tmpfs", ENOSPC}, Case{"file-size limit", EFBIG}}) {
        SCOPED_TRACE(c.what);
        printed.clear();
        QString logFolder = scratch.filePath(QStringLiteral("disk-%1").arg(c.error));
        ASSERT_TRUE(QDir().mkpath(logFolder));
        std::function<void()> fill, mend;
        struct Unmount {
            QByteArray at;
            ~Unmount() {
                if (!at.isEmpty()) umount(at.constData());
            }
        } mounted;
        const QString filler = logFolder + "/filler";
        rlimit previousLimit{};
        auto previousHandler = SIG_DFL;
        if (c.error == ENOSPC) {
            // 64 KiB: the filler leaves the log one 4 KiB page.
            const QByteArray at = QFile::encodeName(logFolder);
            if (mount("qelmor-log-test", at.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
                std::printf("[ SKIPPED  ] %s: cannot mount a tmpfs here (%s)\n", c.what,
                            std::strerror(errno));
                continue;
            }
            mounted.at = at;
            fill = [&] { writeFile(filler, QByteArray(60 * 1024, 'f')); };
            mend = [&] { QFile::remove(filler); };
        } else {
            fill = [&] {
                previousHandler = std::signal(SIGXFSZ, SIG_IGN);
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
                rlimit limited = previousLimit;
                limited.rlim_cur = 4096;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
            };
            mend = [&] {
                setrlimit(RLIMIT_FSIZE, &previousLimit);
                std::signal(SIGXFSZ, previousHandler);
            };
        }
        const QString output = logFolder + "/Log/log_0.log";
        const std::string first(3000, 'a'), cut(3000, 'b');
        std::atomic<int64_t> nowMs{0};
        {
            LogFileWriter writer(logFolder + "/Log", LogFileLimits{}, printer(),
                                 [&nowMs] { return std::chrono::milliseconds(nowMs.load()); });
            writer.waitIdle();
            fill();
            writer.append(first);
            writer.append(cut); // 3001 bytes for 1095 of room
            writer.waitIdle();
            mend();
            nowMs = 5000;
            writer.append("back");
            writer.waitIdle();
        }
        const QList<QByteArray> lines = contentsOf(output).split('\n');
        ASSERT_EQ(lines.size(), 4) << contentsOf(output).left(200).toStdString();
        EXPECT_EQ(lines[0], QByteArray::fromStdString(first));
        EXPECT_FALSE(contentsOf(output).contains("bbbb")) << "nothing of the cut record is left";
        EXPECT_TRUE(
            lines[1].endsWith(" [W] 1 log record(s) were dropped while the log file could not be written"))
            << lines[1].left(200).toStdString();
        EXPECT_EQ(lines[2], "back");
        EXPECT_EQ(lines[3], "");
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.front(), "Failed to write log file: " + std::string(std::strerror(c.error)));
    }
}

// Output failures, on virtual time: a folder standing where the file should
// be (cannot be opened, even by root) and a file that is the full device.
TEST_F(LogFolder, FailingOutputComplainsOnceRetriesAtABoundedRateAndCountsWhatWasLost) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> breakIt;
        std::function<void(const QString&)> mendIt;
        const char* complaint;
    };
    const Case cases[] = {
        {"unwritable", [](const QString& path) { QDir().mkpath(path); },
         [](const QString& path) { QDir().rmdir(path); }, "Failed to create log file: "},
        {"full disk", [](const QString& path) { QFile::link("/dev/full", path); },
         [](const QString& path) { QFile::remove(path); },
         "Failed to write log file: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printed.clear();
        const QString output = file("log_0.log");
        c.breakIt(output);
        std::atomic<int64_t> nowMs{0};
        LogFileLimits limits;
        limits.reopenInterval = 1000ms;
        {
            LogFileWriter writer(folder, limits, printer(),
                                 [&nowMs] { return std::chrono::milliseconds(nowMs.load()); });
            for (int i = 0; i < 1000; ++i)
                writer.append("lost " + std::to_string(i));
            writer.waitIdle();
            ASSERT_EQ(printed.size(), 1u) << "one complaint, not one per record";
            EXPECT_EQ(printed.front().rfind(c.complaint, 0), 0u) << printed.front();

            c.mendIt(output);
            nowMs = 999;
            writer.append("too soon");
            writer.waitIdle();
            EXPECT_EQ(contentsOf(output), QByteArray()) << "no retry before the interval";

            nowMs = 2000;
            writer.append("back");
            writer.waitIdle();
        }
        const QList<QByteArray> lines = contentsOf(output).split('\n');
        ASSERT_EQ(lines.size(), 3) << contentsOf(output).toStdString();
        EXPECT_TRUE(
            lines[0].endsWith(" [W] 1001 log record(s) were dropped while the log file could not be written"))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], "back");
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed.back().rfind("Log file writable again: ", 0), 0u) << printed.back();
        QFile::remove(output);
    }
}

// The process-wide log: the folder under Documents (or the current
// directory), file levels only.
struct FileLog : ::testing::Test {
    QTemporaryDir scratch;
    QString previousCurrent = QDir::currentPath();

    void TearDown() override {
        Log::stopFileLog();
        Constants::setDocumentsFolderSource({});
        QDir::setCurrent(previousCurrent);
    }
};

TEST_F(FileLog, WritesFileLevelsUnderDocumentsOrTheCurrentDirectory) {
    struct Case {
        const char* name;
        bool documentsKnown;
    };
    for (const Case& c : {Case{"documents", true}, Case{"fallback", false}}) {
        SCOPED_TRACE(c.name);
        const QString base = scratch.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(base));
        if (c.documentsKnown) {
            Constants::setDocumentsFolderSource([base] { return std::optional<QString>(base); });
        } else {
            Constants::setDocumentsFolderSource([] { return std::optional<QString>(); });
            QDir::setCurrent(base);
        }
        auto init = qelmor::testing::watch(Log::initFileLog());
        ASSERT_TRUE(init->done);
        init->result();

        Log::debug("not in the file");
        Log::verbose("not in the file either");
        Log::info("💾 saved");
        Log::fatal("broken");
        Log::flush();
        const QString text = QString::fromUtf8(contentsOf(base + "/Qelmor/Log/log_0.log"));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << text.toStdString();
        EXPECT_TRUE(lines[0].endsWith(" [I] 💾 saved"));
        EXPECT_TRUE(lines[1].endsWith(" [WTF] broken"));
        Log::stopFileLog();
    }
}

} // namespace
