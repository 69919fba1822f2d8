#pragma once

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qelmor::plugins::panel_bridge {

// Channel arguments are a map with string keys. Any other argument value
// (absent, null, a list, ...) reads as an empty map, so its keys are all
// absent.
class Arguments {
public:
    explicit Arguments(const engine::EncodableValue& value)
        : map_(value.is<engine::EncodableMap>() ? &value : nullptr) {}

    // A 32-bit (sign-extended) or 64-bit integer; a value of any other type
    // (double, string, bool, null) counts as missing.
    std::optional<int64_t> integer(std::string_view key) const {
        if (map_ == nullptr) return std::nullopt;
        const engine::EncodableValue* value = map_->find(key);
        return value == nullptr ? std::nullopt : value->asInteger();
    }

private:
    const engine::EncodableValue* map_;
};

} // namespace qelmor::plugins::panel_bridge
