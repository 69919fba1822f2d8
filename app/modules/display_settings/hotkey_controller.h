#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/frame/app_controllers.h"
#include "app/modules/display_settings/hotkey_actions.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <map>
#include <string>

namespace qelmor::app {

class HotkeysApi;

// The on-screen indicator of a shortcut's change: what it shows, and for how
// long. Each change shows it afresh; it goes kHotkeyIndicatorShown after the
// last one.
class HotkeyIndicator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shortcuts' controller")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString labelKey READ labelKey NOTIFY contentChanged)
    Q_PROPERTY(int value READ value NOTIFY contentChanged)
    Q_PROPERTY(bool toggle READ toggle NOTIFY contentChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    static constexpr Milliseconds kShownFor{1500};

    HotkeyIndicator(Scheduler& timers, QObject* parent) : QObject(parent), timers_(timers) {}

    bool shown() const { return shown_; }
    QString labelKey() const { return labelKey_; }
    int value() const { return value_; }
    bool toggle() const { return toggle_; }
    // The user's setting; off, nothing shows.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    void show(const QString& labelKey, int value, bool toggle);

signals:
    void shownChanged();
    void contentChanged();
    void enabledChanged();

private:
    void setShown(bool shown);

    Scheduler& timers_;
    TimerHandle hide_;
    bool shown_ = false;
    bool enabled_ = true;
    QString labelKey_;
    int value_ = 0;
    bool toggle_ = false;
};

// The user's global shortcuts: each action's keys from the preferences,
// held through the runner while the app runs, and each press run on the
// OSD controls (HotkeyActions). Permanent: the root starts it.
class HotkeyController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the root")
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // One entry per action, in the table's order: {name, labelKey, keys,
    // problemKey} (keys empty for none; problemKey the catalogue key of why
    // the last assignment was refused, empty when it was not).
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY shortcutsChanged)
    Q_PROPERTY(qelmor::app::HotkeyIndicator* indicator READ indicator CONSTANT)
public:
    using HotkeyAction = contracts::hotkey_actions::HotkeyAction;

    HotkeyController(HotkeysApi& api, DisplaySettingsController& osd, Scheduler& timers,
                     QObject* parent = nullptr);
    ~HotkeyController() override;

    void onInit() override;
    // Reads the step and the keys and holds each action's keys.
    QCoro::Task<void> load();

    // Whether this desktop lets the app hold shortcuts (known once loaded).
    bool available() const { return available_; }

    enum class Outcome {
        assigned,
        invalid,       // the text names no usable combination
        heldByAction,  // another of this app's actions has these keys
        heldByProgram, // another program holds them
        failed,
    };
    struct Assignment {
        Outcome outcome = Outcome::failed;
        // Why not: the parse's reason, the other action's name, the system's message.
        std::string reason;
    };
    // Gives the action these keys, kept in the preferences when held.
    QCoro::Task<Assignment> assign(HotkeyAction action, std::string keys);
    // The action has no keys any more.
    QCoro::Task<void> clear(HotkeyAction action);
    // The action's keys in their canonical text, empty for none.
    std::string keysOf(HotkeyAction action) const;

    QVariantList shortcuts() const;
    HotkeyIndicator* indicator() { return &indicator_; }
    // The indicator setting, kept in the preferences.
    Q_INVOKABLE void setIndicatorEnabled(bool enabled);
    // The page's key press for the row: Qt's key and modifiers, assigned
    // when they name a combination; a lone modifier press is no choice yet.
    Q_INVOKABLE void assignPressed(int row, int key, int modifiers);
    Q_INVOKABLE void clearRow(int row);

signals:
    void availableChanged();
    void shortcutsChanged();
    // A press changed a setting: what the on-screen indicator shows.
    void indicated(const QString& labelKey, int value, bool toggle);

private:
    void pressed(int id);

    HotkeysApi& api_;
    HotkeyActions actions_;
    HotkeyIndicator indicator_;
    std::map<HotkeyAction, std::string> keys_;
    std::map<HotkeyAction, std::string> problems_;
    bool available_ = false;
};

class HotkeyControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::HotkeyController* controller READ controller CONSTANT)
public:
    HotkeyControllerHandle() : ControllerHandle(typeid(HotkeyController)) {}
    HotkeyController* controller() { return static_cast<HotkeyController*>(acquired()); }
};

// The text form of a key the page saw ("Up", "F5", "B"), empty for keys a
// shortcut cannot use.
std::string HotkeyKeyName(int qtKey);

} // namespace qelmor::app
