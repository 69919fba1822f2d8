#include "app/core/preference_store.h"

#include "app/core/file_lock.h"
#include "app/core/log.h"
#include "app/core/qt_task_runner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <coroutine>
#include <thread>

namespace qelmor::app {

namespace {

QString writingLockFor(const QString& file) {
    return file + QStringLiteral(".lock");
}

// Temporaries QSaveFile leaves when the process dies before renaming:
// "<name>." and six letters or digits.
void removeStaleTemporaries(const QString& file) {
    const QFileInfo info(file);
    // No folder yet (a first start): nothing to clean, and nothing to lock.
    if (!info.absoluteDir().exists()) return;
    FileLock writing(writingLockFor(file));
    // Held by another process that is writing: its temporary is not stale.
    // A lock file its owner left behind when it died is no hold.
    if (!writing.tryLock()) return;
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

    // What one write brings to the file: the keys this process changed
    // (`changes`) over the file as it is then, and everything this process
    // knows (`known`) for keys the file lacks (lost to damage: nothing is
    // ever removed from the store).
    struct Batch {
        uint64_t generation = 0;
        PreferenceMap changes;
        PreferenceMap known;
    };

    // Between the UI thread and the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Batch> pending; // changes accumulate until the worker takes them
    bool writing = false;
    bool stopping = false;

    // Worker only: changes whose write failed, carried into the next one.
    PreferenceMap unsaved;

    // The bytes last set aside, so one damaged file is kept once.
    std::mutex setAsideMutex;
    std::optional<QByteArray> lastSetAside;

    // UI thread only.
    struct Waiter {
        uint64_t generation;
        std::coroutine_handle<> handle;
        bool* persisted;
    };
    std::vector<Waiter> waiters;
    // Keys changed here and not yet in the file, with the generation of their
    // last change: a re-read of the file leaves them as they are.
    std::map<std::string, uint64_t> unpersisted;
    // The file's bytes as last read.
    QByteArray seen;

    // Every write up to `generation` is settled: resume their waiters.
    void complete(uint64_t generation, bool persisted) {
        if (persisted)
            std::erase_if(unpersisted,
                          [generation](const auto& entry) { return entry.second <= generation; });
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

    // A damaged file: its entries that read are used, and a copy of it is
    // kept beside the store for inspection ("<name>.corrupt-<time>").
    void setAside(const PreferenceFileContents& contents) {
        std::lock_guard lock(setAsideMutex);
        if (lastSetAside == contents.bytes) return;
        lastSetAside = contents.bytes;
        const QString stem = file + QStringLiteral(".corrupt-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        QString copy = stem;
        for (int n = 1; QFile::exists(copy); ++n)
            copy = stem + QStringLiteral("-%1").arg(n);
        QFile out(copy);
        const bool kept = out.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                          out.write(contents.bytes) == contents.bytes.size() && out.flush();
        const std::string what = "⚠️ Preference store " + file.toStdString() + " is damaged (" +
                                 contents.problem.toStdString() + "); " +
                                 std::to_string(contents.readable.size()) + " entries read and are kept";
        if (kept) {
            Log::warning(what + ", a copy of the file is " + copy.toStdString());
        } else {
            Log::warning(what + ", a copy could not be kept: " + out.errorString().toStdString());
            out.remove();
        }
    }

    // Read-merge-write under the lock, so that writers in other processes
    // (or other stores on the file) lose none of each other's changes.
    bool persist(const PreferenceMap& changes, const PreferenceMap& known, QString* problem) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        FileLock writingLock(writingLockFor(file));
        // Only a live writer holds it, for the few milliseconds of its write.
        // One that hangs longer is not waited for: the rename keeps the file
        // whole either way.
        if (!writingLock.tryLock(std::chrono::milliseconds(2000)))
            Log::warning("⚠️ Saving preferences without the lock: " +
                         writingLock.problem().toStdString());
        const PreferenceFileContents current = readPreferenceFile(file);
        if (current.exists && !current.opened) {
            // Writing over a file that could not be read would lose its entries.
            *problem = QStringLiteral("the file cannot be read: ") + current.problem;
            return false;
        }
        if (current.exists && !current.values) setAside(current);
        PreferenceMap merged = current.readable;
        for (const auto& [key, value] : known)
            merged.try_emplace(key, value);
        for (const auto& [key, value] : changes)
            merged.insert_or_assign(key, value);
        if (current.values && merged == *current.values) return true;
        return writePreferenceFile(file, merged, problem);
    }

    void run(std::shared_ptr<Shared> self) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || pending.has_value(); });
            if (!pending) break; // stopping with nothing left to write
            Batch batch = std::move(*pending);
            pending.reset();
            writing = true;
            lock.unlock();

            PreferenceMap changes = std::move(unsaved);
            for (auto& [key, value] : batch.changes)
                changes.insert_or_assign(key, std::move(value));
            // A few tries: on Windows a reader holding the file open (another
            // store's read) makes the rename over it fail for that moment.
            QString problem;
            bool persisted = false;
            for (int attempt = 0; attempt < 3 && !persisted; ++attempt) {
                if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                persisted = persist(changes, batch.known, &problem);
            }
            if (persisted) {
                unsaved.clear();
            } else {
                unsaved = std::move(changes);
                Log::error("❌ Failed to save preferences to " + file.toStdString() + ": " +
                           problem.toStdString());
            }
            const uint64_t generation = batch.generation;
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
    const PreferenceFileContents contents = readPreferenceFile(file_);
    shared_->seen = contents.bytes;
    values_ = contents.readable;
    if (!contents.exists || contents.values) return;
    damagedAtLoad_ = true;
    if (!contents.opened) {
        Log::error("❌ Preference store " + file_.toStdString() + " could not be read (" +
                   contents.problem.toStdString() + "); it is left as it is and not written this run");
        return;
    }
    shared_->setAside(contents);
    // The file is rewritten with what read, so no reader meets the damage again.
    queue({});
}

void PreferenceStore::refresh() {
    // The bytes, not the size and time: two writes within one tick of the
    // file system's clock can leave both alike. The file is small.
    const PreferenceFileContents contents = readPreferenceFile(file_);
    if (!contents.opened || contents.bytes == shared_->seen) return;
    shared_->seen = contents.bytes;
    if (!contents.values) shared_->setAside(contents);
    for (const auto& [key, value] : contents.readable)
        if (!shared_->unpersisted.contains(key)) values_.insert_or_assign(key, value);
}

void PreferenceStore::queue(std::optional<std::pair<std::string, PreferenceValue>> change) {
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->pending) shared_->pending.emplace();
        shared_->pending->generation = generation_;
        if (change) shared_->pending->changes.insert_or_assign(change->first, change->second);
        shared_->pending->known = values_;
    }
    shared_->wake.notify_one();
}

bool PreferenceStore::damagedAtLoad() {
    loadOnce();
    return damagedAtLoad_;
}

std::optional<PreferenceValue> PreferenceStore::get(const std::string& key) {
    loadOnce();
    refresh();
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
    values_.insert_or_assign(key, value);
    const uint64_t generation = ++generation_;
    shared_->unpersisted.insert_or_assign(key, generation);
    queue(std::make_pair(std::move(key), std::move(value)));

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
