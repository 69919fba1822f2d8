/*
 * Lets the app drive the main window over a method channel: calls end in handle(), which acts on
 * the attached QQuickWindow, while the window's signals and refused close requests travel back as
 * named events through sendEvent(). attachWindow() has to come first, since calls without a window
 * are answered with an error. Between holdShow() and releaseShow() the visibility calls are only
 * recorded, and the last recorded wish is carried out on release. Placement takes two passes: one
 * with an expected frame before the window appears, and a correction once its real frame is known.
 */
#include "runner/main_window_service.h"

#include "contracts/window_manager.h"
#include "runner/gui_thread_channel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the SDK's macros
#endif
#include <windows.h>
#endif

namespace qelmor::runner {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

namespace contract = contracts::window_manager;
namespace key = contract::key;
namespace event = contract::event;

// Null when the arguments are not a map or lack the key, which lets the typed readers below fall
// back to their defaults. The pointer leads into `arguments` and is valid only as long as they
// are.
const EncodableValue* field(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.getIf<EncodableMap>();
    if (map == nullptr) return nullptr;
    auto it = map->find(EncodableValue(key));
    return it == map->end() ? nullptr : &it->second;
}

// A value of another type counts as missing: the integer 1 gives the fallback, not true.
bool boolField(const EncodableValue& arguments, const char* key, bool fallback) {
    const EncodableValue* value = field(arguments, key);
    const auto* flag = value != nullptr ? value->getIf<bool>() : nullptr;
    return flag != nullptr ? *flag : fallback;
}

// 32-bit values come back unchanged, negatives included, so the caller has to check the range. A
// floating-point number or a string gives the fallback.
int intField(const EncodableValue& arguments, const char* key, int fallback) {
    const EncodableValue* value = field(arguments, key);
    if (value == nullptr) return fallback;
    if (const auto* small = value->getIf<int32_t>()) return *small;
    // Clamped before narrowing, so a huge value cannot wrap into a plausible one: 5000000000
    // becomes 65536, still above kMaxLogicalSize and therefore refused by the size check.
    if (const auto* large = value->getIf<int64_t>())
        return static_cast<int>(std::clamp<int64_t>(*large, 0, 1 << 16));
    return fallback;
}

// Missing and non-string values both read as empty, so a caller cannot tell them from an empty
// text.
QString stringField(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = field(arguments, key);
    const auto* text = value != nullptr ? value->getIf<std::string>() : nullptr;
    return text != nullptr ? QString::fromStdString(*text) : QString();
}

// Window sizes a caller may ask for; anything else is an input error.
constexpr int kMaxLogicalSize = 16384;
// A window's default maximum size in Qt (QWINDOWSIZE_MAX): no limit.
constexpr int kUnlimitedWindowSize = (1 << 24) - 1;

} // namespace

