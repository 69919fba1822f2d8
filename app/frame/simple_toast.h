#pragma once

#include "app/core/scheduler.h"
#include "app/core/timing.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace qelmor::testing {
struct SimpleToastTestApi;
}

namespace qelmor::app {

class ToastEntry;

// Where toast cards are drawn (the window's overlay layer).
class ToastOverlay {
public:
    virtual ~ToastOverlay() = default;
    // Throws std::exception when the entry cannot be inserted.
    virtual void insertEntry(ToastEntry* entry) = 0;
    virtual void removeEntry(ToastEntry* entry) = 0;
};

// Floating snack bars of a page (the fallback when no overlay is reachable).
class SnackBarMessenger {
public:
    virtual ~SnackBarMessenger() = default;
    // Throws std::exception when it cannot show it.
    virtual void showSnackBar(const QString& message, int type, Milliseconds duration) = 0;
};

// Short success and error notices: one card at a time near the top of the
// window, 3 seconds. Process-wide: the current entry and the retry counter
// are shared by every caller.
class SimpleToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class ToastType { success, error, warning, info, plain };
    Q_ENUM(ToastType)
    enum class ToastPosition { topCenter, bottomCenter, centerLeft, centerRight, center };
    Q_ENUM(ToastPosition)

    static constexpr Milliseconds kDisplayDuration = timing::kToastDisplay;
    static constexpr Milliseconds kAnimationDuration = timing::kToastAnimation;
    static constexpr int kMaxRetries = 3;

    static SimpleToast& instance();
    static SimpleToast* create(QQmlEngine*, QJSEngine*);

    // `context` is the caller's element (a page item): the toast goes to the
    // overlay of its window.
    Q_INVOKABLE void show(QObject* context, const QString& message, ToastType type);
    Q_INVOKABLE void success(QObject* context, const QString& message) {
        show(context, message, ToastType::success);
    }
    Q_INVOKABLE void error(QObject* context, const QString& message) {
        show(context, message, ToastType::error);
    }

    // Overlay hosts of the app's windows (ToastOverlayHost registers itself).
    void registerHost(class ToastOverlayHost* host);
    void unregisterHost(ToastOverlayHost* host);

    // The icon and colour of a type (#424242 is the snack-bar background of plain).
    static QColor typeColor(ToastType type);
    static QColor snackBarColor(ToastType type);
    static QString typeIcon(ToastType type);

private:
    // Tests replace how overlays and messengers are found, and read the
    // current toast (tests/support/simple_toast_test_api.h).
    friend struct testing::SimpleToastTestApi;
    using OverlayFinder = std::function<ToastOverlay*(QObject* context)>;
    using MessengerFinder = std::function<SnackBarMessenger*(QObject* context)>;
    void setFinders(OverlayFinder overlay, MessengerFinder messenger);
    // Restores the default finders and forgets every toast.
    void reset();

    SimpleToast() = default;
    static bool isMounted(QObject* context);
    void attempt(QPointer<QObject> context, QString message, ToastType type);
    void retryLater(QPointer<QObject> context, QString message, ToastType type, Milliseconds delay,
                    const char* warningPrefix);
    void showSnackBar(QObject* context, const QString& message, ToastType type);
    void removeCurrent();
    void dismiss(ToastEntry* entry);
    ToastOverlay* findOverlay(QObject* context) const;

    OverlayFinder overlayFinder_;
    MessengerFinder messengerFinder_;
    std::vector<ToastOverlayHost*> hosts_;
    QPointer<ToastEntry> current_;
    ToastOverlay* currentOverlay_ = nullptr;
    int retries_ = 0;
    std::vector<TimerHandle> retryTimers_;
};

// One toast card: enters over 300 ms, stays until 3 s after creation (or a
// tap), leaves over 300 ms, then is dismissed.
class ToastEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by SimpleToast")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(int type READ typeValue CONSTANT)
    Q_PROPERTY(int position READ positionValue CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool visibleState READ visibleState NOTIFY phaseChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
public:
    enum class Phase { entering, shown, leaving, dismissed };
    Q_ENUM(Phase)

    ToastEntry(QString message, SimpleToast::ToastType type, SimpleToast::ToastPosition position,
               Milliseconds duration, std::function<void(ToastEntry*)> onDismiss);

    // Starts the enter animation and the display timer.
    void start();
    // The leaving animation, then the dismiss action; once only.
    Q_INVOKABLE void hide();
    // Removed from its overlay: no timer of it runs any more.
    void stop();

    const QString& message() const { return message_; }
    SimpleToast::ToastType type() const { return type_; }
    SimpleToast::ToastPosition position() const { return position_; }
    Phase phase() const { return phase_; }
    int typeValue() const { return static_cast<int>(type_); }
    int positionValue() const { return static_cast<int>(position_); }
    QColor color() const { return SimpleToast::typeColor(type_); }
    QString icon() const { return SimpleToast::typeIcon(type_); }
    // Faded in (entering or shown) rather than out.
    bool visibleState() const { return phase_ == Phase::entering || phase_ == Phase::shown; }
    int phaseValue() const { return static_cast<int>(phase_); }

signals:
    void phaseChanged();

private:
    void setPhase(Phase phase);
    QString message_;
    SimpleToast::ToastType type_;
    SimpleToast::ToastPosition position_;
    Milliseconds duration_;
    std::function<void(ToastEntry*)> onDismiss_;
    Phase phase_ = Phase::entering;
    TimerHandle enterTimer_;
    TimerHandle lifeTimer_;
    TimerHandle leaveTimer_;
};

// Card geometry in view pixels.
struct ToastCardGeometry {
    static double cardWidth(double contentWidth, double widthFactor);
    static QPointF origin(SimpleToast::ToastPosition position, double viewWidth, double viewHeight,
                          double cardWidth, double cardHeight, double widthFactor, double heightFactor);
    // Where the slide starts, as fractions of the card's own size.
    static QPointF slideStart(SimpleToast::ToastPosition position);
};

// The overlay layer of a window: a full-window item above every page that
// holds the current toast entry; the QML around it draws the card.
class ToastOverlayHost : public QQuickItem, public ToastOverlay {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::ToastEntry* entry READ entry NOTIFY entryChanged)
public:
    explicit ToastOverlayHost(QQuickItem* parent = nullptr);
    ~ToastOverlayHost() override;

    ToastEntry* entry() const { return entry_; }
    void insertEntry(ToastEntry* entry) override;
    void removeEntry(ToastEntry* entry) override;

    Q_INVOKABLE double cardWidth(double contentWidth, double widthFactor) const {
        return ToastCardGeometry::cardWidth(contentWidth, widthFactor);
    }
    Q_INVOKABLE QPointF cardOrigin(int position, double viewWidth, double viewHeight, double cardWidth,
                                   double cardHeight, double widthFactor, double heightFactor) const;
    Q_INVOKABLE QPointF slideStart(int position) const;

signals:
    void entryChanged();

private:
    QPointer<ToastEntry> entry_;
};

} // namespace qelmor::app
