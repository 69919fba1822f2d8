#include "app/core/method_channel_client.h"

#include "app/core/log.h"
#include "engine/channel_errors.h"

namespace qelmor::app {

// Resumes the awaiting coroutine with the reply, or with "no_reply" once the
// wait is over, whichever comes first; the other is dropped. A reply can
// arrive inside invokeMethod itself (synchronous hub in tests); then the
// coroutine never suspends and no timer starts.
class MethodChannelClient::ReplyAwaitable {
public:
    ReplyAwaitable(MethodChannelClient& client, std::string method, EncodableValue arguments)
        : client_(client), method_(std::move(method)), arguments_(std::move(arguments)),
          state_(std::make_shared<State>()) {}
    // The frame going (its task destroyed while waiting) ends the wait: a
    // late reply must not resume it.
    ~ReplyAwaitable() {
        if (state_) state_->handle = {};
    }
    ReplyAwaitable(ReplyAwaitable&&) = default;
    ReplyAwaitable& operator=(ReplyAwaitable&&) = delete;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle) {
        client_.channel_.invokeMethod(
            method_, arguments_,
            [state = state_, where = client_.name() + "." + method_](engine::MethodReply reply) {
                if (state->reply) {
                    Log::warning(where + ": answer after the wait was over, dropped");
                    return;
                }
                state->reply = std::move(reply);
                if (state->handle) std::exchange(state->handle, {}).resume();
            });
        if (state_->reply) return false;
        state_->handle = handle;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(client_.replyTimeout_);
        timeout_ = client_.timers_.singleShot(
            client_.replyTimeout_, [state = state_, message = method_ + ": no answer within " +
                                                              std::to_string(seconds.count()) + " s"] {
                if (state->reply) return;
                state->reply = engine::ErrorReply{engine::channel_error::kNoReply, message, {}};
                if (state->handle) std::exchange(state->handle, {}).resume();
            });
        return true;
    }

    engine::MethodReply await_resume() {
        timeout_.cancel();
        return std::move(*state_->reply);
    }

private:
    struct State {
        std::coroutine_handle<> handle; // set while suspended
        std::optional<engine::MethodReply> reply;
    };
    MethodChannelClient& client_;
    std::string method_;
    EncodableValue arguments_;
    std::shared_ptr<State> state_;
    TimerHandle timeout_;
};

QCoro::Task<EncodableValue> MethodChannelClient::invoke(std::string method, EncodableValue arguments) {
    engine::MethodReply reply = co_await ReplyAwaitable(*this, method, std::move(arguments));
    if (auto* value = std::get_if<EncodableValue>(&reply)) co_return std::move(*value);
    if (auto* error = std::get_if<engine::ErrorReply>(&reply)) {
        throw ChannelError(error->code, error->message, error->details);
    }
    throw ChannelNotImplemented(method);
}

} // namespace qelmor::app