// A filter on the application object is shown the events of the GUI thread's other objects too, so
// eventFilter() has to sort them by `watched`. The default quit_ can be called at any time, as it
// only asks the event loop to end.
MainWindowService::MainWindowService(engine::TaskRunner& uiRunner, QObject* parent)
    : QObject(parent), uiRunner_(uiRunner), quit_([] { QCoreApplication::quit(); }) {
    // On the application: it sees the window's close requests and the
    // application's quit. Qt closes every window before it quits, and a window
    // that refuses cancels the quit: a quit is not a close request the app
    // decides on.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

MainWindowService::~MainWindowService() {
    detach();
}

// The callback captures this service, which must therefore still exist when the callback runs and
// for as long as calls arrive. Besides the channel for incoming calls it opens events_, the
// outgoing side on the same channel name.
PluginRegistration MainWindowService::registration() {
    return [this](engine::PluginRegistrar& registrar) {
        events_.emplace(registrar.messenger(), contract::kChannel);
        registrar.addPlugin(std::make_unique<UiThreadChannel>(
            registrar.messenger(), contract::kChannel, uiRunner_, this,
            [this](const engine::MethodCall& call, engine::MethodResult& result) { handle(call, result); }));
    };
}

// Attaching again first drops the old connections, so no signal is reported twice. Null just
// detaches, and handle() then answers with kNoWindow.
void MainWindowService::attachWindow(QQuickWindow* window) {
    detach();
    window_ = window;
    if (window == nullptr) return;
    // The baseline for onWindowStateChanged(), which reports differences only. Without it, a
    // window attached while maximised would be compared with stale states at its first change.
    lastStates_ = window->windowStates();
    connections_.push_back(connect(window, &QWindow::activeChanged, this, [this] {
        if (window_) sendEvent(window_->isActive() ? event::kFocus : event::kBlur);
    }));
    connections_.push_back(
        connect(window, &QWindow::windowStateChanged, this, &MainWindowService::onWindowStateChanged));
    // Qt signals width and height separately, so going from 1200 x 800 to 1000 x 600 sends this
    // pair of events twice. Receivers must cope with repeats, and with a "resized" that does not
    // mark the end of a drag.
    auto resized = [this] {
        sendEvent(event::kResize);
        sendEvent(event::kResized);
    };
    auto moved = [this] {
        sendEvent(event::kMove);
        sendEvent(event::kMoved);
    };
    connections_.push_back(connect(window, &QWindow::widthChanged, this, resized));
    connections_.push_back(connect(window, &QWindow::heightChanged, this, resized));
    connections_.push_back(connect(window, &QWindow::xChanged, this, moved));
    connections_.push_back(connect(window, &QWindow::yChanged, this, moved));
}

// Clears the window and its connections only. preventClose_ and a hold in progress stay, and apply
// to the next window attached.
void MainWindowService::detach() {
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    window_ = nullptr;
}

// A second call during a hold keeps what has been recorded so far.
void MainWindowService::holdShow() {
    if (!held_) held_.emplace();
}

void MainWindowService::releaseShow() {
    // The hold ends before the window is touched, so a call handled from here on acts on the
    // window directly. If the recorded wish is hidden, nothing happens and a recorded activation
    // is dropped with it.
    const std::optional<HeldShow> held = std::exchange(held_, std::nullopt);
    if (!held || !window_ || !held->visible) return;
    // The states are the window's already (show() would make them normal).
    window_->setVisible(true);
    // Raising includes activation, so the two wishes need no separate steps. A window recorded as
    // minimised has neither and appears without taking the focus.
    if (held->raise) {
        raiseAndActivate();
    } else if (held->activate) {
        window_->requestActivate();
    }
}

// Needs an attached window; both callers have checked for one.
void MainWindowService::raiseAndActivate() {
    window_->raise();
    window_->requestActivate();
#ifdef Q_OS_WIN
    // Qt only flashes the taskbar button of a background process; the
    // tray click that asked for the window lets it take the foreground.
    ::SetForegroundWindow(reinterpret_cast<HWND>(window_->winId()));
#endif
}

// The result is the client area, as QWindow::setGeometry() expects, but it is chosen so that
// client area plus frame fit and are centred in `available`.
QRect MainWindowService::initialGeometry(const QRect& available, const QMargins& frame, QSize size,
                                         QSize minimum) {
    // At least 1, so that a frame larger than the area still leaves a valid size.
    const int roomWidth = std::max(1, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, available.height() - frame.top() - frame.bottom());
    int width = std::min(size.width(), roomWidth);
    int height = std::min(size.height(), roomHeight);
    // The minimum holds unless the area itself is smaller: the window never runs off it.
    width = std::max(width, std::min(minimum.width(), roomWidth));
    // With room for 700, a wanted 800 and a minimum of 900 both come down to 700; with room for
    // 1000 the minimum wins and gives 900.
    height = std::max(height, std::min(minimum.height(), roomHeight));
    const int outerWidth = width + frame.left() + frame.right();
    const int outerHeight = height + frame.top() + frame.bottom();
    // The outer window is centred, then the frame's left and top edges are added to reach the
    // client area. In a 1920 x 1040 area at the origin, 1200 x 800 with margins of 8, 31, 8 and 8
    // is 1216 x 839 outside, so x is 352 + 8 = 360 and y is 100 + 31 = 131.
    const int x = available.x() + (available.width() - outerWidth) / 2 + frame.left();
    const int y = available.y() + (available.height() - outerHeight) / 2 + frame.top();
    return {x, y, width, height};
}

namespace {

// The minimum size, no larger than what the area leaves beside the frame.
QSize minimumWithin(const QRect& available, const QMargins& frame, QSize minimum) {
    return {std::min(minimum.width(), available.width() - frame.left() - frame.right()),
            std::min(minimum.height(), available.height() - frame.top() - frame.bottom())};
}

} // namespace

// Estimates the frame a window will have before it is shown. Elsewhere than on Windows this is
// just what Qt reports now, possibly nothing, and placeAgainOnceFramed() makes up the difference
// later.
QMargins MainWindowService::expectedFrameMargins(QWindow& window) {
    QMargins frame = window.frameMargins();
#ifdef Q_OS_WIN
    // winId() creates the native window if there is none yet, so its styles can be read. Flags
    // that change the frame must be set before this.
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    const LONG style = GetWindowLongW(handle, GWL_STYLE);
    const LONG extendedStyle = GetWindowLongW(handle, GWL_EXSTYLE);
    // Per-monitor DPI (Windows 10 1607 and later): looked up, not imported.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    // Already loaded, as this code calls user32 directly; GetModuleHandleW takes no reference, so
    // there is nothing to release.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto dpiForWindow =
        reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    // An empty client rectangle is grown by the frame, so the result is the frame itself: left and
    // top come out negative, right and bottom positive.
    RECT outer{0, 0, 0, 0};
    // Zero stands for "unknown" and, like a missing function, leads to AdjustWindowRectEx, which
    // takes no DPI. FALSE in both calls means the window has no menu bar.
    const UINT dpi = dpiForWindow != nullptr ? dpiForWindow(handle) : 0;
    const BOOL adjusted =
        adjustForDpi != nullptr && dpi != 0
            ? adjustForDpi(&outer, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(extendedStyle), dpi)
            : AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(extendedStyle));
    if (adjusted != FALSE) {
        // Physical pixels to Qt's logical ones, rounded up: never less frame than there is.
        const qreal ratio = window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1.0;
        // At a ratio of 1.25, 38 physical pixels are 30.4 logical ones and count as 31.
        auto logical = [ratio](LONG physical) { return static_cast<int>(std::ceil(physical / ratio)); };
        const QMargins fromStyles(logical(-outer.left), logical(-outer.top), logical(outer.right),
                                  logical(outer.bottom));
        // The larger value wins on each side, so the estimate never falls below a margin Qt
        // already knows.
        frame = QMargins(std::max(frame.left(), fromStyles.left()), std::max(frame.top(), fromStyles.top()),
                         std::max(frame.right(), fromStyles.right()),
                         std::max(frame.bottom(), fromStyles.bottom()));
    }
#endif
    return frame;
}

