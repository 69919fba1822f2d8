#pragma once

#include "app/core/scheduler.h"
#include "app/core/timing.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace qelmor::app {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The error reply of a channel call: code and message as the native side sent them.
class ChannelError : public std::runtime_error {
public:
    ChannelError(std::string code, std::string message, EncodableValue details = {})
        : std::runtime_error(code + ": " + message), code_(std::move(code)), message_(std::move(message)),
          details_(std::move(details)) {}
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    const EncodableValue& details() const { return details_; }

private:
    std::string code_;
    std::string message_;
    EncodableValue details_;
};

// The native side does not implement the method (or the channel).
class ChannelNotImplemented : public std::runtime_error {
public:
    explicit ChannelNotImplemented(const std::string& method)
        : std::runtime_error(method + ": not implemented") {}
};

// App side of a method channel. Calls are awaitable on the UI thread; the
// messenger must deliver replies on the thread that awaits.
//
// A call waits at most `replyTimeout` on `timers`: a native handler that
// keeps its result without answering ends the call with ChannelError
// "no_reply", and its answer, should it still come, is dropped.
class MethodChannelClient {
public:
    MethodChannelClient(engine::BinaryMessenger& messenger, std::string name, Scheduler& timers,
                        Milliseconds replyTimeout = timing::kChannelReplyTimeout)
        : channel_(messenger, std::move(name)), timers_(timers), replyTimeout_(replyTimeout) {}

    const std::string& name() const { return channel_.name(); }
    Milliseconds replyTimeout() const { return replyTimeout_; }

    // The decoded success value; throws ChannelError or ChannelNotImplemented.
    QCoro::Task<EncodableValue> invoke(std::string method, EncodableValue arguments = {});

    // Calls from the native side (events) arrive here, on the UI thread.
    void setMethodCallHandler(engine::MethodCallHandler handler) {
        channel_.setMethodCallHandler(std::move(handler));
    }

private:
    class ReplyAwaitable;
    engine::MethodChannel channel_;
    Scheduler& timers_;
    Milliseconds replyTimeout_;
};

} // namespace qelmor::app
