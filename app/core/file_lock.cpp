#include "app/core/file_lock.h"

#include <QFile>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qelmor::app {

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

bool FileLock::tryLock(std::chrono::milliseconds wait) {
    if (isLocked()) return true;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const Attempt attempt = tryOnce();
        heldElsewhere_ = attempt == Attempt::held;
        if (attempt == Attempt::locked) return true;
        // A file that cannot be opened does not open by waiting.
        if (attempt == Attempt::unavailable || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

#ifdef _WIN32

FileLock::Attempt FileLock::tryOnce() {
    const std::wstring name = path_.toStdWString();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem_ = QStringLiteral("cannot open %1 (Win32 error %2)").arg(path_).arg(GetLastError());
        return Attempt::unavailable;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION) {
            problem_ = QStringLiteral("%1 is held by another writer").arg(path_);
            return Attempt::held;
        }
        problem_ = QStringLiteral("cannot lock %1 (Win32 error %2)").arg(path_).arg(error);
        return Attempt::unavailable;
    }
    handle_ = file;
    return Attempt::locked;
}

void FileLock::unlock() {
    if (!isLocked()) return;
    OVERLAPPED whole{};
    UnlockFileEx(handle_, 0, 1, 0, &whole);
    CloseHandle(handle_);
    handle_ = kNoHandle;
}

#else

FileLock::Attempt FileLock::tryOnce() {
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ =
            QStringLiteral("cannot open %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return Attempt::unavailable;
    }
    // flock, not fcntl: fcntl locks belong to the process, so two stores of
    // one process would not exclude each other, and closing any handle of the
    // file would drop the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        problem_ = error == EWOULDBLOCK ? QStringLiteral("%1 is held by another writer").arg(path_)
                                        : QStringLiteral("cannot lock %1: %2")
                                              .arg(path_, QString::fromLocal8Bit(std::strerror(error)));
        ::close(fd);
        return error == EWOULDBLOCK ? Attempt::held : Attempt::unavailable;
    }
    handle_ = fd;
    return Attempt::locked;
}

void FileLock::unlock() {
    if (!isLocked()) return;
    ::close(handle_); // releases the flock
    handle_ = kNoHandle;
}

#endif

} // namespace qelmor::app
