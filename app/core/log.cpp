#include "app/core/log.h"

#include "app/core/constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

namespace qelmor::app {

// ---- the process-wide file log

namespace {

struct FileLogState {
    std::mutex mutex;
    std::shared_ptr<LogFileWriter> writer;
};

FileLogState& fileLog() {
    static FileLogState state;
    return state;
}

std::shared_ptr<LogFileWriter> currentWriter() {
    FileLogState& state = fileLog();
    std::lock_guard lock(state.mutex);
    return state.writer;
}

void debugConsole(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

} // namespace

std::string_view Log::levelTag(LogLevel level) {
    switch (level) {
    case LogLevel::verbose:
        return "[V]";
    case LogLevel::debug:
        return "[D]";
    case LogLevel::info:
        return "[I]";
    case LogLevel::warning:
        return "[W]";
    case LogLevel::error:
        return "[E]";
    case LogLevel::fatal:
        return "[WTF]";
    }
    return "[?]";
}

std::string Log::formatRecord(const QDateTime& localTime, LogLevel level, std::string_view message) {
    std::string record = localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    record += ' ';
    record += levelTag(level);
    record += ' ';
    record += message;
    return record;
}

void Log::write(LogLevel level, std::string_view message) {
    // Formatted here, on the caller's thread; the worker only appends.
    std::string record = formatRecord(QDateTime::currentDateTime(), level, message);
    debugConsole(record);
    if (!writesToFile(level)) return;
    if (auto writer = currentWriter()) writer->append(std::move(record));
}

void Log::verbose(std::string_view message) {
    write(LogLevel::verbose, message);
}
void Log::debug(std::string_view message) {
    write(LogLevel::debug, message);
}
void Log::info(std::string_view message) {
    write(LogLevel::info, message);
}
void Log::warning(std::string_view message) {
    write(LogLevel::warning, message);
}
void Log::error(std::string_view message) {
    write(LogLevel::error, message);
}
void Log::fatal(std::string_view message) {
    write(LogLevel::fatal, message);
}
void Log::print(std::string_view message) {
    debugConsole(message);
}

QCoro::Task<void> Log::initFileLog() {
    const QString folder = co_await Constants::getLogPath();
    print("log file path:" + folder.toStdString());
    auto writer = std::make_shared<LogFileWriter>(folder, LogFileLimits{});
    std::shared_ptr<LogFileWriter> previous;
    {
        FileLogState& state = fileLog();
        std::lock_guard lock(state.mutex);
        previous = std::exchange(state.writer, std::move(writer));
    }
    // The previous writer (a second call) finishes its queue as it goes.
}

void Log::flush() {
    if (auto writer = currentWriter()) writer->waitIdle();
}

void Log::stopFileLog() {
    std::shared_ptr<LogFileWriter> writer;
    {
        FileLogState& state = fileLog();
        std::lock_guard lock(state.mutex);
        writer = std::move(state.writer);
    }
}

// ---- LogFileWriter

struct LogFileWriter::Files {
    QString folder;
    LogFileLimits limits;
    Printer print;
    Clock clock;

    bool disabled = false;
    std::map<uint64_t, QString> numbered; // file number -> path
    std::unique_ptr<QFile> output;
    int64_t length = 0;
    bool midLine = false; // the output does not end with a line feed
    bool chooseBeforeNext = true;

    // While the output fails: one complaint, a count of lost records, and a
    // bounded rate of attempts.
    bool failing = false;
    uint64_t dropped = 0;
    std::optional<std::chrono::milliseconds> lastAttempt;

    QString pathFor(uint64_t number) const {
        return QDir(folder).filePath(QStringLiteral("log_%1.log").arg(number));
    }

