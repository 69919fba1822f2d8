/*
 * Shows one toast at a time in an overlay host found for the caller's context. show() leads to
 * attempt(), which removes the current toast, finds a host, inserts a new entry and starts its
 * timers; a missing host or failed insert leads to delayed retries, then to a snack bar, and
 * finally to the log. Each entry runs through its own phases and reports back when dismissed, upon
 * which it is taken from its host and deleted. Hosts register themselves for as long as they live.
 */
#include "app/frame/simple_toast.h"

#include "app/core/log.h"

#include <QJSEngine>
#include <QQuickWindow>

#include <algorithm>

namespace qelmor::app {

namespace {

std::string attemptText(int attempt) {
    return "(attempt " + std::to_string(attempt) + "/" + std::to_string(SimpleToast::kMaxRetries) + ")";
}

} // namespace

SimpleToast& SimpleToast::instance() {
    static SimpleToast* toast = new SimpleToast(); // process-wide, outlives every engine
    return *toast;
}

SimpleToast* SimpleToast::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool SimpleToast::isMounted(QObject* context) {
    if (context == nullptr) return false;
    // An item counts as mounted only while it is in a window; for other objects, being alive is
    // enough.
    if (auto* item = qobject_cast<QQuickItem*>(context)) return item->window() != nullptr;
    return true;
}

void SimpleToast::show(QObject* context, const QString& message, ToastType type) {
    attempt(QPointer<QObject>(context), message, type);
}

void SimpleToast::attempt(QPointer<QObject> context, QString message, ToastType type) {
    // The old toast goes first, so it disappears even when the new one cannot be shown.
    removeCurrent();
    if (!isMounted(context)) {
        Log::warning("SimpleToast: Context is not mounted, cannot show toast");
        return;
    }
    ToastOverlay* overlay = findOverlay(context);
    if (overlay == nullptr) {
        retryLater(context, message, type, timing::kToastOverlayRetry,
                   "SimpleToast: No Overlay widget found, retrying in 100ms ");
        return;
    }
    auto* entry = new ToastEntry(message, type, ToastPosition::topCenter, kDisplayDuration,
                                 [this](ToastEntry* dismissed) { dismiss(dismissed); });
    current_ = entry;
    currentOverlay_ = overlay;
    try {
        overlay->insertEntry(entry);
    } catch (const std::exception& e) {
        Log::error(std::string("SimpleToast: Failed to insert overlay entry: ") + e.what());
        // The entry is forgotten before it is deleted, so no pointer to it stays behind. It was
        // never started and has no timers to cancel.
        current_ = nullptr;
        currentOverlay_ = nullptr;
        delete entry;
        retryLater(context, message, type, timing::kToastNotReadyRetry, "SimpleToast: Retrying in 200ms ");
        return;
    }
    // Only a successful insert gets here, so the next toast has the full number of retries again.
    retries_ = 0;
    entry->start();
}

void SimpleToast::retryLater(QPointer<QObject> context, QString message, ToastType type, Milliseconds delay,
                             const char* warningPrefix) {
    // The counter is shared by both kinds of failure, a missing overlay and a failed insert. After
    // kMaxRetries retries in total, the next failure goes to the snack bar and the count starts
    // anew.
    if (retries_ > kMaxRetries - 1) {
        Log::error("SimpleToast: Max retries reached, trying SnackBar fallback");
        showSnackBar(context, message, type);
        retries_ = 0;
        return;
    }
    ++retries_;
    Log::warning(warningPrefix + attemptText(retries_));
    // Drops the handles of finished retries, so the list does not grow with every failure.
    std::erase_if(retryTimers_, [](const TimerHandle& timer) { return !timer.active(); });
    // The captured context is a QPointer, which becomes null if the object is destroyed during the
    // delay. The retry is a complete attempt and therefore replaces a toast shown in the meantime.
    retryTimers_.push_back(scheduler().singleShot(delay, [this, context, message, type] {
        // A context that went away meanwhile drops the toast silently.
        if (isMounted(context)) attempt(context, message, type);
    }));
}

void SimpleToast::showSnackBar(QObject* context, const QString& message, ToastType type) {
    SnackBarMessenger* messenger = messengerFinder_ ? messengerFinder_(context) : nullptr;
    if (messenger == nullptr) {
        Log::error("SimpleToast: No ScaffoldMessenger found, falling back to console output");
        Log::info("SimpleToast: " + message.toStdString());
        return;
    }
    try {
        messenger->showSnackBar(message, static_cast<int>(type), kDisplayDuration);
        Log::info("SimpleToast: SnackBar fallback displayed successfully");
    } catch (const std::exception& e) {
        Log::error(std::string("SimpleToast: SnackBar fallback failed: ") + e.what());
        Log::info("SimpleToast: " + message.toStdString());
    }
}

void SimpleToast::removeCurrent() {
    // Both fields are copied and cleared first, because removeEntry() emits a signal: a nested
    // call then finds no entry and returns.
    ToastEntry* entry = current_;
    ToastOverlay* overlay = currentOverlay_;
    current_ = nullptr;
    currentOverlay_ = nullptr;
    if (entry == nullptr) return;
    entry->stop();
    if (overlay != nullptr) overlay->removeEntry(entry);
    // Deletion is deferred because this can run inside the entry's own leave timer, by way of its
    // dismiss action.
    entry->deleteLater();
}

void SimpleToast::dismiss(ToastEntry* entry) {
    // A toast that has already been replaced must not remove its successor.
    if (entry == current_) removeCurrent();
}

ToastOverlay* SimpleToast::findOverlay(QObject* context) const {
    // An installed finder replaces the search completely, even when it returns null.
    if (overlayFinder_) return overlayFinder_(context);
    QQuickWindow* window = qobject_cast<QQuickWindow*>(context);
    if (auto* item = qobject_cast<QQuickItem*>(context)) window = item->window();
    // The newest host in the context's window wins. A context that gives no window accepts any
    // host, so it gets the newest of all.
    for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it) {
        if (window == nullptr || (*it)->window() == window) return *it;
    }
    return nullptr;
}

