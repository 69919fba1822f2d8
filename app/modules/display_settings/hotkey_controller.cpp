#include "app/modules/display_settings/hotkey_controller.h"

#include "app/channels/hotkeys_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "platform/windows/hotkey.h"

#include <iterator>

namespace qelmor::app {

namespace hotkeys = contracts::hotkey_actions;

namespace {

// The channel id of an action: its row in the table.
int IdOf(hotkeys::HotkeyAction action) {
    for (std::size_t i = 0; i < hotkeys::kHotkeyActions.size(); ++i)
        if (hotkeys::kHotkeyActions[i].action == action) return static_cast<int>(i);
    return 0;
}

std::string KeyOf(hotkeys::HotkeyAction action) {
    return std::string(hotkeys::RowOf(action).preferenceKey);
}

} // namespace

HotkeyController::HotkeyController(HotkeysApi& api, DisplaySettingsController& osd, QObject* parent)
    : Controller(parent), api_(api), actions_(osd) {
    api_.setPressHandler([this](int id) { pressed(id); });
}

HotkeyController::~HotkeyController() {
    api_.setPressHandler(nullptr);
}

void HotkeyController::onInit() {
    spawn(load(), "HotkeyController.load");
}

QCoro::Task<void> HotkeyController::load() {
    const auto step = co_await guarded(this, Sp::getInt(std::string(hotkeys::kStepKey)));
    if (step) actions_.setStep(static_cast<int>(*step));
    bool available = false;
    try {
        available = co_await guarded(this, api_.isAvailable());
    } catch (const std::exception& error) {
        Log::debug(std::string("global shortcuts unavailable: ") + error.what());
    }
    available_ = available;
    emit availableChanged();
    if (!available_) co_return;
    for (const auto& row : hotkeys::kHotkeyActions) {
        const auto stored = co_await guarded(this, Sp::getString(std::string(row.preferenceKey)));
        if (!stored || stored->empty()) continue;
        const auto chord = platform::windows::ParseHotkeyChord(*stored);
        if (!chord) continue;
        const std::string keys = platform::windows::FormatHotkeyChord(*chord);
        try {
            co_await guarded(this, api_.registerKeys(IdOf(row.action), keys));
            keys_[row.action] = keys;
        } catch (const std::exception& error) {
            Log::debug("shortcut " + keys + " for " + std::string(row.name) + " not held: " + error.what());
        }
    }
    emit shortcutsChanged();
}

QCoro::Task<HotkeyController::Assignment> HotkeyController::assign(HotkeyAction action, std::string keys) {
    std::string reason;
    const auto chord = platform::windows::ParseHotkeyChord(keys, &reason);
    if (!chord) co_return Assignment{Outcome::invalid, reason};
    const std::string text = platform::windows::FormatHotkeyChord(*chord);
    for (const auto& [other, held] : keys_)
        if (other != action && held == text)
            co_return Assignment{Outcome::heldByAction, std::string(hotkeys::RowOf(other).name)};
    try {
        co_await guarded(this, api_.registerKeys(IdOf(action), text));
    } catch (const ChannelError& error) {
        // The id's earlier keys are gone with the refused call.
        keys_.erase(action);
        emit shortcutsChanged();
        if (error.code() == contracts::hotkeys::error::kTaken)
            co_return Assignment{Outcome::heldByProgram, error.message()};
        co_return Assignment{Outcome::failed, error.message()};
    }
    keys_[action] = text;
    emit shortcutsChanged();
    co_await guarded(this, Sp::setString(KeyOf(action), text));
    co_return Assignment{Outcome::assigned, {}};
}

QCoro::Task<void> HotkeyController::clear(HotkeyAction action) {
    keys_.erase(action);
    emit shortcutsChanged();
    try {
        co_await guarded(this, api_.unregisterKeys(IdOf(action)));
    } catch (const std::exception& error) {
        Log::debug(std::string("shortcut not released: ") + error.what());
    }
    co_await guarded(this, Sp::setString(KeyOf(action), std::string()));
}

std::string HotkeyController::keysOf(HotkeyAction action) const {
    const auto it = keys_.find(action);
    return it == keys_.end() ? std::string() : it->second;
}

void HotkeyController::pressed(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= hotkeys::kHotkeyActions.size()) return;
    const auto feedback = actions_.perform(hotkeys::kHotkeyActions[static_cast<std::size_t>(id)].action);
    emit indicated(
        QString::fromUtf8(feedback.labelKey.data(), static_cast<qsizetype>(feedback.labelKey.size())),
        feedback.value, feedback.toggle);
}

} // namespace qelmor::app
