#include "runner/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include "runner/logic/win32_process.h"
#endif
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qelmor::runner {

namespace {

// A later start that connects and then says nothing is dropped after this.
constexpr int kReadLimitMs = 5000;
// Between connection attempts while the first start is not listening yet
// (it listens right after taking the lock).
constexpr std::chrono::milliseconds kRetryGap{50};

QString userTag() {
#ifdef Q_OS_UNIX
    return QString::number(geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// The arguments as one line: a JSON array of strings; nothing when the line
// is anything else.
std::optional<QStringList> argumentsFrom(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

} // namespace

bool peerIsSameUser(qintptr socketDescriptor, bool peerIsServer) {
#if defined(Q_OS_WIN)
    return win32::pipePeerIsSameUser(reinterpret_cast<void*>(socketDescriptor), peerIsServer);
#elif defined(Q_OS_LINUX)
    (void)peerIsServer;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    (void)socketDescriptor;
    (void)peerIsServer;
    return true;
#endif
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)),
      lock_(QDir(folder_).filePath(QStringLiteral("instance.lock"))) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::lockPath() const {
    return QDir(folder_).filePath(QStringLiteral("instance.lock"));
}

QString SingleInstance::serverName(const QString& folder) {
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
#ifdef Q_OS_WIN
    // One folder however its path is cased: Windows paths are case-insensitive.
    path = path.toLower();
#endif
    const QByteArray key = (userTag() + u'\n' + path).toUtf8();
    const QString name =
        QStringLiteral("qelmor-") +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_UNIX
    // The user's runtime folder is private to them (0700); without one Qt
    // puts the socket in the temporary folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
#endif
    return name;
}

SingleInstance::Claim SingleInstance::claim(const std::vector<std::string>& arguments,
                                            std::chrono::milliseconds answerWait) {
    QDir().mkpath(folder_);
    if (lock_.tryLock()) {
        listen();
        return Claim::first;
    }
    // A folder where no lock can be made keeps no one out: this start runs
    // (its preference writes meet the same folder and report there).
    if (!lock_.heldElsewhere()) {
        problem_ = lock_.problem();
        return Claim::first;
    }

    const QDeadlineTimer deadline(answerWait);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName(folder_));
        if (socket.waitForConnected(remainingMs(deadline))) break;
        socket.abort();
        if (deadline.hasExpired()) return Claim::unanswered;
        // The gap before the next attempt is spent waiting for the lock: the
        // owner may end meanwhile, and then this start is the first.
        if (lock_.tryLock(kRetryGap)) {
            listen();
            return Claim::first;
        }
    }
    if (!peerIsSameUser(socket.socketDescriptor(), true)) {
        problem_ = QStringLiteral("the running instance belongs to another user");
        return Claim::unanswered;
    }
    QJsonArray list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    socket.write(QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n');
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 64) {
        if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(remainingMs(deadline))) break;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMs(deadline))) break;
        answer += socket.readAll();
    }
    socket.abort();
    return answer == kAnswer ? Claim::handedOver : Claim::unanswered;
}

void SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    // Only this user may connect (the socket's mode on Unix, the pipe's
    // access list on Windows).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(folder_);
    // What a crashed first start left behind; the lock says no one listens.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        problem_ = QStringLiteral("cannot listen on %1: %2").arg(name, server_->errorString());
        server_.reset();
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor(), false)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kReadLimitMs, socket, [socket] { socket->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxMessageBytes) socket->abort();
                return;
            }
            const std::optional<QStringList> arguments = argumentsFrom(buffer->left(end));
            if (!arguments || end > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            buffer->clear();
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
            emit startedAgain(*arguments);
        });
    }
}

} // namespace qelmor::runner