// The second placement pass, queued by eventFilter() when the window is exposed or moved. The
// early returns keep placement_, so a later event tries again.
void MainWindowService::placeAgainOnceFramed() {
    if (!placement_ || !window_ || !window_->isVisible()) return;
    const QMargins frame = window_->frameMargins();
    // Not framed yet, or never (offscreen, no window manager): the client area is the window.
    if (frame.isNull()) return;
    // Taken out before the geometry changes: the moves caused below, and later ones by the user,
    // then find no placement and leave the window where it is.
    const Placement placement = *std::exchange(placement_, std::nullopt);
    if (placement.available.contains(window_->frameGeometry())) return;
    QRect geometry = initialGeometry(placement.available, frame, placement.size, placement.minimum);
    // Not centred, the window keeps its place and only its size is fitted. position() is the
    // client area's corner, the same point setGeometry() takes.
    if (!placement.center) geometry.moveTopLeft(window_->position());
    // The minimum was fitted to the area without the frame as well.
    window_->setMinimumSize(minimumWithin(placement.available, frame, placement.minimum));
    window_->setGeometry(geometry);
}

// The pointer may be outside every screen, hence the primary one as second choice. With no screen
// at all, a fixed area keeps the placement sums meaningful.
QRect MainWindowService::availableAreaUnderPointer() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

