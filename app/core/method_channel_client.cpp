#include "app/core/method_channel_client.h"

namespace qelmor::app {

// Resumes the awaiting coroutine with the reply. A reply can arrive inside
// invokeMethod itself (synchronous hub in tests); then the coroutine never
// suspends.
class MethodChannelClient::ReplyAwaitable {
public:
    ReplyAwaitable(engine::MethodChannel& channel, std::string method, EncodableValue arguments)
        : channel_(channel), method_(std::move(method)), arguments_(std::move(arguments)),
          state_(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle) {
        state_->handle = handle;
        channel_.invokeMethod(method_, arguments_, [state = state_](engine::MethodReply reply) {
            state->reply = std::move(reply);
            if (state->suspended) state->handle.resume();
        });
        if (state_->reply) return false;
        state_->suspended = true;
        return true;
    }

    engine::MethodReply await_resume() { return std::move(*state_->reply); }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<engine::MethodReply> reply;
        bool suspended = false;
    };
    engine::MethodChannel& channel_;
    std::string method_;
    EncodableValue arguments_;
    std::shared_ptr<State> state_;
};

QCoro::Task<EncodableValue> MethodChannelClient::invoke(std::string method, EncodableValue arguments) {
    engine::MethodReply reply = co_await ReplyAwaitable(channel_, method, std::move(arguments));
    if (auto* value = std::get_if<EncodableValue>(&reply)) co_return std::move(*value);
    if (auto* error = std::get_if<engine::ErrorReply>(&reply)) {
        throw ChannelError(error->code, error->message, error->details);
    }
    throw ChannelNotImplemented(method);
}

} // namespace qelmor::app
