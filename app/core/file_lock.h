#pragma once

#include <QString>

#include <chrono>

namespace qelmor::app {

// An exclusive advisory lock between processes (and between instances in one
// process), held through an open handle: flock on POSIX, LockFileEx on
// Windows. The system releases it when the handle closes, however its owner
// ends, so a lock left by a killed process never stands in the way, and the
// file's contents (none) mean nothing: an empty or leftover lock file is
// simply taken. The file is kept, never deleted: deleting it would let two
// owners lock two different files under one name.
class FileLock {
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries at once and, while another owner holds it, again every few
    // milliseconds until `wait` has passed (blocking the calling thread:
    // worker threads only; a zero wait on the UI thread). False when held, or
    // at once when the file cannot be opened (its folder missing included:
    // nothing is created for it).
    bool tryLock(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void unlock();
    bool isLocked() const { return handle_ != kNoHandle; }
    // Why the last tryLock failed.
    const QString& problem() const { return problem_; }
    // The last tryLock failed because another owner holds the lock (not
    // because the file could not be opened).
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    enum class Attempt { locked, held, unavailable };
    Attempt tryOnce();

#ifdef _WIN32
    using Handle = void*;
    static inline Handle const kNoHandle = reinterpret_cast<void*>(-1); // INVALID_HANDLE_VALUE
#else
    using Handle = int;
    static constexpr Handle kNoHandle = -1;
#endif
    QString path_;
    Handle handle_ = kNoHandle;
    QString problem_;
    bool heldElsewhere_ = false;
};

} // namespace qelmor::app