// Watches for three things: a quit, the moment for the second placement pass, and a close of the
// main window. Only a refused close is swallowed; every other event goes on to its receiver.
bool MainWindowService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance()) {
        if (event->type() == QEvent::Quit) {
            // Qt closes the windows while it handles this event; the flag
            // lasts for that attempt only (another window may still refuse).
            quitting_ = true;
            QMetaObject::invokeMethod(
                this, [this] { quitting_ = false; }, Qt::QueuedConnection);
        }
        return false;
    }
    // Several of these events may queue the call before it runs; the first that places the window
    // empties placement_, and the rest return at once.
    if (window_ != nullptr && watched == window_ && placement_ &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Move)) {
        // After Qt has handled it (the frame it reads may come with this very event).
        QMetaObject::invokeMethod(this, &MainWindowService::placeAgainOnceFramed, Qt::QueuedConnection);
    }
    if (window_ == nullptr || watched != window_ || event->type() != QEvent::Close) return false;
    // During a quit the close is neither refused nor followed by another quit.
    if (quitting_) return false;
    // Both steps are needed: close events start out accepted, so ignore() is what keeps the window
    // open, and returning true keeps the event from the window's own handler. The app learns of
    // the request from kClose and decides.
    if (preventClose_) {
        event->ignore();
        sendEvent(event::kClose);
        return true;
    }
    // An allowed close ends the program, as closing the main window always does.
    if (quit_)
        QMetaObject::invokeMethod(
            this, [quit = quit_] { quit(); }, Qt::QueuedConnection);
    // Qt goes on to close the window itself; the queued quit runs after that, from the event loop.
    return false;
}

// Events raised before registration() has run its callback are dropped, not kept for later.
void MainWindowService::sendEvent(const char* name) {
    if (events_)
        events_->invokeMethod(contract::method::kOnEvent,
                              EncodableMap{{EncodableValue(key::kEventName), EncodableValue(name)}});
}

// The signal's single state is ignored in favour of the full set, because a window can be
// minimised and maximised at once. Comparing with the previous set yields what was entered and
// what was left, possibly several events for one change.
void MainWindowService::onWindowStateChanged(Qt::WindowState) {
    if (!window_) return;
    const Qt::WindowStates states = window_->windowStates();
    const Qt::WindowStates previous = std::exchange(lastStates_, states);
    auto entered = [&](Qt::WindowState s) { return states.testFlag(s) && !previous.testFlag(s); };
    auto left = [&](Qt::WindowState s) { return !states.testFlag(s) && previous.testFlag(s); };
    if (entered(Qt::WindowMinimized)) sendEvent(event::kMinimize);
    if (left(Qt::WindowMinimized)) sendEvent(event::kRestore);
    if (entered(Qt::WindowMaximized)) sendEvent(event::kMaximize);
    // A maximised window that turns minimised has not been unmaximised for the app: only kMinimize
    // is sent. Coming back to maximised sends kRestore, then kMaximize.
    if (left(Qt::WindowMaximized) && !states.testFlag(Qt::WindowMinimized)) sendEvent(event::kUnmaximize);
    if (entered(Qt::WindowFullScreen)) sendEvent(event::kEnterFullScreen);
    if (left(Qt::WindowFullScreen)) sendEvent(event::kLeaveFullScreen);
}

