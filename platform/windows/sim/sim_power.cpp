// The simulated machine's power: sleep and wake, the displays' power, the
// power-setting registrations of a window.

#include "platform/windows/sim/sim_internal.h"

namespace qelmor::platform::windows::sim {

// Runs the handlers on the calling thread while holding their mutex. Callers release the state's
// mutex first, so a handler can ask systemAsleep or displaysOn, which take it.
void SimulatedWindows::State::raisePowerEvent(PowerEvent event) {
    std::lock_guard lock(powerHandlers->mutex);
    const auto current = powerHandlers->byId; // a handler may unsubscribe itself
    // Walks the copy but checks the live table, so a handler removed by an earlier one in the same
    // round is skipped. One added during the round waits for the next event.
    for (const auto& [id, handler] : current)
        if (powerHandlers->byId.count(id)) handler(event);
}

// Keeps an entry until it is unregistered. raisePowerEvent does not read this table; it calls the
// handlers added by subscribePowerEvent.
PowerNotifyHandle SimPower::RegisterPowerSettingNotification(WindowHandle hRecipient,
                                                             const Guid& PowerSettingGuid, uint32_t Flags) {
    CallScope call(state_, "RegisterPowerSettingNotification",
                   Hex(static_cast<uint32_t>(static_cast<uintptr_t>(hRecipient))) + " " + Hex(Flags));
    if (call.failsWithLastError()) return PowerNotifyHandle{};
    // Only window recipients are accepted, so a null window fails even with the right flag.
    if (Flags != kDeviceNotifyWindowHandle || hRecipient == WindowHandle{}) {
        SetLastError(kErrorInvalidParameter);
        return PowerNotifyHandle{};
    }
    const uintptr_t handle = state_.newHandle();
    state_.powerNotifications.emplace(handle, PowerSettingGuid);
    return PowerNotifyHandle{handle};
}

bool SimPower::UnregisterPowerSettingNotification(PowerNotifyHandle Handle) {
    CallScope call(state_, "UnregisterPowerSettingNotification", Hex(static_cast<uint32_t>(Handle)));
    if (call.failsWithLastError()) return false;
    if (state_.powerNotifications.erase(static_cast<uintptr_t>(Handle)) == 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

PowerEventSubscription SimulatedWindows::subscribePowerEvent(PowerEventHandler handler) {
    auto handlers = state_->powerHandlers;
    std::lock_guard lock(handlers->mutex);
    const uint64_t id = handlers->nextId++;
    handlers->byId.emplace(id, std::move(handler));
    // Holds a weak pointer, so a subscription may outlive the machine and then ends without doing
    // anything.
    return PowerEventSubscription([weak = std::weak_ptr(handlers), id] {
        if (auto alive = weak.lock()) {
            std::lock_guard lock(alive->mutex);
            alive->byId.erase(id);
        }
    });
}

void SimulatedWindows::suspendSystem() {
    {
        std::lock_guard lock(state_->mutex);
        // A machine already asleep raises no second suspend event.
        if (state_->asleep) return;
        state_->asleep = true;
    }
    state_->raisePowerEvent(PowerEvent::suspend);
}

void SimulatedWindows::resumeSystem() {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->asleep) return;
        state_->asleep = false;
        auto& world = state_->editWorld();
        // The reset happens under the same lock that ends the sleep and before the event, so a
        // resume handler already reads the factory values. Features without a factory value keep
        // theirs.
        for (auto& monitor : world.monitors) {
            if (!monitor.resetsOnWake) continue;
            for (auto& physical : monitor.physicalMonitors)
                for (auto& [code, feature] : physical.vcp)
                    if (feature.factory) feature.current = *feature.factory;
        }
    }
    state_->raisePowerEvent(PowerEvent::resume);
}

void SimulatedWindows::setDisplaysOn(bool on) {
    {
        std::lock_guard lock(state_->mutex);
        // Turning on displays that are already on compares false with false and returns without an
        // event.
        if (state_->displaysOff == !on) return;
        state_->displaysOff = !on;
    }
    state_->raisePowerEvent(on ? PowerEvent::displaysOn : PowerEvent::displaysOff);
}

bool SimulatedWindows::systemAsleep() const {
    std::lock_guard lock(state_->mutex);
    return state_->asleep;
}

bool SimulatedWindows::displaysOn() const {
    std::lock_guard lock(state_->mutex);
    return !state_->displaysOff;
}

// Accepts a key or a hardware id. The flag has no effect until the next resumeSystem.
bool SimulatedWindows::setResetsOnWake(const std::string& monitor, bool resets, std::string* error) {
    std::lock_guard lock(state_->mutex);
    auto& world = state_->editWorld();
    const int index = FindMonitor(world, monitor);
    if (index < 0) {
        if (error) *error = "no monitor \"" + monitor + "\"";
        return false;
    }
    world.monitors[index].resetsOnWake = resets;
    return true;
}

// Counts registrations that have not been unregistered yet, so a leaked one shows up here.
uint32_t SimulatedWindows::openPowerNotifications() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->powerNotifications.size());
}

} // namespace qelmor::platform::windows::sim
