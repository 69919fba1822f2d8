/*
 * Loads the switch's stored value once asked and saves the user's changes in the background, with
 * changed() telling the page.
 */
#include "app/modules/settings/wake_restore_setting.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"

namespace qelmor::app {

QCoro::Task<void> WakeRestoreSetting::load() {
    std::optional<bool> stored;
    try {
        stored = co_await guarded(this, Sp::getBool(sp_keys::kReapplyOsdAfterWake));
    } catch (const std::exception& e) {
        Log::warning(std::string("restore-after-sleep setting unreadable, shown as on: ") + e.what());
    }
    if (chosen_) co_return;
    // An absent value and a failed read both arrive here as an empty optional and give true.
    enabled_ = stored.value_or(true);
    emit changed();
}

void WakeRestoreSetting::setEnabled(bool enabled) {
    chosen_ = true;
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    emit changed();
    Log::info(std::string("⚙️ 睡眠后恢复显示器设置: ") + (enabled ? "on" : "off"));
    // The value is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would be destroyed with the temporary lambda.
    spawn([](bool value) -> QCoro::Task<void> { co_await Sp::setBool(sp_keys::kReapplyOsdAfterWake, value); }(
                             enabled),
          "WakeRestoreSetting.save");
}

} // namespace qelmor::app
