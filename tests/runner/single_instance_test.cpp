/*
 * Checks how starts that share a folder settle who is first, using real local sockets and lock
 * files. The first start lives on the test's own thread and answers only while that thread's event
 * loop runs. Competing starts therefore claim in a second thread through laterStart, while
 * spinUntil keeps the loop turning. The fixture gives each test a fresh temporary folder and
 * points XDG_RUNTIME_DIR into it before the test body asks for a server name.
 */
#include "runner/single_instance.h"

#include "app/core/file_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace qelmor::runner;
using namespace std::chrono_literals;

namespace {

// QCoreApplication keeps references to argc and argv, so both are static like the application
// itself. It is created on the first call and shared by later tests, as a process may hold only
// one.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "runner_single_instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop (where the first start answers) until `done`, at most 10 s.
template <typename Done> bool spinUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asks once more, so a condition met in the last round counts even if the time ran out. `done`
    // runs repeatedly and must tolerate that.
    return done();
}

// A later start in a thread of its own: its claim blocks while the first,
// on this thread's event loop, answers.
SingleInstance::Claim laterStart(const QString& folder, std::vector<std::string> arguments,
                                 std::chrono::milliseconds wait = 5000ms) {
    // Capturing by reference is sound because get() below waits for the thread to finish. `later`
    // is built and destroyed inside the task, so it belongs to that thread and is gone once the
    // result is ready.
    std::future<SingleInstance::Claim> claim = std::async(std::launch::async, [&] {
        SingleInstance later(folder);
        return later.claim(arguments, wait);
    });
    // The zero wait only polls. Calling get() straight away would block the thread on which the
    // first start has to answer.
    spinUntil([&] { return claim.wait_for(0ms) == std::future_status::ready; });
    return claim.get();
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        ASSERT_TRUE(scratch.isValid());
        // Only the path is made here, not the folder; tests that put a lock or socket in place
        // first create it themselves.
        folder = scratch.filePath(QStringLiteral("QELMOR"));
        // Sockets in a runtime folder of the test's own, as a session has one.
        const QString runtime = scratch.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QTemporaryDir scratch;
    QString folder;
};

TEST_F(SingleInstanceTest, LaterStartsHandTheirArgumentsToTheFirstAndEnd) {
    SingleInstance first(folder);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    EXPECT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    // Attached before any later start, so neither signal can be missed.
    QSignalSpy again(&first, &SingleInstance::startedAgain);

    EXPECT_EQ(laterStart(folder, {"--autostart", "C:\\Program Files\\x y", "名字"}),
              SingleInstance::Claim::handedOver);
    EXPECT_EQ(laterStart(folder, {}), SingleInstance::Claim::handedOver);
    ASSERT_TRUE(spinUntil([&] { return again.size() == 2; }));
    EXPECT_EQ(again.at(0).at(0).toStringList(),
              (QStringList{"--autostart", "C:\\Program Files\\x y", QString::fromUtf8("名字")}));
    // A start without arguments still raises the signal, with an empty list.
    EXPECT_EQ(again.at(1).at(0).toStringList(), QStringList{});
}

TEST_F(SingleInstanceTest, TheFolderDecidesWhoIsFirst) {
    SingleInstance first(folder);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    const QString other = scratch.filePath(QStringLiteral("elsewhere"));
    EXPECT_NE(SingleInstance::serverName(folder), SingleInstance::serverName(other));
    SingleInstance beside(other);
    EXPECT_EQ(beside.claim({}), SingleInstance::Claim::first);
}

TEST_F(SingleInstanceTest, AStartAfterTheFirstEndedIsTheFirstAgain) {
    {
        // The inner scope destroys the first start, which must give up its claim before `next`
        // tries.
        SingleInstance first(folder);
        ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    }
    SingleInstance next(folder);
    EXPECT_EQ(next.claim({}, 300ms), SingleInstance::Claim::first);
    EXPECT_EQ(laterStart(folder, {}), SingleInstance::Claim::handedOver);
}

#ifdef Q_OS_UNIX
// A first start that crashed: the system released its lock, its socket file stays.
TEST_F(SingleInstanceTest, ASocketLeftByACrashedFirstStartIsReplaced) {
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(SingleInstance::serverName(folder));
    ASSERT_TRUE(path.startsWith('/')) << "expected a runtime folder in the test environment";
    const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so the zeroed address keeps a terminating zero after the copied path.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // bind() creates the socket file and close() does not remove it, which leaves the same trace
    // as a crash.
    ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    SingleInstance first(folder);
    ASSERT_EQ(first.claim({}, 300ms), SingleInstance::Claim::first);
    EXPECT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    EXPECT_EQ(laterStart(folder, {}), SingleInstance::Claim::handedOver);
}
#endif

TEST_F(SingleInstanceTest, AHeldLockWhoseOwnerNeverAnswersEndsTheWaitInTime) {
    QDir().mkpath(folder);
    qelmor::app::FileLock held(QDir(folder).filePath(QStringLiteral("instance.lock")));
    ASSERT_TRUE(held.tryLock());
    // No one listening at all.
    EXPECT_EQ(laterStart(folder, {}, 300ms), SingleInstance::Claim::unanswered);

    // Someone listening who takes the connection and says nothing.
    QLocalServer mute;
    // Clears any leftover under this name, which could make listen() fail.
    QLocalServer::removeServer(SingleInstance::serverName(folder));
    ASSERT_TRUE(mute.listen(SingleInstance::serverName(folder)));
    EXPECT_EQ(laterStart(folder, {}, 300ms), SingleInstance::Claim::unanswered);
}

TEST_F(SingleInstanceTest, AFolderWithoutALockStillStarts) {
    QFile blocker(scratch.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent "file" is a regular file, so this folder cannot be created. The claim still
    // succeeds, and problem() reports the trouble.
    SingleInstance first(scratch.filePath(QStringLiteral("file/QELMOR")));
    EXPECT_EQ(first.claim({}, 300ms), SingleInstance::Claim::first);
    EXPECT_FALSE(first.problem().isEmpty());
}

// What a stranger may send: dropped, the first start unharmed and still answering.
TEST_F(SingleInstanceTest, MalformedMessagesAreDropped) {
    SingleInstance first(folder);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    QSignalSpy again(&first, &SingleInstance::startedAgain);
    // The last two cases pass the limit differently: one by 4096 bytes with no line end, the other
    // by 5 bytes, counting brackets, quotes and line end.
    const struct {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"not JSON", "hello\n"},
        {"an object", "{\"arguments\":[]}\n"},
        {"a number among the arguments", "[\"--autostart\", 3]\n"},
        {"endless, without a line end", QByteArray(SingleInstance::kMaxMessageBytes + 4096, 'x')},
        {"a line longer than the limit", "[\"" + QByteArray(SingleInstance::kMaxMessageBytes, 'x') + "\"]\n"},
    };
    for (const auto& [what, message] : cases) {
        SCOPED_TRACE(what);
        QLocalSocket stranger;
        stranger.connectToServer(SingleInstance::serverName(folder));
        ASSERT_TRUE(stranger.waitForConnected(2000));
        stranger.write(message);
        // The test never disconnects, so this state shows that the first start closed the
        // connection. Spinning the loop also lets the buffered message go out.
        EXPECT_TRUE(spinUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_FALSE(stranger.readAll().contains(SingleInstance::kAnswer));
    }
    EXPECT_EQ(again.size(), 0);
    EXPECT_EQ(laterStart(folder, {"--after"}), SingleInstance::Claim::handedOver);
}

} // namespace