void SimpleToast::setFinders(OverlayFinder overlay, MessengerFinder messenger) {
    overlayFinder_ = std::move(overlay);
    messengerFinder_ = std::move(messenger);
}

// Hosts stay registered, since their own constructor and destructor manage that list.
void SimpleToast::reset() {
    removeCurrent();
    retryTimers_.clear();
    retries_ = 0;
    overlayFinder_ = nullptr;
    messengerFinder_ = nullptr;
}

void SimpleToast::registerHost(ToastOverlayHost* host) {
    hosts_.push_back(host);
}

void SimpleToast::unregisterHost(ToastOverlayHost* host) {
    std::erase(hosts_, host);
    if (currentOverlay_ == host) {
        // Cleared first so that removeCurrent() does not call back into a host that is being
        // destroyed. The entry is still stopped and deleted.
        currentOverlay_ = nullptr;
        removeCurrent();
    }
}

QColor SimpleToast::typeColor(ToastType type) {
    switch (type) {
    case ToastType::success:
        return QColor(0x4C, 0xAF, 0x50);
    case ToastType::error:
        return QColor(0xF4, 0x43, 0x36);
    case ToastType::warning:
        return QColor(0xFF, 0x98, 0x00);
    case ToastType::info:
        return QColor(0x21, 0x96, 0xF3);
    case ToastType::plain:
        break;
    }
    return QColor(0x66, 0x66, 0x66);
}

QColor SimpleToast::snackBarColor(ToastType type) {
    return type == ToastType::plain ? QColor(0x42, 0x42, 0x42) : typeColor(type);
}

QString SimpleToast::typeIcon(ToastType type) {
    switch (type) {
    case ToastType::success:
        return QStringLiteral("ic_toast_success.svg");
    case ToastType::error:
        return QStringLiteral("ic_toast_error.svg");
    case ToastType::warning:
        return QStringLiteral("ic_toast_warning.svg");
    case ToastType::info:
        return QStringLiteral("ic_toast_info.svg");
    case ToastType::plain:
        break;
    }
    return {};
}

ToastEntry::ToastEntry(QString message, SimpleToast::ToastType type, SimpleToast::ToastPosition position,
                       Milliseconds duration, std::function<void(ToastEntry*)> onDismiss)
    : message_(std::move(message)), type_(type), position_(position), duration_(duration),
      onDismiss_(std::move(onDismiss)) {}

// Both timers start together, so the duration includes the entering animation; the leaving
// animation comes on top of it.
void ToastEntry::start() {
    enterTimer_ = scheduler().singleShot(SimpleToast::kAnimationDuration, [this] {
        if (phase_ == Phase::entering) setPhase(Phase::shown);
    });
    lifeTimer_ = scheduler().singleShot(duration_, [this] { hide(); });
}

