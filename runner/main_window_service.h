#pragma once

#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "runner/logic/plugin_registration.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>

#include <optional>

namespace qelmor::testing {
struct MainWindowServiceTestApi;
}

namespace qelmor::runner {

// The window-manager service: the app's operations on the main window and
// the window's events, on channel "shell/window_manager". Lives on the UI thread.
class MainWindowService final : public QObject {
    Q_OBJECT
public:
    explicit MainWindowService(engine::TaskRunner& uiRunner, QObject* parent = nullptr);
    ~MainWindowService() override;

    // Serves the channel with the registrar's messenger.
    PluginRegistration registration();

    // The window the service acts on; calls before it is attached fail with "no_window".
    void attachWindow(QQuickWindow* window);
    // Stops events (the host is going away).
    void detach();

    // Keeps the window off screen until releaseShow(): the host holds its
    // first native show until the window's content is built, so that the
    // first frame drawn is the content's. Meanwhile the window counts as
    // shown (the host shows it on release), and the app's show, hide and
    // focus are remembered and answered as if done.
    void holdShow();
    // Does what the held requests ask for: shows the window unless it was
    // hidden meanwhile, then raises and focuses it if a show or focus was
    // asked for. Nothing when no show is held.
    void releaseShow();
    bool holdsShow() const { return held_.has_value(); }

    // The first geometry (client area, logical pixels): `size` shrunk to fit
    // `available` with the window frame, never below `minimum` unless the
    // area is smaller still, centred in `available`.
    static QRect initialGeometry(const QRect& available, const QMargins& frame, QSize size, QSize minimum);

    // The visible area (without taskbar) of the display under the pointer,
    // the primary display's when no display holds it.
    static QRect availableAreaUnderPointer();

    // The frame the platform puts round `window`, in logical pixels. Qt
    // knows it only once the window is mapped (X11: the window manager's
    // _NET_FRAME_EXTENTS) and says 0 before. On Windows it follows from the
    // window's styles at its monitor's DPI, known before the first show.
    static QMargins expectedFrameMargins(QWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct testing::MainWindowServiceTestApi;
    void handle(const engine::MethodCall& call, engine::MethodResult& result);
    void applyReadyToShowOptions(const engine::EncodableValue& arguments);
    void setFlag(Qt::WindowType flag, bool on);
    void sendEvent(const char* name);
    void onWindowStateChanged(Qt::WindowState state);
    void raiseAndActivate();
    // Once the window manager has framed the window (its first expose or
    // move with a frame): a first placement made without the frame is made
    // again with it, so the title bar and its buttons lie on the screen.
    void placeAgainOnceFramed();

    engine::TaskRunner& uiRunner_;
    QPointer<QQuickWindow> window_;
    std::optional<engine::MethodChannel> events_;
    bool preventClose_ = false;
    // The application was asked to quit: its windows close without asking.
    bool quitting_ = false;
    Qt::WindowStates lastStates_ = Qt::WindowNoState;
    std::function<void()> quit_;
    // What the app asked of the window while its show is held.
    struct HeldShow {
        bool visible = true;
        bool raise = false;
        bool activate = false;
    };
    std::optional<HeldShow> held_;
    // The first placement, until the frame it was made with is known to be the real one.
    struct Placement {
        QRect available;
        QSize size;
        QSize minimum;
        bool center = true;
    };
    std::optional<Placement> placement_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace qelmor::runner
