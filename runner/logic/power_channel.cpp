/*
 * Turns Windows power notices into a two-flag state, answers the app's request for it and sends an
 * event when it changes. onPowerEvent() feeds the tracker, which filters out repeats, and what
 * passes goes out with the full state and the event's name. The mutex guards the tracker, since
 * notices and requests may come from different threads.
 */
#include "runner/logic/power_channel.h"

namespace qelmor::runner {

namespace contract = contracts::power;
using platform::windows::PowerEvent;

namespace {

engine::EncodableMap stateMap(const PowerState& state) {
    return {
        {engine::EncodableValue(contract::key::kSystemSleeping),
         engine::EncodableValue(state.systemSleeping)},
        {engine::EncodableValue(contract::key::kDisplaysOn), engine::EncodableValue(state.displaysOn)},
    };
}

} // namespace

// Works on a copy and compares it with the current state. From the initial state, suspend sets
// systemSleeping and is returned; a first resume clears it and is returned; a second resume
// changes nothing and gives nothing. The two flags are independent: suspend leaves displaysOn as
// it was.
std::optional<PowerEvent> PowerStateTracker::apply(PowerEvent event) {
    PowerState next = state_;
    switch (event) {
    case PowerEvent::suspend:
        next.systemSleeping = true;
        break;
    case PowerEvent::resume:
        next.systemSleeping = false;
        break;
    case PowerEvent::displaysOff:
        next.displaysOn = false;
        break;
    case PowerEvent::displaysOn:
        next.displaysOn = true;
        break;
    }
    if (next == state_) return std::nullopt;
    state_ = next;
    return event;
}

const char* PowerEventName(PowerEvent event) {
    switch (event) {
    case PowerEvent::suspend:
        return contract::event::kSuspend;
    case PowerEvent::resume:
        return contract::event::kResume;
    case PowerEvent::displaysOff:
        return contract::event::kDisplaysOff;
    case PowerEvent::displaysOn:
        return contract::event::kDisplaysOn;
    }
    // Reached only for a value outside the enumerators.
    return contract::event::kDisplaysOn;
}

PowerChannel::PowerChannel(engine::BinaryMessenger& nativeMessenger)
    : channel_(nativeMessenger, contract::kChannel) {
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handle(call, *result);
        });
}

PowerChannel::~PowerChannel() {
    channel_.clearMethodCallHandler();
}

PowerState PowerChannel::state() const {
    // The mutex is not recursive, so state() must not be called with it already held.
    std::lock_guard lock(mutex_);
    return tracker_.state();
}

void PowerChannel::onPowerEvent(PowerEvent event) {
    PowerState state;
    {
        // Applying and copying under one lock makes the copy the state this very event produced.
        // The lock ends before the message is sent, so sending cannot hold up or deadlock a caller
        // of state().
        std::lock_guard lock(mutex_);
        if (!tracker_.apply(event)) return;
        state = tracker_.state();
    }
    engine::EncodableMap arguments = stateMap(state);
    arguments.emplace(engine::EncodableValue(contract::key::kEvent),
                      engine::EncodableValue(PowerEventName(event)));
    channel_.invokeMethod(contract::method::kPowerStateChanged, engine::EncodableValue(std::move(arguments)));
}

void PowerChannel::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == contract::method::kGetPowerState) {
        result.success(engine::EncodableValue(stateMap(state())));
        return;
    }
    result.notImplemented();
}

} // namespace qelmor::runner