void ToastEntry::hide() {
    // A second call is ignored; otherwise it would restart the leave timer and delay the
    // dismissal.
    if (phase_ == Phase::leaving || phase_ == Phase::dismissed) return;
    enterTimer_.cancel();
    lifeTimer_.cancel();
    setPhase(Phase::leaving);
    leaveTimer_ = scheduler().singleShot(SimpleToast::kAnimationDuration, [this] {
        setPhase(Phase::dismissed);
        // The action may delete this entry (later): nothing runs after it.
        if (onDismiss_) onDismiss_(this);
    });
}

// Halts the entry without changing its phase or running the dismiss action, since the caller is
// already removing it.
void ToastEntry::stop() {
    enterTimer_.cancel();
    lifeTimer_.cancel();
    leaveTimer_.cancel();
}

void ToastEntry::setPhase(Phase phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    emit phaseChanged();
}

double ToastCardGeometry::cardWidth(double contentWidth, double widthFactor) {
    // At a width factor of 0.8 the limits are 160 and 320, so content 500 wide gets a card of 320.
    return std::clamp(contentWidth, 200 * widthFactor, 400 * widthFactor);
}

QPointF ToastCardGeometry::origin(SimpleToast::ToastPosition position, double viewWidth, double viewHeight,
                                  double cardWidth, double cardHeight, double widthFactor,
                                  double heightFactor) {
    // For a 1200 x 800 view, a 300 x 50 card and factors of 1, the top centre is (450, 60), the
    // bottom centre (450, 690) and the centre right (880, 375).
    const double centredX = (viewWidth - cardWidth) / 2;
    const double centredY = (viewHeight - cardHeight) / 2;
    switch (position) {
    case SimpleToast::ToastPosition::topCenter:
        return {centredX, 60 * heightFactor};
    case SimpleToast::ToastPosition::bottomCenter:
        return {centredX, viewHeight - 60 * heightFactor - cardHeight};
    case SimpleToast::ToastPosition::centerLeft:
        return {20 * widthFactor, centredY};
    case SimpleToast::ToastPosition::centerRight:
        return {viewWidth - 20 * widthFactor - cardWidth, centredY};
    case SimpleToast::ToastPosition::center:
        break;
    }
    return {centredX, centredY};
}

// The sign points to the edge the card is anchored to, with y growing downwards. A centred card
// has no such edge and starts slightly above its place.
QPointF ToastCardGeometry::slideStart(SimpleToast::ToastPosition position) {
    switch (position) {
    case SimpleToast::ToastPosition::topCenter:
        return {0, -1};
    case SimpleToast::ToastPosition::bottomCenter:
        return {0, 1};
    case SimpleToast::ToastPosition::centerLeft:
        return {-1, 0};
    case SimpleToast::ToastPosition::centerRight:
        return {1, 0};
    case SimpleToast::ToastPosition::center:
        break;
    }
    return {0, -0.5};
}

ToastOverlayHost::ToastOverlayHost(QQuickItem* parent) : QQuickItem(parent) {
    // The host need not be in a window yet: findOverlay() reads its window at each lookup.
    SimpleToast::instance().registerHost(this);
}

ToastOverlayHost::~ToastOverlayHost() {
    SimpleToast::instance().unregisterHost(this);
}

void ToastOverlayHost::insertEntry(ToastEntry* entry) {
    // The host holds one entry without owning it; SimpleToast deletes it after removeEntry().
    entry_ = entry;
    emit entryChanged();
}

void ToastOverlayHost::removeEntry(ToastEntry* entry) {
    // A late removal of an earlier entry leaves the one now shown alone.
    if (entry_ != entry) return;
    entry_ = nullptr;
    emit entryChanged();
}

QPointF ToastOverlayHost::cardOrigin(int position, double viewWidth, double viewHeight, double cardWidth,
                                     double cardHeight, double widthFactor, double heightFactor) const {
    return ToastCardGeometry::origin(static_cast<SimpleToast::ToastPosition>(position), viewWidth, viewHeight,
                                     cardWidth, cardHeight, widthFactor, heightFactor);
}

QPointF ToastOverlayHost::slideStart(int position) const {
    return ToastCardGeometry::slideStart(static_cast<SimpleToast::ToastPosition>(position));
}

} // namespace qelmor::app
