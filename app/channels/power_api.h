#pragma once

#include "app/core/method_channel_client.h"
#include "contracts/power.h"

#include <qcorotask.h>

#include <functional>
#include <string>

namespace qelmor::app {

// The machine's power as the runner reports it.
struct PowerStatus {
    bool systemSleeping = false;
    bool displaysOn = true;
    friend bool operator==(const PowerStatus&, const PowerStatus&) = default;
};

// App side of the runner's channel "com.qelmor.desktop/power": the state now
// and each change. Channel errors reach the caller; none is caught here.
class PowerApi {
public:
    static constexpr const char* kChannelName = contracts::power::kChannel;

    PowerApi(engine::BinaryMessenger& messenger, Scheduler& timers)
        : client_(messenger, kChannelName, timers) {}
    ~PowerApi();

    PowerApi(const PowerApi&) = delete;
    PowerApi& operator=(const PowerApi&) = delete;

    QCoro::Task<PowerStatus> getPowerState();

    // Receives every "powerStateChanged" event on the UI thread: the event's
    // name (contracts::power::event) and the state after it. An event of the
    // wrong shape is dropped. An empty function stops listening.
    using ChangedHandler = std::function<void(std::string event, PowerStatus status)>;
    void setPowerStateChangedHandler(ChangedHandler handler);

private:
    MethodChannelClient client_;
};

} // namespace qelmor::app
