#pragma once

#include "contracts/power.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/windows/power.h"

#include <mutex>
#include <optional>

namespace qelmor::runner {

struct PowerState {
    bool systemSleeping = false;
    bool displaysOn = true;
    friend bool operator==(const PowerState&, const PowerState&) = default;
};

// The machine's power state from the notices Windows sends. Notices that
// change nothing are dropped: Windows sends PBT_APMRESUMEAUTOMATIC on every
// wake and PBT_APMRESUMESUSPEND after it when a person woke the machine, and
// the display state again at each registration.
class PowerStateTracker {
public:
    // The event when it changed the state, else nothing.
    std::optional<platform::windows::PowerEvent> apply(platform::windows::PowerEvent event);
    PowerState state() const { return state_; }

private:
    PowerState state_;
};

// The runner's power channel: the app asks for the state and is told of each
// change. Events may come from any thread; the runner posts them to the
// platform thread, where the channel's calls are answered too.
class PowerChannel {
public:
    explicit PowerChannel(engine::BinaryMessenger& nativeMessenger);
    // No more calls are answered and no events sent once the channel is gone.
    ~PowerChannel();

    PowerChannel(const PowerChannel&) = delete;
    PowerChannel& operator=(const PowerChannel&) = delete;

    // Sends "powerStateChanged" when the event changes the state.
    void onPowerEvent(platform::windows::PowerEvent event);
    PowerState state() const;

private:
    void handle(const engine::MethodCall& call, engine::MethodResult& result);

    engine::MethodChannel channel_;
    mutable std::mutex mutex_;
    PowerStateTracker tracker_;
};

// The event's name on the channel (contracts::power::event).
const char* PowerEventName(platform::windows::PowerEvent event);

} // namespace qelmor::runner
