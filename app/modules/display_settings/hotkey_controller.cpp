/*
 * Keeps the user's global shortcuts registered through the hotkeys channel and turns each press
 * into an OSD change and its on-screen notice. load() restores the settings and the keys from the
 * preferences; assign() and clear() change an action's keys in the channel, in keys_ and in the
 * preferences; pressed() leads a channel id back to its action. That id is the action's index in
 * kHotkeyActions, which is also the row number the page passes and the order shortcuts() lists.
 * keys_ holds what the channel accepted, problems_ the latest refusal of an action, and
 * shortcutsChanged announces changes to either.
 */
#include "app/modules/display_settings/hotkey_controller.h"

#include "app/channels/hotkeys_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "platform/windows/hotkey.h"

#include <map>

#include <QVariantMap>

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

void HotkeyIndicator::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) {
        // Switching off hides a notice already on screen at once, so its pending hide has nothing
        // left to do.
        hide_.cancel();
        setShown(false);
    }
    emit enabledChanged();
}

void HotkeyIndicator::show(const QString& labelKey, int value, bool toggle) {
    if (!enabled_) return;
    labelKey_ = labelKey;
    value_ = value;
    toggle_ = toggle;
    // The content is announced before the notice appears, so it does not come up with the previous
    // press's label and value.
    emit contentChanged();
    setShown(true);
    hide_ = timers_.singleShot(kShownFor, [this] { setShown(false); });
}

void HotkeyIndicator::setShown(bool shown) {
    // A further press while the notice is up changes its content but emits no second shownChanged.
    if (shown_ == shown) return;
    shown_ = shown;
    emit shownChanged();
}

HotkeyController::HotkeyController(HotkeysApi& api, DisplaySettingsController& osd, Scheduler& timers,
                                   QObject* parent)
    : Controller(parent), api_(api), actions_(osd), indicator_(timers, this) {
    api_.setPressHandler([this](int id) { pressed(id); });
}

HotkeyController::~HotkeyController() {
    // The handler captures this, so it is taken away before the members that pressed() uses are
    // destroyed.
    api_.setPressHandler(nullptr);
}

void HotkeyController::onInit() {
    spawn(load(), "HotkeyController.load");
}

QCoro::Task<void> HotkeyController::load() {
    const auto step = co_await guarded(this, Sp::getInt(std::string(hotkeys::kStepKey)));
    // Without a stored step the default stays; setStep() clamps a stored number that is out of
    // range.
    if (step) actions_.setStep(static_cast<int>(*step));
    const auto indicator = co_await guarded(this, Sp::getBool(std::string(hotkeys::kIndicatorKey)));
    if (indicator) indicator_.setEnabled(*indicator);
    bool available = false;
    try {
        available = co_await guarded(this, api_.isAvailable());
    } catch (const std::exception& error) {
        // A failed query counts as not available: the flag keeps its false and the load goes on to
        // announce it.
        Log::debug(std::string("global shortcuts unavailable: ") + error.what());
    }
    available_ = available;
    emit availableChanged();
    // Nothing is registered here, and the stored keys are left as they are.
    if (!available_) co_return;
    for (const auto& row : hotkeys::kHotkeyActions) {
        const auto stored = co_await guarded(this, Sp::getString(std::string(row.preferenceKey)));
        if (!stored || stored->empty()) continue;
        const auto chord = platform::windows::ParseHotkeyChord(*stored);
        if (!chord) continue;
        // Brought to the canonical text, because assign() finds duplicates by comparing these
        // strings.
        const std::string keys = platform::windows::FormatHotkeyChord(*chord);
        // Caught per row, so one refused combination does not keep the remaining actions from
        // getting theirs. Its preference stays, and the next load tries it again.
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
    // Records why the assignment failed for the page to show and builds the result. The problem
    // stays until a later assignment succeeds, another refusal replaces it or the action is
    // cleared.
    const auto refuse = [this, action](Outcome outcome, std::string why, const char* problemKey) {
        problems_[action] = problemKey;
        emit shortcutsChanged();
        return Assignment{outcome, std::move(why)};
    };
    const auto chord = platform::windows::ParseHotkeyChord(keys, &reason);
    if (!chord) co_return refuse(Outcome::invalid, reason, "shortcut_invalid");
    const std::string text = platform::windows::FormatHotkeyChord(*chord);
    for (const auto& [other, held] : keys_)
        if (other != action && held == text)
            co_return refuse(Outcome::heldByAction, std::string(hotkeys::RowOf(other).name),
                             "shortcut_taken_by_action");
    try {
        co_await guarded(this, api_.registerKeys(IdOf(action), text));
    } catch (const ChannelError& error) {
        // The id's earlier keys are gone with the refused call.
        keys_.erase(action);
        if (error.code() == contracts::hotkeys::error::kTaken)
            co_return refuse(Outcome::heldByProgram, error.message(), "shortcut_taken_by_program");
        co_return refuse(Outcome::failed, error.message(), "shortcut_failed");
    }
    // Reached only once the channel has accepted the keys, so a refused combination gets neither
    // into keys_ nor into the preferences.
    keys_[action] = text;
    problems_.erase(action);
    emit shortcutsChanged();
    co_await guarded(this, Sp::setString(KeyOf(action), text));
    co_return Assignment{Outcome::assigned, {}};
}

QCoro::Task<void> HotkeyController::clear(HotkeyAction action) {
    // The page sees the row empty at once, without waiting for the channel.
    keys_.erase(action);
    problems_.erase(action);
    emit shortcutsChanged();
    try {
        co_await guarded(this, api_.unregisterKeys(IdOf(action)));
    } catch (const std::exception& error) {
        // Only logged: the preference below must still be emptied, or the next load would register
        // the keys again.
        Log::debug(std::string("shortcut not released: ") + error.what());
    }
    // load() skips an empty text, so the action starts without keys next time.
    co_await guarded(this, Sp::setString(KeyOf(action), std::string()));
}

std::string HotkeyController::keysOf(HotkeyAction action) const {
    const auto it = keys_.find(action);
    return it == keys_.end() ? std::string() : it->second;
}

void HotkeyController::pressed(int id) {
    // The id becomes a table index below, so one outside the table is dropped.
    if (id < 0 || static_cast<std::size_t>(id) >= hotkeys::kHotkeyActions.size()) return;
    const auto feedback = actions_.perform(hotkeys::kHotkeyActions[static_cast<std::size_t>(id)].action);
    // The label is a string_view, which need not end in a null, so its length is passed along.
    const QString label =
        QString::fromUtf8(feedback.labelKey.data(), static_cast<qsizetype>(feedback.labelKey.size()));
    indicator_.show(label, feedback.value, feedback.toggle);
    // Emitted even while the indicator is switched off, when show() returns without doing
    // anything.
    emit indicated(label, feedback.value, feedback.toggle);
}

QVariantList HotkeyController::shortcuts() const {
    QVariantList rows;
    // Built from the table on each read, so an action without keys still has its row.
    for (const auto& row : hotkeys::kHotkeyActions) {
        const auto problem = problems_.find(row.action);
        rows.append(QVariantMap{
            {QStringLiteral("name"),
             QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()))},
            {QStringLiteral("labelKey"),
             QString::fromUtf8(row.labelKey.data(), static_cast<qsizetype>(row.labelKey.size()))},
            {QStringLiteral("keys"), QString::fromStdString(keysOf(row.action))},
            {QStringLiteral("problemKey"),
             problem == problems_.end() ? QString() : QString::fromStdString(problem->second)},
        });
    }
    return rows;
}

