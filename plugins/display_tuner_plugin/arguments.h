#pragma once

#include "engine/encodable_value.h"

#include <optional>
#include <string_view>

namespace qelmor::plugins::display_tuner {

// Channel arguments arrive as a map with text keys; any other value reads as
// an empty map, and a key of the wrong type reads as absent.

// A 32- or 64-bit integer value.
inline std::optional<int64_t> IntegerArgument(const engine::EncodableValue& arguments, std::string_view key) {
    const engine::EncodableValue* value = arguments.find(key);
    return value == nullptr ? std::nullopt : value->asInteger();
}

// A double, or a 32- or 64-bit integer value.
inline std::optional<double> NumberArgument(const engine::EncodableValue& arguments, std::string_view key) {
    const engine::EncodableValue* value = arguments.find(key);
    if (value == nullptr) return std::nullopt;
    if (const auto* number = value->getIf<double>()) return *number;
    if (auto integer = value->asInteger()) return static_cast<double>(*integer);
    return std::nullopt;
}

} // namespace qelmor::plugins::display_tuner
