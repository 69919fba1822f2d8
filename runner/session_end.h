#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

namespace qelmor::runner {

// The desktop session ending under the program: SIGTERM and SIGINT on
// Linux (a logout, a service manager's stop, Ctrl+C), WM_ENDSESSION and the
// console's control events on Windows. Each runs the app's exit sequence
// once, as the tray's Exit does, so the preferences and the log are written
// before the process goes. One per process, on the UI thread.
class SessionEndWatcher final : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Starts the app's exit sequence, which ends the event loop.
        std::function<void()> runExitSequence;
        // Writes out what the preference store and the log still hold (blocking).
        std::function<void()> flush;
    };

    // Windows ends a session's programs that have not answered WM_ENDSESSION
    // within about 5 s (the "app is preventing shutdown" screen comes then),
    // and a console program 5 s after CTRL_CLOSE_EVENT; the exit sequence
    // (at most about 0.8 s) is given less than that.
    static constexpr std::chrono::milliseconds kWindowsEndLimit{4000};

    explicit SessionEndWatcher(Actions actions, QObject* parent = nullptr);
    ~SessionEndWatcher() override;

    bool ending() const { return ending_; }

    // What a session end does, whatever announced it (public for tests).
    void onSessionEnding(const char* reason);

private:
    void installSignalHandlers();
    void restoreSignalHandlers();
    void readSignal();
    // Windows: the session end runs to its end before WM_ENDSESSION is
    // answered, since Windows may end the process as soon as it is.
    void endSessionNow(const char* reason);

    Actions actions_;
    bool ending_ = false;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    struct Native;
    std::unique_ptr<Native> native_;
};

} // namespace qelmor::runner