void HotkeyController::assignPressed(int row, int key, int modifiers) {
    if (row < 0 || static_cast<std::size_t>(row) >= hotkeys::kHotkeyActions.size()) return;
    const std::string name = HotkeyKeyName(key);
    if (name.empty()) return;
    std::string text;
    // Builds the text that assign() parses: Key_B with Control and Alt gives "Ctrl+Alt+B".
    if (modifiers & Qt::ControlModifier) text += "Ctrl+";
    if (modifiers & Qt::AltModifier) text += "Alt+";
    if (modifiers & Qt::ShiftModifier) text += "Shift+";
    if (modifiers & Qt::MetaModifier) text += "Win+";
    // The lambda takes its values as parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures would go with the temporary lambda at the first suspension.
    // The Assignment is dropped, as the page learns of a refusal through problemKey.
    spawn(
        [](HotkeyController* self, HotkeyAction action, std::string keys) -> QCoro::Task<void> {
            co_await self->assign(action, std::move(keys));
        }(this, hotkeys::kHotkeyActions[static_cast<std::size_t>(row)].action, text + name),
        "HotkeyController.assign");
}

void HotkeyController::setIndicatorEnabled(bool enabled) {
    // Takes effect immediately; the preference is written by the task that follows.
    indicator_.setEnabled(enabled);
    spawn(
        [](HotkeyController* self, bool on) -> QCoro::Task<void> {
            co_await guarded(self, Sp::setBool(std::string(hotkeys::kIndicatorKey), on));
        }(this, enabled),
        "HotkeyController.setIndicatorEnabled");
}

void HotkeyController::clearRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= hotkeys::kHotkeyActions.size()) return;
    spawn(clear(hotkeys::kHotkeyActions[static_cast<std::size_t>(row)].action), "HotkeyController.clear");
}

std::string HotkeyKeyName(int qtKey) {
    // Qt's codes for these keys equal their ASCII characters, so the cast alone gives the name:
    // Key_B is 0x42, "B".
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return std::string(1, static_cast<char>(qtKey));
    // The F key codes are consecutive: Key_F5 lies 4 after Key_F1, and adding 1 gives "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return "F" + std::to_string(qtKey - Qt::Key_F1 + 1);
    static const std::map<int, const char*> kNamed{
        {Qt::Key_Space, "Space"},
        {Qt::Key_PageUp, "PageUp"},
        {Qt::Key_PageDown, "PageDown"},
        {Qt::Key_End, "End"},
        {Qt::Key_Home, "Home"},
        {Qt::Key_Left, "Left"},
        {Qt::Key_Up, "Up"},
        {Qt::Key_Right, "Right"},
        {Qt::Key_Down, "Down"},
        {Qt::Key_Insert, "Insert"},
        {Qt::Key_Delete, "Delete"},
        {Qt::Key_VolumeMute, "VolumeMute"},
        {Qt::Key_VolumeDown, "VolumeDown"},
        {Qt::Key_VolumeUp, "VolumeUp"},
        {Qt::Key_Semicolon, ";"},
        {Qt::Key_Equal, "="},
        {Qt::Key_Comma, ","},
        {Qt::Key_Minus, "-"},
        {Qt::Key_Period, "."},
        {Qt::Key_Slash, "/"},
        {Qt::Key_QuoteLeft, "`"},
        {Qt::Key_BracketLeft, "["},
        {Qt::Key_Backslash, "\\"},
        {Qt::Key_BracketRight, "]"},
        {Qt::Key_Apostrophe, "'"},
    };
    const auto it = kNamed.find(qtKey);
    // Keys not listed, lone modifiers among them, give an empty name, on which assignPressed()
    // ignores the press.
    return it == kNamed.end() ? std::string() : it->second;
}

} // namespace qelmor::app
