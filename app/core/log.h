#pragma once

#include <QDateTime>
#include <QString>
#include <QThread>

#include <qcorotask.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qelmor::app {

enum class LogLevel { verbose, debug, info, warning, error, fatal };

// The app's log. info/warning/error/fatal go to the log file (once
// initFileLog has run) and to the debug console; verbose/debug go to the
// console only. Every call returns at once: records are written by a worker.
class Log {
public:
    static void verbose(std::string_view message);
    static void debug(std::string_view message);
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void fatal(std::string_view message);

    // A debug-console line that never reaches the log file.
    static void print(std::string_view message);

    // Starts the file log in the folder of Constants::getLogPath (at most 5
    // files of at most 5,242,880 bytes, no header line).
    static QCoro::Task<void> initFileLog();

    // "2026-01-31 08:05:09.042 [I] message": local time, level tag, message
    // (no line feed).
    static std::string formatRecord(const QDateTime& localTime, LogLevel level, std::string_view message);
    // "[I]", "[W]", "[E]", "[WTF]"; "[V]" and "[D]" appear on the console only.
    static std::string_view levelTag(LogLevel level);
    static bool writesToFile(LogLevel level) { return level >= LogLevel::info; }

    static void write(LogLevel level, std::string_view message);
    // Blocks until every record logged so far is in its file (tests, exit).
    static void flush();
    // Stops the file log, writing what is queued first (tests).
    static void stopFileLog();
};

struct LogFileLimits {
    size_t maxFiles = 5;
    int64_t maxFileBytes = 5'242'880; // 0x500000
    // While the output cannot be opened or written, records are dropped
    // (and counted) and reopening is tried at most this often.
    std::chrono::milliseconds reopenInterval{1000};
};

// Appends records to numbered files "log_<n>.log" in one folder, on a worker
// thread of its own; only that thread touches the files. When the current
// file grows past the size limit the next record starts a new file, and the
// oldest file goes once there are more than `maxFiles`.
//
// When the output cannot be opened or written (an unwritable file or folder,
// a full disk) the writer complains once, drops and counts records, retries
// at most every `reopenInterval`, and on recovery says so and writes how
// many records were lost before the next one.
class LogFileWriter {
public:
    using Printer = std::function<void(std::string_view)>;
    // Monotonic time for the reopen rate; a steady clock by default (tests
    // pass virtual time).
    using Clock = std::function<std::chrono::milliseconds()>;

    // `print` takes the writer's own complaints (debug console by default).
    explicit LogFileWriter(QString folder, LogFileLimits limits = {}, Printer print = {}, Clock clock = {});
    // Writes what is queued, then ends the worker.
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Queues one record (without its line feed); returns at once.
    void append(std::string record);
    // Blocks until every record appended so far has been handled.
    void waitIdle();

private:
    struct Files;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    bool busy_ = true; // until the folder has been examined
    bool stopping_ = false;
    std::unique_ptr<Files> files_;
    // A QThread, not a std::thread: the writer uses Qt's files and dates, and
    // Qt tears down the per-thread data of its own threads when they finish.
    // A foreign (adopted) thread's data is torn down by Windows' thread exit,
    // which under MinGW crashed in Qt6Core at the end of the program.
    std::unique_ptr<QThread> thread_;
};

} // namespace qelmor::app
