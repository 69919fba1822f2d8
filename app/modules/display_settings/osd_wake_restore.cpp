/*
 * Keeps the values the user sets on each monitor and gives them back when the monitor returns from
 * sleep with others. The controller's userValueSet signal feeds remember(), which updates the
 * memory and stores all of it as text; load() brings that text back. afterWake() reads the monitor
 * again, compares the answer with the memory and applies the rows that differ. It reaches the
 * controller only through the hooks built in attachTo().
 */
#include "app/modules/display_settings/osd_wake_restore.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/modules/display_settings/display_settings_controller.h"

namespace qelmor::app {

OsdWakeRestore::OsdWakeRestore(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

OsdWakeRestore* OsdWakeRestore::attachTo(DisplaySettingsController& controller) {
    DisplaySettingsController* osd = &controller;
    // The controller is the parent and so owns the result; the hooks can therefore hold a plain
    // pointer to it.
    auto* restore = new OsdWakeRestore(
        Hooks{
            [osd] { return osd->shownIdentity(); },
            [osd] { return osd->readShownMonitor(); },
            [osd] { return osd->shownValues(); },
            [osd](const std::string& row, double value) { osd->applyUserValue(row, value); },
            [osd] { osd->tellSuccess("osd_values_restored_message"); },
        },
        osd);
    // The restore object is the connection's context, so the slot is disconnected when that object
    // goes.
    connect(osd, &DisplaySettingsController::userValueSet, restore,
            [restore](const QString& identity, const QString& row, double value) {
                restore->remember(identity.toStdString(), row.toStdString(), value);
            });
    return restore;
}

QCoro::Task<void> OsdWakeRestore::load() {
    std::optional<std::string> text;
    try {
        text = co_await guarded(this, Sp::getString(sp_keys::kOsdUserValues));
    } catch (const std::exception& e) {
        Log::warning(std::string("OSD user values unreadable: ") + e.what());
    }
    // Values remembered before the stored ones came in are newer.
    OsdUserValues stored = text ? OsdUserValues::fromText(*text) : OsdUserValues{};
    if (!memory_.empty()) Log::info("OSD user values: set before they were loaded, the newer kept");
    if (memory_.empty()) memory_ = std::move(stored);
    loaded_ = true;
}

void OsdWakeRestore::remember(const std::string& identity, const std::string& row, double value) {
    memory_.remember(identity, row, value);
    // The text is built now, with the new value already in it, and moved into the task's own
    // parameter. The lambda captures nothing, so the task does not depend on the lambda object,
    // which is gone after this statement.
    spawn(
        [](std::string text) -> QCoro::Task<void> {
            co_await Sp::setString(sp_keys::kOsdUserValues, std::move(text));
        }(memory_.toText()),
        "OsdWakeRestore.save");
}

QCoro::Task<void> OsdWakeRestore::afterWake() {
    const std::optional<std::string> identity = hooks_.shownIdentity();
    const bool answered = co_await guarded(this, hooks_.readAll());
    // The identity was taken before the read, which can take a while. If another monitor is shown
    // by now, the values just read do not belong to the remembered identity, and nothing is
    // applied.
    if (!answered || !identity || identity != hooks_.shownIdentity()) co_return;
    bool enabled = true;
    try {
        const std::optional<bool> stored = co_await guarded(this, Sp::getBool(sp_keys::kReapplyOsdAfterWake));
        // A setting that was never stored counts as on, the same as one that cannot be read.
        enabled = stored.value_or(true);
    } catch (const std::exception& e) {
        Log::warning(std::string("restore-after-sleep setting unreadable, taken as on: ") + e.what());
    }
    if (!enabled) co_return;
    const auto writes = OsdUserValues::differing(memory_.of(*identity), hooks_.currentValues());
    if (writes.empty()) co_return;
    std::string rows;
    for (const auto& [row, value] : writes) {
        rows += (rows.empty() ? "" : ", ") + row + "=" + std::to_string(value);
        hooks_.apply(row, value);
    }
    Log::info("🔁 睡眠唤醒后显示器设置已改变，恢复用户的值: " + rows);
    hooks_.tellRestored();
}

} // namespace qelmor::app
