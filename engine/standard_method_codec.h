#pragma once

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qelmor::engine {

using ByteBuffer = std::vector<uint8_t>;

// Wire format of every channel message.
//
// A value is a one-byte tag followed by its payload; all numbers are
// little-endian, sizes are unsigned LEB128 (at most 5 bytes, at most 2^32-1):
//   0x00 null | 0x01 true | 0x02 false
//   0x03 int32 (4 bytes) | 0x04 int64 (8 bytes) | 0x06 double (IEEE 754, 8 bytes)
//   0x07 string: size, then that many UTF-8 bytes
//   0x0C list:   count, then count values
//   0x0D map:    count, then count (key value, item value) pairs
// Nesting is limited to kMaxNestingDepth levels.
//
// A method call is two values: the method name (a string) and the argument.
// A reply envelope is one of:
//   0x00, value                                  success
//   0x01, code (string), message (string or null), details (value)   error
//   no bytes at all                              not implemented
//
// Decoding never trusts a declared size: a string or a collection may not
// declare more elements than bytes remain, and trailing bytes are an error.
inline constexpr int kMaxNestingDepth = 64;

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct ErrorReply {
    std::string code;
    std::string message;
    EncodableValue details;
};

struct NotImplementedReply {};

// What a call answered: a value, an error, or "not implemented".
using MethodReply = std::variant<EncodableValue, ErrorReply, NotImplementedReply>;

class StandardMethodCodec {
public:
    static ByteBuffer encodeValue(const EncodableValue& value);
    static std::optional<EncodableValue> decodeValue(const uint8_t* data, size_t size);

    static ByteBuffer encodeMethodCall(const MethodCall& call);
    static std::optional<MethodCall> decodeMethodCall(const uint8_t* data, size_t size);

    static ByteBuffer encodeSuccessEnvelope(const EncodableValue& result);
    static ByteBuffer encodeErrorEnvelope(const std::string& code, const std::string& message,
                                          const EncodableValue& details = {});
    static ByteBuffer encodeNotImplementedEnvelope() { return {}; }

    // nullopt when the bytes are not a well-formed envelope.
    static std::optional<MethodReply> decodeEnvelope(const uint8_t* data, size_t size);
};

} // namespace qelmor::engine
