#pragma once

#include "engine/standard_method_codec.h"

#include <functional>
#include <string>

namespace qelmor::engine {

// Answers one message. Must be called exactly once; the bytes are a reply
// envelope (see StandardMethodCodec).
using BinaryReply = std::function<void(ByteBuffer reply)>;
using BinaryMessageHandler = std::function<void(ByteBuffer message, BinaryReply reply)>;

// One side of the engine's message routing. Messages are bytes: whatever
// crosses is encoded on one side and decoded on the other.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Sends to the other side's handler for `channel`. `reply` (may be empty)
    // receives the answer on this side's thread; a channel without handler
    // answers "not implemented" (no bytes).
    virtual void send(const std::string& channel, ByteBuffer message, BinaryReply reply) = 0;

    // Installs (or, with an empty handler, removes) this side's handler.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

} // namespace qelmor::engine
