#pragma once

// How the app wrappers of the native channels build arguments and read
// replies, one rule for all of them: integers go out in the narrowest width
// that holds them (as the standard codec writes the app's integers; the
// native side reads either width), and a reply of the wrong shape reaches
// the caller as ChannelError "malformed_reply".

#include "app/core/method_channel_client.h"
#include "engine/channel_errors.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// A reply map with string keys, copied out of the reply.
using ReplyMap = std::map<std::string, EncodableValue>;

[[noreturn]] inline void ThrowMalformedReply(const std::string& method, const std::string& what) {
    throw ChannelError(engine::channel_error::kMalformedReply, method + ": " + what);
}

inline EncodableValue ChannelInteger(int64_t value) {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return EncodableValue(static_cast<int32_t>(value));
    return EncodableValue(value);
}

// Adds key: value when the value is given; left out (not sent as null) otherwise.
inline void PutIfGiven(EncodableMap& arguments, const char* key, const std::optional<int64_t>& value) {
    if (value) arguments[EncodableValue(key)] = ChannelInteger(*value);
}

inline ReplyMap ReplyMapOf(const std::string& method, const EncodableValue& value) {
    const auto* map = value.getIf<EncodableMap>();
    if (map == nullptr) ThrowMalformedReply(method, "expected a map, got " + engine::describe(value));
    ReplyMap copy;
    for (const auto& [key, item] : *map) {
        const auto* text = key.getIf<std::string>();
        if (text == nullptr) ThrowMalformedReply(method, "map key is not a string: " + engine::describe(key));
        copy.emplace(*text, item);
    }
    return copy;
}

inline std::vector<ReplyMap> ReplyMapListOf(const std::string& method, const EncodableValue& value) {
    const auto* list = value.getIf<EncodableList>();
    if (list == nullptr) ThrowMalformedReply(method, "expected a list, got " + engine::describe(value));
    std::vector<ReplyMap> maps;
    maps.reserve(list->size());
    for (const EncodableValue& element : *list)
        maps.push_back(ReplyMapOf(method, element));
    return maps;
}

// A null reply reads as nullopt.
inline std::optional<ReplyMap> OptionalReplyMapOf(const std::string& method, const EncodableValue& value) {
    if (value.isNull()) return std::nullopt;
    return ReplyMapOf(method, value);
}

inline bool ReplyBool(const std::string& method, const EncodableValue& value) {
    const auto* flag = value.getIf<bool>();
    if (flag == nullptr) ThrowMalformedReply(method, "expected a bool, got " + engine::describe(value));
    return *flag;
}

// A null reply reads as false.
inline bool ReplyBoolOrFalse(const std::string& method, const EncodableValue& value) {
    return value.isNull() ? false : ReplyBool(method, value);
}

} // namespace qelmor::app
