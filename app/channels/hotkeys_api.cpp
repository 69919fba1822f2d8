/*
 * Registers and releases shortcuts by id over a method channel and passes presses back to one
 * handler. Requests go out as coroutines, while presses come in through the callback that
 * setPressHandler installs on the same client. An empty handler and the destructor both remove
 * that callback.
 */
#include "app/channels/hotkeys_api.h"

#include "app/core/channel_replies.h"

namespace qelmor::app {

namespace contract = contracts::hotkeys;

HotkeysApi::~HotkeysApi() {
    client_.setMethodCallHandler(nullptr);
}

QCoro::Task<bool> HotkeysApi::isAvailable() {
    const std::string name = contract::method::kIsAvailable;
    co_return ReplyBoolOrFalse(name, co_await client_.invoke(name));
}

QCoro::Task<void> HotkeysApi::registerKeys(int id, std::string keys) {
    const std::string name = contract::method::kRegister;
    EncodableMap arguments{{EncodableValue(contract::key::kId), ChannelInteger(id)},
                           {EncodableValue(contract::key::kKeys), EncodableValue(std::move(keys))}};
    // The reply's value is not used: a refused shortcut shows up as an exception from invoke, and
    // a normal return means the call succeeded.
    co_await client_.invoke(name, std::move(arguments));
}

QCoro::Task<bool> HotkeysApi::unregisterKeys(int id) {
    const std::string name = contract::method::kUnregister;
    EncodableMap arguments{{EncodableValue(contract::key::kId), ChannelInteger(id)}};
    co_return ReplyBoolOrFalse(name, co_await client_.invoke(name, std::move(arguments)));
}

void HotkeysApi::setPressHandler(PressHandler handler) {
    if (!handler) {
        client_.setMethodCallHandler(nullptr);
        return;
    }
    client_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            if (call.method != contract::method::kOnPressed) {
                result->notImplemented();
                return;
            }
            const EncodableValue* id = call.arguments.find(contract::key::kId);
            const auto value = id ? id->asInteger() : std::nullopt;
            // Answered before the handler runs, so the runner gets its reply even when the id is
            // missing or out of range.
            result->success();
            // The range is checked on the 64-bit value, before the cast to int. Checked after it,
            // 4294967297 could pass as id 1.
            if (value && *value >= contract::kMinId && *value <= contract::kMaxId)
                handler(static_cast<int>(*value));
        });
}

} // namespace qelmor::app