// Needs an attached window. Button hints take effect only in a customised window, so they are
// handled apart from other flags.
void MainWindowService::setFlag(Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = window_->flags();
    const bool decorationHint = flag == Qt::WindowMinimizeButtonHint ||
                                flag == Qt::WindowMaximizeButtonHint || flag == Qt::WindowCloseButtonHint;
    if (decorationHint && !flags.testFlag(Qt::CustomizeWindowHint)) {
        // Without customisation a window has every button already.
        if (on) return;
        // Customising drops every decoration not named, so all are named first and the unwanted
        // one is cleared below. Turning off minimise on a plain window thus leaves title, system
        // menu, maximise and close in place.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    }
    flags.setFlag(flag, on);
    // Unchanged flags are not set again, which spares the native window an update.
    if (flags != window_->flags()) window_->setFlags(flags);
}

// Prepares the window but does not show it. The order matters: the frame style and a normal state
// come first because the margins, and from them the geometry, depend on them. An out-of-range size
// throws, which handle() turns into kBadArgs.
void MainWindowService::applyReadyToShowOptions(const EncodableValue& arguments) {
    QQuickWindow& window = *window_;
    const bool hiddenTitleBar =
        stringField(arguments, key::kTitleBarStyle) == QLatin1String(contract::kTitleBarHidden);
    setFlag(Qt::FramelessWindowHint, hiddenTitleBar);
    window.setWindowStates(window.windowStates() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));

    const int width = intField(arguments, key::kWidth, 1200);
    const int height = intField(arguments, key::kHeight, 800);
    const int minimumWidth = intField(arguments, key::kMinimumWidth, 0);
    const int minimumHeight = intField(arguments, key::kMinimumHeight, 0);
    // 0 and 16384 are both allowed. The bound also keeps the later sums with frame margins far
    // from integer overflow.
    for (int value : {width, height, minimumWidth, minimumHeight})
        if (value < 0 || value > kMaxLogicalSize) throw std::invalid_argument("window size out of range");

    const QRect available = availableAreaUnderPointer();
    // The frame, not only the client area, goes inside the visible area.
    const QMargins expectedFrame = expectedFrameMargins(window);
    QRect geometry =
        initialGeometry(available, expectedFrame, QSize(width, height), QSize(minimumWidth, minimumHeight));
    const bool center = boolField(arguments, key::kCenter, true);
    if (!center) geometry.moveTopLeft(window.position());
    // Holds the sizes as asked, not as fitted, so the second pass starts from the caller's wishes
    // and not from this estimate.
    placement_ = Placement{available, QSize(width, height), QSize(minimumWidth, minimumHeight), center};
    window.setGeometry(geometry);
    // The platform reports the new size with an event the loop delivers
    // later (for a hidden window, at the first show). The content takes it
    // now: the root view, built next, is laid out once at this size rather
    // than at the host's first placement and again at the first frame.
    if (QQuickItem* content = window.contentItem()) content->setSize(geometry.size());
    // Reduced by the same frame as the geometry; an unreduced minimum could exceed the size just
    // set.
    window.setMinimumSize(minimumWithin(available, expectedFrame, QSize(minimumWidth, minimumHeight)));
    setFlag(Qt::WindowStaysOnTopHint, boolField(arguments, key::kAlwaysOnTop, false));
    // Comes after the geometry, which was worked out for a normal window.
    if (boolField(arguments, key::kFullScreen, false)) window.setWindowStates(Qt::WindowFullScreen);
    // Shown in the taskbar: a normal window, never a tool window.
    const bool skipTaskbar = boolField(arguments, key::kSkipTaskbar, false);
    if (skipTaskbar != window.flags().testFlag(Qt::Tool)) {
        Qt::WindowFlags flags = window.flags();
        flags.setFlag(Qt::Tool, skipTaskbar);
        // Qt::Tool includes the Qt::Window bit (0x0b contains 0x01), so clearing Tool clears
        // Window too, and it has to be put back.
        flags.setFlag(Qt::Window, true);
        window.setFlags(flags);
    }
    const QString title = stringField(arguments, key::kTitle);
    if (!title.isEmpty()) window.setTitle(title);
}

