/*
 * Sends display mode requests over one method channel client and passes the runner's change events
 * to a handler through the same client. The requests are coroutines that check the reply's type
 * before they return it. Events arrive through the callback that setDisplayModeChangedHandler
 * installs; an empty handler and the destructor both remove it.
 */
#include "app/channels/display_mode_api.h"

#include "app/core/channel_replies.h"

namespace qelmor::app {

namespace contract = contracts::display_mode;

DisplayModeApi::~DisplayModeApi() {
    client_.setMethodCallHandler(nullptr);
}

QCoro::Task<std::optional<std::string>> DisplayModeApi::getDisplayMode() {
    const std::string name = contract::method::kGetDisplayMode;
    const EncodableValue reply = co_await client_.invoke(name);
    // Null is a valid answer and is told apart from a value of another type, which throws below.
    if (reply.isNull()) co_return std::nullopt;
    const auto* mode = reply.getIf<std::string>();
    if (mode == nullptr) ThrowMalformedReply(name, "expected a string, got " + engine::describe(reply));
    co_return *mode;
}

QCoro::Task<bool> DisplayModeApi::rotateCloneSecondaryDisplay90(int64_t vendorId, int64_t productId) {
    const std::string name = contract::method::kRotateCloneSecondaryDisplay90;
    EncodableMap arguments{{EncodableValue(contract::key::kVendorId), ChannelInteger(vendorId)},
                           {EncodableValue(contract::key::kProductId), ChannelInteger(productId)}};
    co_return ReplyBoolOrFalse(name, co_await client_.invoke(name, std::move(arguments)));
}

void DisplayModeApi::setDisplayModeChangedHandler(ModeChangedHandler handler) {
    if (!handler) {
        client_.setMethodCallHandler(nullptr);
        return;
    }
    client_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            if (call.method == contract::method::kDisplayModeChanged) {
                const auto* mode = call.arguments.getIf<std::string>();
                // An argument that is not text still reaches the handler, as nullopt, so the
                // change itself is not lost.
                handler(mode ? std::optional<std::string>(*mode) : std::nullopt);
            }
            // The answer goes out after the handler has returned.
            result->success();
        });
}

} // namespace qelmor::app
