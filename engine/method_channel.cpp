/*
 * Carries method calls over a BinaryMessenger, encoding calls and answers on one side and decoding
 * them on the other. For an incoming call, the installed lambda shares one reply function between
 * the MethodResult given to the handler and its own catch blocks. Whoever answers first empties
 * that function, and the rest find it empty and do nothing. For an outgoing call, invokeMethod()
 * wraps the callback so that it receives a decoded reply or an error.
 */
#include "engine/method_channel.h"

#include "engine/channel_errors.h"

#include <exception>

namespace qelmor::engine {

MethodResult::MethodResult(BinaryReply reply)
    : MethodResult(std::make_shared<BinaryReply>(std::move(reply))) {}

// The count of exceptions in flight is kept so the destructor can spot a new one: 0 here and 1
// there means the handler is being unwound, and answering "no_reply" then would beat the catch
// block to the reply.
MethodResult::MethodResult(std::shared_ptr<BinaryReply> sharedReply)
    : reply_(std::move(sharedReply)), uncaughtAtCreation_(std::uncaught_exceptions()) {}

MethodResult::~MethodResult() {
    // Destroyed by a handler's exception: the channel answers with the error.
    if (std::uncaught_exceptions() > uncaughtAtCreation_) return;
    if (*reply_)
        answer(StandardMethodCodec::encodeErrorEnvelope(channel_error::kNoReply,
                                                        channel_error::kNoReplyMessage));
}

void MethodResult::success(const EncodableValue& value) {
    answer(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string& code, const std::string& message, const EncodableValue& details) {
    answer(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() {
    answer(StandardMethodCodec::encodeNotImplementedEnvelope());
}

void MethodResult::answer(ByteBuffer envelope) {
    if (!*reply_) return;
    // The reply is moved out and cleared before it runs, so a call that leads back here already
    // counts as answered. The explicit null is needed because a moved-from std::function may still
    // hold something.
    auto reply = std::move(*reply_);
    *reply_ = nullptr;
    reply(std::move(envelope));
}

namespace {
// Lets the catch blocks answer through the same shared function; it does nothing when the handler
// had answered before it threw.
void answerOnce(BinaryReply& reply, ByteBuffer envelope) {
    if (!reply) return;
    auto once = std::move(reply);
    reply = nullptr;
    once(std::move(envelope));
}
} // namespace

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // An empty handler must not be wrapped: the lambda around it would be a non-empty handler, and
    // each call would throw and answer "internal_error".
    if (!handler) {
        clearMethodCallHandler();
        return;
    }
    // The lambda owns the handler but does not refer to this channel, so destroying the channel
    // does not remove it; clearMethodCallHandler() does.
    messenger_.setMessageHandler(name_, [handler = std::move(handler)](ByteBuffer message,
                                                                       BinaryReply reply) {
        auto call = StandardMethodCodec::decodeMethodCall(message.data(), message.size());
        if (!call) {
            reply(StandardMethodCodec::encodeErrorEnvelope(channel_error::kMalformedMessage,
                                                           channel_error::kMalformedMessageMessage));
            return;
        }
        // Shared ownership lets a handler keep its result and answer after this lambda has
        // returned.
        auto shared = std::make_shared<BinaryReply>(std::move(reply));
        try {
            handler(*call, std::make_unique<MethodResult>(shared));
        } catch (const std::exception& e) {
            answerOnce(*shared,
                       StandardMethodCodec::encodeErrorEnvelope(channel_error::kInternalError, e.what()));
        } catch (...) {
            answerOnce(*shared, StandardMethodCodec::encodeErrorEnvelope(
                                    channel_error::kInternalError, channel_error::kUnknownExceptionMessage));
        }
    });
}

void MethodChannel::clearMethodCallHandler() {
    messenger_.setMessageHandler(name_, nullptr);
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 MethodReplyCallback onReply) {
    auto bytes = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    BinaryReply reply;
    // Without a callback the reply stays empty, and nothing is decoded for this call.
    if (onReply) {
        reply = [onReply = std::move(onReply)](ByteBuffer envelope) {
            auto decoded = StandardMethodCodec::decodeEnvelope(envelope.data(), envelope.size());
            if (!decoded) {
                onReply(
                    ErrorReply{channel_error::kMalformedReply, channel_error::kMalformedReplyMessage, {}});
                return;
            }
            onReply(std::move(*decoded));
        };
    }
    messenger_.send(name_, std::move(bytes), std::move(reply));
}

} // namespace qelmor::engine