// Each branch answers the result once. Branches that show, hide, focus or minimise look at held_
// first, since during a hold they may only record the wish.
void MainWindowService::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    if (!window_) {
        result.error(contract::error::kNoWindow, call.method + ": the main window does not exist");
        return;
    }
    QQuickWindow& window = *window_;
    const std::string& method = call.method;
    try {
        if (method == contract::method::kEnsureInitialized) {
            result.success();
        } else if (method == contract::method::kWaitUntilReadyToShow) {
            applyReadyToShowOptions(call.arguments);
            result.success();
        } else if (method == contract::method::kSetTitleBarStyle) {
            // Any style other than hidden, or none, brings the frame back.
            setFlag(Qt::FramelessWindowHint, stringField(call.arguments, key::kTitleBarStyle) ==
                                                 QLatin1String(contract::kTitleBarHidden));
            result.success();
        } else if (method == contract::method::kSetResizable) {
            if (boolField(call.arguments, key::kValue, true)) {
                window.setMaximumSize(QSize(kUnlimitedWindowSize, kUnlimitedWindowSize));
            } else {
                // The present size becomes the upper limit until a later true lifts it.
                window.setMaximumSize(window.size());
            }
            result.success();
        } else if (method == contract::method::kSetMinimizable) {
            setFlag(Qt::WindowMinimizeButtonHint, boolField(call.arguments, key::kValue, true));
            result.success();
        } else if (method == contract::method::kSetMaximizable) {
            setFlag(Qt::WindowMaximizeButtonHint, boolField(call.arguments, key::kValue, true));
            result.success();
        } else if (method == contract::method::kSetPreventClose) {
            preventClose_ = boolField(call.arguments, key::kValue, false);
            result.success();
        } else if (method == contract::method::kIsVisible) {
            // During a hold the answer is what release will do, so a caller that has just asked
            // for show reads true although nothing is on screen yet.
            result.success(EncodableValue(held_ ? held_->visible : window.isVisible()));
        } else if (method == contract::method::kIsMinimized) {
            result.success(EncodableValue(window.windowStates().testFlag(Qt::WindowMinimized)));
        } else if (method == contract::method::kRestore) {
            // Only the minimised bit goes, so a window that is also maximised stays so.
            window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
            result.success();
        } else if (method == contract::method::kShow) {
            if (window.windowStates().testFlag(Qt::WindowMinimized))
                window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
            if (held_) {
                // What show() does to the states of a desktop window, now;
                // the window is mapped on release.
                window.setWindowStates(Qt::WindowNoState);
                *held_ = {.visible = true, .raise = true, .activate = true};
            } else {
                // Shown before it is activated, because an invisible window cannot take the focus.
                window.show();
                raiseAndActivate();
            }
            result.success();
        } else if (method == contract::method::kHide) {
            if (held_) {
                *held_ = {.visible = false};
            } else {
                window.hide();
            }
            result.success();
        } else if (method == contract::method::kFocus) {
            if (held_) {
                // Adds to the recorded wish without making it visible: focusing a window held as
                // hidden does not show it.
                held_->activate = true;
            } else {
                window.requestActivate();
            }
            result.success();
        } else if (method == contract::method::kMinimize) {
            if (held_) {
                // Shown minimised on release, as showMinimized() would now.
                window.setWindowStates(Qt::WindowMinimized);
                *held_ = {.visible = true};
            } else {
                window.showMinimized();
            }
            result.success();
        } else if (method == contract::method::kSetAlwaysOnTop) {
            setFlag(Qt::WindowStaysOnTopHint, boolField(call.arguments, key::kValue, false));
            result.success();
        } else if (method == contract::method::kDestroy) {
            // Cleared first, so that a close event during the teardown is not refused. destroy()
            // frees the native window only; the QQuickWindow object remains attached.
            preventClose_ = false;
            if (held_) *held_ = {.visible = false};
            window.hide();
            window.destroy();
            result.success();
        } else {
            result.notImplemented();
        }
    } catch (const std::exception& e) {
        // The method name leads the message, as in the size check's "window size out of range", so
        // the caller can tell which call failed.
        result.error(contract::error::kBadArgs, method + ": " + e.what());
    }
}

} // namespace qelmor::runner
