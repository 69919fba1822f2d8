#pragma once

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qelmor::plugins {

// The argument of a channel call: a map with string keys. Any other value
// (absent, null, a list, ...) reads as an empty map, so its keys are all
// absent; a key of the wrong type reads as absent too.
class Arguments {
public:
    explicit Arguments(const engine::EncodableValue& value)
        : map_(value.is<engine::EncodableMap>() ? &value : nullptr) {}

    // Whether a map was sent at all (some channels answer a non-map differently).
    bool isMap() const { return map_ != nullptr; }

    // A 32-bit (sign-extended) or 64-bit integer; a double, string, bool or
    // null counts as missing.
    std::optional<int64_t> integer(std::string_view key) const {
        const engine::EncodableValue* value = find(key);
        return value == nullptr ? std::nullopt : value->asInteger();
    }

    // A double, or a 32- or 64-bit integer.
    std::optional<double> number(std::string_view key) const {
        const engine::EncodableValue* value = find(key);
        if (value == nullptr) return std::nullopt;
        if (const auto* real = value->getIf<double>()) return *real;
        if (const auto whole = value->asInteger()) return static_cast<double>(*whole);
        return std::nullopt;
    }

private:
    const engine::EncodableValue* find(std::string_view key) const {
        return map_ == nullptr ? nullptr : map_->find(key);
    }

    const engine::EncodableValue* map_;
};

} // namespace qelmor::plugins
