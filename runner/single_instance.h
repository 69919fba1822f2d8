#pragma once

#include "app/core/file_lock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qelmor::runner {

// One running QELMOR per user and preference folder: two would mean two tray
// icons and two writers of one preference file, each losing the other's
// changes when it saves. The first start holds a lock file in the folder
// for its whole run and listens on a local socket (a named pipe on Windows)
// named after the folder; a later start finds the lock held, hands its
// arguments to the first over the socket and ends.
//
// The lock, not the socket, decides who is first: the system releases it
// however its owner ends, so a crashed first start never stands in the way,
// and a socket it left behind is removed before listening again.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This start is the one: it listens for later starts.
        first,
        // A running start took the arguments and answered.
        handedOver,
        // The lock is held but its owner did not answer in time (hung, or
        // stopped by a debugger): this start must not run beside it.
        unanswered,
    };

    // `folder`: the preference folder (created when missing).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, or hands `arguments` to the running start
    // and waits at most `answerWait` for its answer (blocking: called before
    // the event loop runs).
    Claim claim(const std::vector<std::string>& arguments,
                std::chrono::milliseconds answerWait = std::chrono::milliseconds(5000));

    // The local server name for `folder`: per user (the folder lies in the
    // user's profile, and the user's name is part of it) and per folder.
    static QString serverName(const QString& folder);
    QString lockPath() const;
    // Why listening failed, when it did (the start still runs: the lock
    // keeps a second writer out, later starts then report `unanswered`).
    const QString& problem() const { return problem_; }

    // The longest message taken from a later start: its arguments as a
    // JSON array on one line.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    // The answer that tells a later start its arguments were taken.
    static constexpr char kAnswer[] = "shown\n";

signals:
    // A later start of the same user handed over its arguments.
    void startedAgain(const QStringList& arguments);

private:
    void listen();
    void accept();

    QString folder_;
    app::FileLock lock_;
    std::unique_ptr<QLocalServer> server_;
    QString problem_;
};

// Whether the process at the other end of a connected local socket (the
// server's end when `peerIsServer`) runs as this process's user: SO_PEERCRED
// on Linux, the pipe peer's token user on Windows.
bool peerIsSameUser(qintptr socketDescriptor, bool peerIsServer);

} // namespace qelmor::runner
