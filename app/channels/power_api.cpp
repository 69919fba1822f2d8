/*
 * Reads the power state on request and reports its changes, both over one method channel.
 * getPowerState and the change callback parse the same map through statusOf but differ on bad
 * input: the request throws, while the event is skipped. An empty handler and the destructor both
 * remove the callback.
 */
#include "app/channels/power_api.h"

#include "app/core/channel_replies.h"

#include <optional>

namespace qelmor::app {

namespace contract = contracts::power;

namespace {

// A missing key and a value that is not a bool both give nullopt, so neither can be mistaken for
// false.
std::optional<bool> flagOf(const EncodableMap& map, const char* key) {
    const auto found = map.find(EncodableValue(key));
    if (found == map.end()) return std::nullopt;
    const auto* flag = found->second.getIf<bool>();
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

std::optional<PowerStatus> statusOf(const EncodableValue& value) {
    const auto* map = value.getIf<EncodableMap>();
    if (map == nullptr) return std::nullopt;
    const auto sleeping = flagOf(*map, contract::key::kSystemSleeping);
    const auto displaysOn = flagOf(*map, contract::key::kDisplaysOn);
    // Half a status is no status: with only one of the two flags readable, the result is nullopt
    // and no default is filled in.
    if (!sleeping || !displaysOn) return std::nullopt;
    return PowerStatus{*sleeping, *displaysOn};
}

} // namespace

PowerApi::~PowerApi() {
    client_.setMethodCallHandler(nullptr);
}

QCoro::Task<PowerStatus> PowerApi::getPowerState() {
    const std::string name = contract::method::kGetPowerState;
    const EncodableValue reply = co_await client_.invoke(name);
    const std::optional<PowerStatus> status = statusOf(reply);
    if (!status)
        ThrowMalformedReply(name, "expected {systemSleeping, displaysOn}, got " + engine::describe(reply));
    co_return *status;
}

void PowerApi::setPowerStateChangedHandler(ChangedHandler handler) {
    if (!handler) {
        client_.setMethodCallHandler(nullptr);
        return;
    }
    client_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            if (call.method == contract::method::kPowerStateChanged) {
                const auto* map = call.arguments.getIf<EncodableMap>();
                const auto status = statusOf(call.arguments);
                // Without a map the iterator is only a placeholder; the test of map in the next
                // statement comes first, so it is neither compared nor read.
                const auto event =
                    map ? map->find(EncodableValue(contract::key::kEvent)) : EncodableMap::const_iterator{};
                const std::string* name =
                    map && event != map->end() ? event->second.getIf<std::string>() : nullptr;
                // The handler needs both a full status and an event name that is text. A call
                // without either is dropped, yet still answered with success below.
                if (status && name) handler(*name, *status);
            }
            result->success();
        });
}

} // namespace qelmor::app