    void examineFolder() {
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir()) {
            print(folder.toStdString() + " is not a directory");
            disabled = true;
            return;
        }
        if (!info.exists()) QDir().mkpath(folder);
        // The dot is the pattern's own: any one character before "log".
        static const QRegularExpression pattern(QStringLiteral("^log_(\\d+).log$"));
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch()) continue;
            const std::string digits = match.captured(1).toStdString();
            uint64_t number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // A number too large for any counter is not one of ours.
            if (error != std::errc() || end != digits.data() + digits.size()) continue;
            numbered[number] = dir.filePath(name);
        }
    }

    void complain(const std::string& line) {
        if (failing) return;
        failing = true;
        print(line);
    }

    // Makes `path` (file `number`) the output; on failure keeps the one it had.
    bool open(uint64_t number, const QString& path) {
        auto next = std::make_unique<QFile>(path);
        // Unbuffered: each record reaches the system in one write, and a
        // failing one reports the system's reason (through Qt's buffer a short
        // write on a full disk read "Unknown error").
        if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            complain("Failed to create log file: " + next->errorString().toStdString());
            return false;
        }
        output = std::move(next);
        numbered[number] = path;
        length = output->size();
        midLine = length > 0 && !endsWithLineFeed(path, length);
        return true;
    }

    static bool endsWithLineFeed(const QString& path, int64_t size) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(size - 1)) return true;
        char last = 0;
        return file.getChar(&last) && last == '\n';
    }

    bool writingTo(const QString& path) const { return output && output->fileName() == path; }

    // The number after the highest. Past the largest 64-bit number (a name
    // we never make, but a folder can hold) the files are renumbered from 0
    // in their order, so counting never wraps onto an old file.
    uint64_t numberAfter(uint64_t highest) {
        if (highest < std::numeric_limits<uint64_t>::max()) return highest + 1;
        output.reset();
        std::map<uint64_t, QString> renumbered;
        uint64_t next = 0;
        for (const auto& [number, path] : numbered) {
            const QString target = pathFor(next);
            if (path != target && !QFile::rename(path, target)) {
                // Left under its old number it would escape the file limit.
                QFile::remove(path);
                continue;
            }
            renumbered[next++] = target;
        }
        numbered = std::move(renumbered);
        return next;
    }

    void chooseOutput() {
        lastAttempt = clock();
        if (numbered.empty()) {
            open(0, pathFor(0));
        } else {
            const auto [highest, path] = *numbered.rbegin();
            const int64_t highestLength = writingTo(path) ? length : QFileInfo(path).size();
            if (highestLength >= limits.maxFileBytes) {
                const uint64_t next = numberAfter(highest);
                open(next, pathFor(next));
            } else if (!writingTo(path)) {
                open(highest, path);
            }
            // Down to the cap, oldest first, however many are over it (a
            // folder can hold any number, and a lower cap than before).
            while (numbered.size() > limits.maxFiles) {
                const auto lowest = numbered.begin();
                if (writingTo(lowest->second)) output.reset();
                QFile::remove(lowest->second);
                numbered.erase(lowest);
            }
        }
        // With no output yet, the next record tries again (at the reopen rate).
        chooseBeforeNext = output == nullptr;
    }

    // One line into the output, whole or not at all: whatever happens to the
    // process, what was logged is in the file, and a record cut short by a
    // full disk is taken back out. On failure the output is closed, to be
    // reopened later.
    bool writeLine(std::string line) {
        // After a line left without its end (by another writer, or a
        // take-back that failed), the record still starts on a line of its own.
        if (midLine) line.insert(line.begin(), '\n');
        line += '\n';
        const auto size = static_cast<qint64>(line.size());
        qint64 done = 0;
        while (done < size) {
            // A short write is followed by one that fails with the reason.
            const qint64 written = output->write(line.data() + done, size - done);
            if (written <= 0) break;
            done += written;
        }
        if (done == size) {
            length += size;
            midLine = false;
            return true;
        }
        const std::string reason = output->errorString().toStdString();
        if (done > 0 && !output->resize(length)) {
            length += done;
            midLine = true;
        }
        complain("Failed to write log file: " + reason);
        output.reset();
        chooseBeforeNext = true;
        return false;
    }

    void write(const std::string& record) {
        if (disabled) return;
        // Rotation happens at once; reopening after a failure at the reopen rate.
        if (chooseBeforeNext && (output || !lastAttempt || clock() - *lastAttempt >= limits.reopenInterval))
            chooseOutput();
        if (!output || !reportDropped() || !writeLine(record)) {
            ++dropped;
            return;
        }
        if (length > limits.maxFileBytes) chooseBeforeNext = true;
    }

    // After a failure, the first line that gets through says what was lost.
    bool reportDropped() {
        if (!failing) return true;
        std::string notice = "nothing was lost";
        if (dropped > 0) {
            notice = std::to_string(dropped) +
                     " log record(s) were dropped while the log file could not be written";
            if (!writeLine(Log::formatRecord(QDateTime::currentDateTime(), LogLevel::warning, notice)))
                return false;
        }
        failing = false;
        dropped = 0;
        print("Log file writable again: " + output->fileName().toStdString() + " (" + notice + ")");
        return true;
    }
};

LogFileWriter::LogFileWriter(QString folder, LogFileLimits limits, Printer print, Clock clock)
    : files_(std::make_unique<Files>()) {
    files_->folder = std::move(folder);
    files_->limits = limits;
    if (files_->limits.maxFiles == 0) files_->limits.maxFiles = 1;
    files_->print = print ? std::move(print) : Printer(&debugConsole);
    files_->clock = clock ? std::move(clock) : Clock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    });
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName(QStringLiteral("log file writer"));
    thread_->start();
}

LogFileWriter::~LogFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_->wait();
}

void LogFileWriter::append(std::string record) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(record));
        busy_ = true;
    }
    wake_.notify_one();
}

void LogFileWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && queue_.empty(); });
}

void LogFileWriter::run() {
    files_->examineFolder();
    // The output is chosen (and the oldest file dropped) at start, not at the first record.
    if (!files_->disabled) files_->chooseOutput();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            busy_ = false;
            idle_.notify_all();
            if (stopping_) break;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            continue;
        }
        busy_ = true;
        std::string record = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        files_->write(record);
        lock.lock();
    }
    lock.unlock();
    files_->output.reset();
}

} // namespace qelmor::app
