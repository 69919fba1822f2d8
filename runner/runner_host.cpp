#include "runner/runner_host.h"

#include "app/core/log.h"
#include "runner/logic/display_mode.h"
#include "runner/logic/title_bar_theme.h"
#include "runner/startup_phases.h"

#include <QGuiApplication>
#include <QQmlFileSelector>
#include <QQuickItem>
#include <QScreen>

#ifdef QELMOR_TRAY_OVER_DBUS
#include <QDBusConnection>
#endif

#ifdef Q_OS_WIN
#include "runner/logic/win32_process.h"

#include <QAbstractNativeEventFilter>

#include <windows.h>
#endif

namespace qelmor::runner {

namespace {

#ifdef Q_OS_WIN
// The main window's messages the runner acts on besides what Qt does. Qt
// itself resizes to the rectangle of WM_DPICHANGED (per-monitor v2) and
// reloads the system fonts on WM_FONTCHANGE (QGuiApplication::fontDatabaseChanged).
class WindowMessageHooks final : public QAbstractNativeEventFilter {
public:
    WindowMessageHooks(HWND window, std::function<void(const MSG&)> onMessage)
        : window_(window), onMessage_(std::move(onMessage)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != window_) return false;
        switch (msg->message) {
        case WM_DISPLAYCHANGE:
        case WM_DWMCOLORIZATIONCOLORCHANGED:
        case WM_POWERBROADCAST:
            onMessage_(*msg);
            break;
        default:
            break;
        }
        return false; // Qt handles every message as well
    }

private:
    HWND window_;
    std::function<void(const MSG&)> onMessage_;
};

// The event one WM_POWERBROADCAST carries; lParam points at a
// POWERBROADCAST_SETTING for PBT_POWERSETTINGCHANGE.
std::optional<platform::windows::PowerEvent> powerEventOf(const MSG& msg) {
    namespace win = platform::windows;
    std::span<const std::byte> setting;
    if (msg.wParam == PBT_POWERSETTINGCHANGE && msg.lParam != 0) {
        const auto* packet = reinterpret_cast<const POWERBROADCAST_SETTING*>(msg.lParam);
        setting = {reinterpret_cast<const std::byte*>(packet),
                   win::kPowerBroadcastSettingHeaderSize + packet->DataLength};
    }
    return win::DecodePowerBroadcast(static_cast<uint32_t>(msg.wParam), setting);
}
#endif

} // namespace

