#include "runner/session_end.h"

#include "app/core/log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>

#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qelmor::runner {

namespace {

SessionEndWatcher* g_watcher = nullptr;
#ifdef Q_OS_WIN
// Set once the watcher is gone, which is after the program's clean-up.
HANDLE g_cleanedUp = nullptr;
#endif

#ifndef Q_OS_WIN
// The self-pipe: the handler only writes the signal's number, which the UI
// thread reads through a socket notifier (nothing else is safe in a handler).
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_signalled{false};
constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void onTerminationSignal(int number) {
    // A second one while the first is still being handled: the user (or the
    // service manager) insists, and the process ends at once.
    if (g_signalled.exchange(true)) _exit(128 + number);
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

const char* signalName(int number) {
    return number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "a signal";
}
#endif

} // namespace

#ifdef Q_OS_WIN
// WM_QUERYENDSESSION / WM_ENDSESSION reach every top-level window of the
// program (Qt's hidden ones too); the first WM_ENDSESSION that says the
// session really ends does the work.
struct SessionEndWatcher::Native final : QAbstractNativeEventFilter {
    explicit Native(SessionEndWatcher& owner) : owner_(owner) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            // Never holds the session: the answer is yes, at once (Qt's own
            // handling, which asks nothing of the user here).
            if (!queried_) {
                queried_ = true;
                app::Log::info("🔄 Windows 会话即将结束 (WM_QUERYENDSESSION)");
            }
            return false;
        }
        if (msg->message != WM_ENDSESSION) return false;
        if (msg->wParam != FALSE) owner_.endSessionNow("WM_ENDSESSION");
        queried_ = false;
        *result = 0;
        return true;
    }

    SessionEndWatcher& owner_;
    bool queried_ = false;
};

namespace {

BOOL WINAPI onConsoleControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    SessionEndWatcher* watcher = g_watcher;
    if (watcher == nullptr) return FALSE;
    // The handler runs on a thread of its own; the exit sequence runs on the
    // UI thread. For a close, a logoff and a shutdown the process ends when
    // the handler returns: it waits (bounded) for the sequence.
    QMetaObject::invokeMethod(
        watcher,
        [watcher, type] {
            watcher->onSessionEnding(type == CTRL_C_EVENT        ? "CTRL_C_EVENT"
                                     : type == CTRL_BREAK_EVENT  ? "CTRL_BREAK_EVENT"
                                     : type == CTRL_CLOSE_EVENT  ? "CTRL_CLOSE_EVENT"
                                     : type == CTRL_LOGOFF_EVENT ? "CTRL_LOGOFF_EVENT"
                                                                 : "CTRL_SHUTDOWN_EVENT");
        },
        Qt::QueuedConnection);
    if (g_cleanedUp != nullptr)
        WaitForSingleObject(g_cleanedUp, static_cast<DWORD>(SessionEndWatcher::kWindowsEndLimit.count()));
    return TRUE;
}

} // namespace
#else
struct SessionEndWatcher::Native {};
#endif

SessionEndWatcher::SessionEndWatcher(Actions actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)) {
    g_watcher = this;
#ifdef Q_OS_WIN
    native_ = std::make_unique<Native>(*this);
    g_cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    QCoreApplication::instance()->installNativeEventFilter(native_.get());
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
#else
    installSignalHandlers();
#endif
}

SessionEndWatcher::~SessionEndWatcher() {
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(native_.get());
    if (g_cleanedUp != nullptr) SetEvent(g_cleanedUp);
#else
    restoreSignalHandlers();
#endif
    g_watcher = nullptr;
}

void SessionEndWatcher::onSessionEnding(const char* reason) {
    if (ending_) return;
    ending_ = true;
    std::printf("QELMOR: session ending (%s): running the exit sequence\n", reason);
    std::fflush(stdout);
    app::Log::info(std::string("🔄 会话结束 (") + reason + "), 执行退出流程");
    if (actions_.runExitSequence) actions_.runExitSequence();
}

void SessionEndWatcher::endSessionNow(const char* reason) {
    // Whatever is queued is written first: should anything below take too
    // long, Windows ends the process with the data already on disk.
    if (actions_.flush) actions_.flush();
    if (ending_) return; // the first top-level window's message did the work
    onSessionEnding(reason);
    // The exit sequence ends the event loop (QCoreApplication::exit ends
    // every running loop, this one too); bounded all the same.
    QEventLoop loop;
    QTimer::singleShot(kWindowsEndLimit, &loop, &QEventLoop::quit);
    loop.exec();
    if (actions_.flush) actions_.flush();
    std::printf("QELMOR: session ended: exit sequence run, preferences written\n");
    std::fflush(stdout);
}

#ifndef Q_OS_WIN
void SessionEndWatcher::installSignalHandlers() {
    if (pipe(g_signalPipe) != 0) {
        app::Log::warning("⚠️ no pipe for SIGTERM/SIGINT: a session end ends the program at once");
        return;
    }
    for (int end : g_signalPipe) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, O_NONBLOCK);
    }
    g_signalled = false;
    signalNotifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(signalNotifier_.get(), &QSocketNotifier::activated, this, &SessionEndWatcher::readSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

void SessionEndWatcher::restoreSignalHandlers() {
    if (g_signalPipe[0] < 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    signalNotifier_.reset();
    for (int& end : g_signalPipe) {
        close(end);
        end = -1;
    }
}

void SessionEndWatcher::readSignal() {
    unsigned char number = 0;
    while (read(g_signalPipe[0], &number, 1) == 1)
        onSessionEnding(signalName(number));
}
#else
void SessionEndWatcher::installSignalHandlers() {}
void SessionEndWatcher::restoreSignalHandlers() {}
void SessionEndWatcher::readSignal() {}
#endif

} // namespace qelmor::runner
