#pragma once

#include "app/core/controller_registry.h"
#include "app/modules/display_settings/hotkey_actions.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <map>
#include <string>

namespace qelmor::app {

class HotkeysApi;

// The user's global shortcuts: each action's keys from the preferences,
// held through the runner while the app runs, and each press run on the
// OSD controls (HotkeyActions). Permanent: the root starts it.
class HotkeyController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the root")
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    using HotkeyAction = contracts::hotkey_actions::HotkeyAction;

    HotkeyController(HotkeysApi& api, DisplaySettingsController& osd, QObject* parent = nullptr);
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

signals:
    void availableChanged();
    void shortcutsChanged();
    // A press changed a setting: what the on-screen indicator shows.
    void indicated(const QString& labelKey, int value, bool toggle);

private:
    void pressed(int id);

    HotkeysApi& api_;
    HotkeyActions actions_;
    std::map<HotkeyAction, std::string> keys_;
    bool available_ = false;
};

} // namespace qelmor::app
