#pragma once

#include "engine/binary_messenger.h"
#include "engine/standard_method_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace qelmor::engine {

// The answer to one method call. A handler answers exactly once: later
// answers are ignored, and a result dropped without an answer replies the
// error "no_reply" so the caller never waits forever.
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    // Shares the reply with its creator, which may still answer (first answer wins).
    explicit MethodResult(std::shared_ptr<BinaryReply> sharedReply);
    ~MethodResult();

    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& value = {});
    void error(const std::string& code, const std::string& message, const EncodableValue& details = {});
    void notImplemented();

    bool answered() const { return !*reply_; }

private:
    void answer(ByteBuffer envelope);
    std::shared_ptr<BinaryReply> reply_;
    int uncaughtAtCreation_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
using MethodReplyCallback = std::function<void(MethodReply reply)>;

// A named channel of method calls over a BinaryMessenger.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger& messenger, std::string name);

    const std::string& name() const { return name_; }

    // Undecodable messages are answered with the error "malformed_message";
    // a handler that throws answers "internal_error": nothing throws across
    // the channel.
    void setMethodCallHandler(MethodCallHandler handler);
    void clearMethodCallHandler();

    // `onReply` runs on the sending side's thread. A reply that cannot be
    // decoded arrives as the error "malformed_reply".
    void invokeMethod(const std::string& method, const EncodableValue& arguments,
                      MethodReplyCallback onReply = {});

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

} // namespace qelmor::engine
