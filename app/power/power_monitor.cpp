#include "app/power/power_monitor.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "contracts/power.h"

namespace qelmor::app {

PowerMonitor::PowerMonitor(PowerApi& client, Scheduler& timers, QObject* parent)
    : QObject(parent), client_(client), timers_(timers) {}

PowerMonitor::~PowerMonitor() {
    client_.setPowerStateChangedHandler(nullptr);
}

QCoro::Task<void> PowerMonitor::start() {
    client_.setPowerStateChangedHandler(
        [this](std::string event, PowerStatus status) { onChanged(event, status); });
    try {
        const PowerStatus status = co_await guarded(this, client_.getPowerState());
        // An event that came meanwhile is newer than this answer.
        if (!settle_.active() && gate_.isOpen()) gate_.setOpen(!status.systemSleeping && status.displaysOn);
    } catch (const std::exception& e) {
        Log::warning(std::string("power state unavailable, DDC/CI is not held in sleep: ") + e.what());
    }
}

void PowerMonitor::onChanged(const std::string& event, PowerStatus status) {
    Log::info("power: " + event + " (system " + (status.systemSleeping ? "asleep" : "awake") + ", displays " +
              (status.displaysOn ? "on" : "off") + ")");
    if (event == contracts::power::event::kResume) wokeFromSleep_ = true;
    const bool opens = !status.systemSleeping && status.displaysOn;
    if (!opens) {
        settle_.cancel();
        gate_.setOpen(false);
        return;
    }
    settle_ = timers_.singleShot(kWakeSettle, [this] {
        gate_.setOpen(true);
        if (std::exchange(wokeFromSleep_, false)) emit resumed();
    });
}

} // namespace qelmor::app