RunnerHost::RunnerHost(RunnerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      windows_(options_.windows != nullptr ? *options_.windows : platform::windows::DefaultWindowsApi()),
      qmlEngine_(std::make_unique<QQmlApplicationEngine>()) {}

RunnerHost::~RunnerHost() {
    displayChangeSource_.reset();
    powerSource_.reset();
    // No window events once the host starts going.
    if (windowService_) windowService_->detach();
    // The channel goes first (no calls or events after it), then the
    // plug-ins; both on the thread that runs their handlers, after the work
    // already queued there.
    platformRunner_.post([this] {
        power_.reset();
        displayMode_.reset();
        plugins_.reset();
    });
    platformRunner_.stop();
    power_.reset();
    displayMode_.reset();
    plugins_.reset();
    hotkeyService_.reset();
    trayService_.reset();
    windowService_.reset();
    qmlEngine_.reset();
}

bool RunnerHost::start() {
    plugins_ = std::make_unique<PluginHost>(hub_.nativeMessenger());
    windowService_ = std::make_unique<MainWindowService>(uiRunner_);
    trayService_ = std::make_unique<TrayIconService>(uiRunner_);
    PluginBindings bindings = options_.appServices;
    bindings.merge(nativePluginBindings());
    PluginBindings shellServices{
        {PluginRole::windowManager, windowService_->registration()},
        {PluginRole::trayIcon, trayService_->registration()},
    };
    bindings.merge(shellServices);
    // Registered before the app starts, so its first calls find their handlers.
    std::string unbound;
    for (PluginRole role : registerPlugins(*plugins_, bindings))
        unbound += (unbound.empty() ? "" : ", ") + std::string(registrarName(role));
    if (!unbound.empty()) app::Log::debug("plug-ins not part of this build: " + unbound);
    markStartupPhase("plugins");

    displayMode_ = std::make_unique<DisplayModeChannel>(
        hub_.nativeMessenger(), options_.displayMode.value_or(displayModeRoutines(windows_)));
    power_ = std::make_unique<PowerChannel>(hub_.nativeMessenger());

    qmlEngine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before the window exists, which would otherwise install Qt's own.
    qmlEngine_->setIncubationController(&incubation_);
    qmlEngine_->load(options_.mainQml);
    // The engine's file selector (made by the first load) looks every URL the
    // QML resolves up in "+selector" folders the app does not have; without it
    // the root view's images and types resolve straight away.
    qDeleteAll(qmlEngine_->findChildren<QQmlFileSelector*>(Qt::FindDirectChildrenOnly));
    const QList<QObject*> roots = qmlEngine_->rootObjects();
    if (roots.isEmpty()) return false;
    window_ = qobject_cast<QQuickWindow*>(roots.constFirst());
    if (window_ == nullptr) return false;
    windowService_->attachWindow(window_);

    window_->setVisible(false);
    window_->setTitle(QStringLiteral("QELMOR"));
    placeWindow();
    // The platform reports the new size with an event the event loop delivers
    // later; the content takes it now, so the root view is built at the
    // window's size instead of being laid out again at the first frame.
    window_->contentItem()->setSize(window_->size());
#ifdef Q_OS_WIN
    win32::useProgramIcon(reinterpret_cast<void*>(window_->winId()));
#endif
    applyTitleBarTheme();
    installDisplayChangeSource();
    installPowerSource();
    hotkeyService_ = std::make_unique<HotkeyService>(uiRunner_, windows_);
    hotkeyService_->start(hub_.nativeMessenger(), *window_);

    concealUntilFirstFrame();
    // Shown when its content is there: a window shown now would draw an
    // empty frame first (and bring up its graphics for it) while the app
    // starts up.
    windowService_->holdShow();
    if (options_.revealAtFirstFrame) revealAtNextFrame();
    markStartupPhase("qml");
    return true;
}

void RunnerHost::revealAtNextFrame() {
    if (window_ == nullptr || firstFrameShown_ || revealPending_) return;
    revealPending_ = true;
    connect(window_, &QQuickWindow::frameSwapped, this, &RunnerHost::reveal, Qt::SingleShotConnection);
    // The show the app asked for (or the host's own) happens now, concealed.
    windowService_->releaseShow();
    if (!window_->isVisible()) {
        emit startedHidden();
        return;
    }
    // A frame even before anything asks for one.
    window_->requestUpdate();
}

void RunnerHost::notifyDisplayChanged() {
    platformRunner_.post([this] {
        if (displayMode_) displayMode_->onDisplayChanged();
    });
}

void RunnerHost::notifyPowerEvent(platform::windows::PowerEvent event) {
    platformRunner_.post([this, event] {
        if (power_) power_->onPowerEvent(event);
    });
}

void RunnerHost::placeWindow() {
    const int originX = kInitialWindowLogicalRect.x;
    const int originY = kInitialWindowLogicalRect.y;
    // The native window exists from here on, still hidden, so its frame is known.
    window_->create();
#ifdef Q_OS_WIN
    const unsigned dpi = options_.dpi.value_or(win32::dpiOfMonitorNearest(originX, originY));
    win32::placeWindow(reinterpret_cast<void*>(window_->winId()),
                       scaleForDpi(kInitialWindowLogicalRect, dpi));
#else
    QScreen* screen = QGuiApplication::screenAt(QPoint(originX, originY));
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const qreal pixelRatio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    const unsigned dpi = options_.dpi.value_or(static_cast<unsigned>(qRound(kBaseDpi * pixelRatio)));
    const WindowRect outer = scaleForDpi(kInitialWindowLogicalRect, dpi);
    // Qt places windows in device-independent pixels, the client area without the frame.
    window_->setFramePosition(QPoint(qFloor(outer.x / pixelRatio), qFloor(outer.y / pixelRatio)));
    const QMargins frame = window_->frameMargins();
    window_->resize(qFloor(outer.width / pixelRatio) - frame.left() - frame.right(),
                    qFloor(outer.height / pixelRatio) - frame.top() - frame.bottom());
#endif
}

void RunnerHost::concealUntilFirstFrame() {
#ifdef Q_OS_WIN
    win32::setCloaked(reinterpret_cast<void*>(window_->winId()), true);
#else
    // Offscreen nobody sees the window, and the platform refuses opacity.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window_->setOpacity(0.0);
#endif
}

void RunnerHost::reveal() {
    if (window_ == nullptr) return;
#ifdef Q_OS_WIN
    win32::setCloaked(reinterpret_cast<void*>(window_->winId()), false);
#else
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window_->setOpacity(1.0);
#endif
    firstFrameShown_ = true;
    emit firstFrameReady();
}

void RunnerHost::applyTitleBarTheme() {
#ifdef Q_OS_WIN
    win32::applyDwmAttributes(reinterpret_cast<void*>(window_->winId()),
                              titleBarAttributes(readAppsUseLightTheme(windows_.registry())));
#endif
}

void RunnerHost::installDisplayChangeSource() {
    // The simulated Windows announces its changes; the real one sends
    // WM_DISPLAYCHANGE to the window instead. Both end in the same path.
    auto subscription =
        std::make_shared<platform::windows::DisplayChangeSubscription>(windows_.subscribeDisplayChange(
            [this](const platform::windows::DisplayChange&) { notifyDisplayChanged(); }));
#ifdef Q_OS_WIN
    const auto onMessage = [this](const MSG& msg) {
        switch (msg.message) {
        case WM_DISPLAYCHANGE:
            notifyDisplayChanged();
            break;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            applyTitleBarTheme();
            break;
        case WM_POWERBROADCAST:
            if (const auto event = powerEventOf(msg)) notifyPowerEvent(*event);
            break;
        default:
            break;
        }
    };
    auto hooks = std::make_shared<WindowMessageHooks>(reinterpret_cast<HWND>(window_->winId()), onMessage);
    QGuiApplication::instance()->installNativeEventFilter(hooks.get());
    displayChangeSource_ = std::shared_ptr<void>(hooks.get(), [hooks, subscription](void*) {
        subscription->reset();
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(hooks.get());
    });
#else
    displayChangeSource_ = subscription;
#endif
}

void RunnerHost::installPowerSource() {
    namespace win = platform::windows;
    // The simulated Windows raises its power events; the real one sends
    // WM_POWERBROADCAST to the window (the hooks above), the display state
    // once registered for it.
    auto subscription = std::make_shared<win::PowerEventSubscription>(
        windows_.subscribePowerEvent([this](win::PowerEvent event) { notifyPowerEvent(event); }));
    auto registration = std::make_shared<win::PowerNotifyHandle>();
#ifdef Q_OS_WIN
    *registration = windows_.power().RegisterPowerSettingNotification(
        win::WindowHandle{static_cast<std::uintptr_t>(window_->winId())}, win::kGuidConsoleDisplayState,
        win::kDeviceNotifyWindowHandle);
    if (*registration == win::PowerNotifyHandle{})
        app::Log::warning(win::WithWin32Error(
            "display power notices unavailable: RegisterPowerSettingNotification failed"));
#endif
#ifdef QELMOR_TRAY_OVER_DBUS
    // Without a system bus (a container, a CI runner) there is no logind to
    // ask, and the program goes on without sleep notices from Linux.
    QDBusConnection bus = QDBusConnection::systemBus();
    const bool logind =
        bus.isConnected() &&
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(onPrepareForSleep(bool)));
    if (!logind) app::Log::debug("no system bus: sleep notices from logind are off");
#endif
    powerSource_ = std::shared_ptr<void>(registration.get(), [this, subscription, registration](void*) {
        subscription->reset();
        if (*registration != win::PowerNotifyHandle{})
            windows_.power().UnregisterPowerSettingNotification(*registration);
    });
}

void RunnerHost::onPrepareForSleep(bool start) {
    notifyPowerEvent(start ? platform::windows::PowerEvent::suspend : platform::windows::PowerEvent::resume);
}

} // namespace qelmor::runner
