#pragma once

// The error codes the channel machinery answers by itself, beside the codes
// of each channel's contract: a caller tells them apart from what the
// handler said.
namespace qelmor::engine::channel_error {

// The handler threw: nothing throws across a channel.
inline constexpr const char* kInternalError = "internal_error";
// The handler let its result go unanswered, the message was never
// delivered, or (app side) the reply did not come in time.
inline constexpr const char* kNoReply = "no_reply";
// The reply could not be decoded, or (app side) it has the wrong shape.
inline constexpr const char* kMalformedReply = "malformed_reply";
// The method call sent could not be decoded.
inline constexpr const char* kMalformedMessage = "malformed_message";

inline constexpr const char* kNoReplyMessage = "The handler did not answer";
inline constexpr const char* kUnknownExceptionMessage = "unknown exception";
inline constexpr const char* kMalformedReplyMessage = "The reply could not be decoded";
inline constexpr const char* kMalformedMessageMessage = "The method call could not be decoded";

} // namespace qelmor::engine::channel_error
