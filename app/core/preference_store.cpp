#include "app/core/preference_store.h"

#include "app/core/log.h"
#include "app/core/qt_task_runner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <coroutine>

namespace qelmor::app {

namespace {

QString writingLockFor(const QString& file) {
    return file + QStringLiteral(".lock");
}

// Temporaries QSaveFile leaves when the process dies before renaming:
// "<name>." and six letters or digits.
void removeStaleTemporaries(const QString& file) {
    QLockFile writing(writingLockFor(file));
    // Held by another process that is writing: its temporary is not stale.
    if (!writing.tryLock(0)) return;
    const QFileInfo info(file);
    const QRegularExpression ours(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.absoluteDir();
    const QStringList candidates =
        folder.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        if (!ours.match(name).hasMatch()) continue;
        if (QFile::remove(folder.filePath(name))) {
            Log::info("🧹 Removed " + name.toStdString() + ", left by an interrupted preference write");
        } else {
            Log::warning("⚠️ Could not remove " + name.toStdString() +
                         ", left by an interrupted preference write");
        }
    }
}

// What the file (JSON text) can hold exactly: valid UTF-8.
bool survivesAsText(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// The bytes with anything outside printable ASCII as \xNN, for the error.
std::string escaped(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

} // namespace

// ---- the store

struct PreferenceStore::Shared {
    QString file;
    engine::TaskRunner* completions = nullptr;

    // Between the UI thread and the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<std::pair<uint64_t, PreferenceMap>> pending; // only the newest snapshot matters
    bool writing = false;
    bool stopping = false;

    // UI thread only.
    struct Waiter {
        uint64_t generation;
        std::coroutine_handle<> handle;
        bool* persisted;
    };
    std::vector<Waiter> waiters;

    // Every write up to `generation` is settled: resume their waiters.
    void complete(uint64_t generation, bool persisted) {
        std::vector<Waiter> due;
        std::erase_if(waiters, [&](const Waiter& waiter) {
            if (waiter.generation > generation) return false;
            due.push_back(waiter);
            return true;
        });
        for (const Waiter& waiter : due) {
            *waiter.persisted = persisted;
            waiter.handle.resume();
        }
    }

    void run(std::shared_ptr<Shared> self) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || pending.has_value(); });
            if (!pending) break; // stopping with nothing left to write
            auto [generation, snapshot] = std::move(*pending);
            pending.reset();
            writing = true;
            lock.unlock();

            QString problem;
            bool persisted = false;
            {
                // Tells a starting process that our temporary is in use. Taken
                // with a bound: the lock only guards the clean-up at load.
                QDir().mkpath(QFileInfo(file).absolutePath());
                QLockFile writingLock(writingLockFor(file));
                const bool locked = writingLock.tryLock(2000);
                persisted = writePreferenceFile(file, snapshot, &problem);
                if (locked) writingLock.unlock();
            }
            if (!persisted)
                Log::error("❌ Failed to save preferences to " + file.toStdString() + ": " +
                           problem.toStdString());
            completions->post([self, generation, persisted] { self->complete(generation, persisted); });

            lock.lock();
            writing = false;
            idle.notify_all();
        }
    }
};

PreferenceStore::PreferenceStore(QString file, engine::TaskRunner& completions)
    : file_(std::move(file)), shared_(std::make_shared<Shared>()) {
    shared_->file = file_;
    shared_->completions = &completions;
    worker_.reset(QThread::create([shared = shared_] { shared->run(shared); }));
    worker_->setObjectName(QStringLiteral("preference writer"));
    worker_->start();
}

PreferenceStore::~PreferenceStore() {
    stopWriter();
}

void PreferenceStore::stopWriter() {
    if (!worker_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    worker_->wait();
    worker_.reset();
}

void PreferenceStore::loadOnce() {
    if (loaded_) return;
    loaded_ = true;
    removeStaleTemporaries(file_);
    PreferenceFileContents contents = readPreferenceFile(file_);
    if (contents.values) {
        values_ = std::move(*contents.values);
        return;
    }
    // Kept beside the store for inspection; the app goes on with an empty one.
    const QString setAside = file_ + QStringLiteral(".corrupt-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(file_, setAside)) {
        Log::warning("⚠️ Preference store " + file_.toStdString() + " could not be read (" +
                     contents.problem.toStdString() + "); set aside as " + setAside.toStdString() +
                     ", starting with an empty store");
    } else {
        Log::error("❌ Preference store " + file_.toStdString() + " could not be read (" +
                   contents.problem.toStdString() + ") nor set aside; starting with an empty store");
    }
}

std::optional<PreferenceValue> PreferenceStore::get(const std::string& key) {
    loadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

QCoro::Task<bool> PreferenceStore::set(std::string key, PreferenceValue value) {
    if (!survivesAsText(key))
        throw PreferenceTextError("preference key \"" + escaped(key) + "\" is not valid UTF-8");
    if (const auto* text = std::get_if<std::string>(&value); text && !survivesAsText(*text))
        throw PreferenceTextError("preference \"" + escaped(key) + "\": the string is not valid UTF-8");
    loadOnce();
    values_.insert_or_assign(std::move(key), std::move(value));
    const uint64_t generation = ++generation_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.emplace(generation, values_);
    }
    shared_->wake.notify_one();

    struct PersistAwaiter {
        std::shared_ptr<Shared> shared;
        uint64_t generation;
        bool persisted = false;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            shared->waiters.push_back({generation, handle, &persisted});
        }
        bool await_resume() const noexcept { return persisted; }
    };
    // Registered before this task first returns to its caller, so the
    // completion cannot be missed. Nothing of `this` is touched afterwards.
    // Named, not a braced temporary: GCC 12 destroys a brace-initialised
    // temporary awaiter twice (measured: a shared_ptr member is released twice).
    PersistAwaiter persist{shared_, generation};
    const bool persisted = co_await persist;
    co_return persisted;
}

void PreferenceStore::waitIdle() {
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return !shared_->pending && !shared_->writing; });
}

// ---- the process-wide instance

namespace {
PreferenceStore* g_installed = nullptr;
} // namespace

QString PreferenceStore::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

PreferenceStore& PreferenceStore::instance() {
    if (g_installed != nullptr) return *g_installed;
    // Created on the UI thread on first use; its destructor (at exit) still
    // writes what is queued and may log, so the log is set up before it (and
    // so torn down after it).
    Log::flush();
    static QtTaskRunner completions(QCoreApplication::instance());
    static PreferenceStore store(defaultFile(), completions);
    return store;
}

void PreferenceStore::setInstance(PreferenceStore* store) {
    g_installed = store;
}

} // namespace qelmor::app
