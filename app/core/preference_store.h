#pragma once

#include "engine/task_runner.h"

#include <QString>
#include <QThread>

#include <qcorotask.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace qelmor::app {

// A stored preference: boolean, 64-bit integer or string, never converted
// into one another.
using PreferenceValue = std::variant<bool, int64_t, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue>;

// Reading a key as another kind than the one stored.
class PreferenceKindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Setting a key, or a string value, that is not valid UTF-8: the file holds
// text, so it could not be read back as it was given. Nothing is stored.
class PreferenceTextError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What a store file's bytes hold: every entry that reads, and whether the
// whole file did (else `problem` says the first thing that did not).
struct PreferenceDecoding {
    PreferenceMap values;
    bool whole = true;
    QString problem;
};

// The store file's contents, or why they cannot be used.
struct PreferenceFileContents {
    bool exists = false;
    bool opened = false;                 // exists and could be read
    std::optional<PreferenceMap> values; // the file read whole; nullopt: unreadable or damaged
    PreferenceMap readable;              // every entry that reads, whole file or not
    QByteArray bytes;
    QString problem;
};

// The file format: a JSON object {"format": 1, "values": {key: entry}} where
// each entry names its kind: {"bool": true}, {"int": "-42"} (decimal text,
// as JSON numbers lose 64-bit precision) or {"string": "..."}.
// decodePreferenceEntries keeps every entry that reads: an entry of no known
// kind or out of range is left out, and of a file cut short (or otherwise
// not JSON) the entries complete before the damage are kept. A file of
// another format yields none. decodePreferenceFile accepts only a whole file.
QByteArray encodePreferenceFile(const PreferenceMap& values);
PreferenceDecoding decodePreferenceEntries(const QByteArray& bytes);
std::optional<PreferenceMap> decodePreferenceFile(const QByteArray& bytes, QString* problem = nullptr);

PreferenceFileContents readPreferenceFile(const QString& path);
// Replaces the file atomically: a temporary file in the same folder, synced
// to disk, then renamed over the old one, so readers (and a later start after
// a crash or power loss) see either the old or the new contents, whole.
bool writePreferenceFile(const QString& path, const PreferenceMap& values, QString* problem = nullptr);

// The per-user preference store: loaded from its file on first use and kept
// in memory. A write changes memory at once and is persisted by a worker
// thread; its awaitable resumes on the `completions` runner (the UI thread)
// with whether the file now holds it.
//
// Several processes (and stores) may share the file. A write takes
// "<name>.lock" (FileLock), reads the file as it is then, puts in the keys
// this store changed and writes the result, so no writer loses another's
// changes; a read first re-reads the file when it has changed since, so a
// change made elsewhere is seen, except for keys changed here and not yet
// written.
//
// A damaged file (an entry of no known kind, a number out of range, a file
// cut short) keeps every entry that reads; a copy of it is set aside
// ("<name>.corrupt-<time>", kept for inspection), logged, and the file is
// rewritten with what read. Temporaries of interrupted writes
// ("<name>.XXXXXX") are removed at load, unless another process is writing
// the store just then.
class PreferenceStore {
public:
    PreferenceStore(QString file, engine::TaskRunner& completions);
    // Finishes the queued writes, then ends the worker. Writes still awaited
    // then are not resumed: drain `completions` first.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Calls from the UI thread only.
    std::optional<PreferenceValue> get(const std::string& key);
    // Whether the file was there at load and damaged or unreadable: entries
    // may have been lost, so an absent key does not mean a store never written.
    bool damagedAtLoad();
    // Resumes on the completions runner: true once the file holds the value.
    // Throws PreferenceTextError for a key or string value that is not valid UTF-8.
    QCoro::Task<bool> set(std::string key, PreferenceValue value);

    // Blocks until the worker has written everything set so far and posted
    // the completions (tests, exit).
    void waitIdle();

    const QString& file() const { return file_; }

    // The process-wide store that Sp uses: the one installed, else one in
    // QStandardPaths::AppDataLocation created on first use. Tests install
    // their own (nullptr returns to the default).
    // Writes what is queued and ends the writer thread; later changes stay in
    // memory only. The program calls it before Qt goes, so the thread never
    // outlives Qt's per-thread data (at static destruction it hung on Windows).
    void stopWriter();
    static PreferenceStore& instance();
    static void setInstance(PreferenceStore* store);
    static QString defaultFile();

private:
    struct Shared;
    void loadOnce();
    // Takes what another writer put in the file since it was last read.
    void refresh();
    // Hands the worker the change (none: rewrite the file as known).
    void queue(std::optional<std::pair<std::string, PreferenceValue>> change);

    QString file_;
    std::shared_ptr<Shared> shared_;
    bool loaded_ = false;
    bool damagedAtLoad_ = false;
    PreferenceMap values_;
    uint64_t generation_ = 0;
    // A QThread: the worker uses Qt's files (see LogFileWriter).
    std::unique_ptr<QThread> worker_;
};

} // namespace qelmor::app
