#include "app/core/log.h"

#include "app/core/constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <charconv>
#include <cstdio>
#include <map>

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

    bool disabled = false;
    std::map<uint64_t, QString> numbered; // file number -> path
    std::unique_ptr<QFile> output;
    int64_t length = 0;
    bool chooseBeforeNext = true;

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

    // Makes `path` (file `number`) the output; on failure keeps the one it had.
    bool open(uint64_t number, const QString& path) {
        auto next = std::make_unique<QFile>(path);
        if (!next->open(QIODevice::WriteOnly | QIODevice::Append)) {
            print("Failed to create log file: " + next->errorString().toStdString());
            return false;
        }
        output = std::move(next);
        numbered[number] = path;
        length = output->size();
        return true;
    }

    bool writingTo(const QString& path) const { return output && output->fileName() == path; }

    void chooseOutput() {
        if (numbered.empty()) {
            open(0, pathFor(0));
        } else {
            const auto [highest, path] = *numbered.rbegin();
            const int64_t highestLength = writingTo(path) ? length : QFileInfo(path).size();
            if (highestLength >= limits.maxFileBytes) {
                open(highest + 1, pathFor(highest + 1));
            } else if (!writingTo(path)) {
                open(highest, path);
            }
            if (numbered.size() > limits.maxFiles) {
                const auto lowest = numbered.begin();
                if (writingTo(lowest->second)) output.reset();
                QFile::remove(lowest->second);
                numbered.erase(lowest);
            }
        }
        // With no output yet, every record tries again.
        chooseBeforeNext = output == nullptr;
    }

    void write(const std::string& record) {
        if (disabled) return;
        if (chooseBeforeNext) chooseOutput();
        if (!output) return;
        const qint64 written = output->write(record.data(), static_cast<qint64>(record.size()));
        const qint64 feed = output->write("\n", 1);
        // Flushed per record: whatever happens to the process, what was logged is in the file.
        output->flush();
        length += (written > 0 ? written : 0) + (feed > 0 ? feed : 0);
        if (length > limits.maxFileBytes) chooseBeforeNext = true;
    }
};

LogFileWriter::LogFileWriter(QString folder, LogFileLimits limits, Printer print)
    : files_(std::make_unique<Files>()) {
    files_->folder = std::move(folder);
    files_->limits = limits;
    if (files_->limits.maxFiles == 0) files_->limits.maxFiles = 1;
    files_->print = print ? std::move(print) : Printer(&debugConsole);
    thread_ = std::thread([this] { run(); });
}

LogFileWriter::~LogFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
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
