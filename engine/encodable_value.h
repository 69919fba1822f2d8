#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qelmor::engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

// A value that can cross a channel. Integers keep their width: int32_t and
// int64_t are distinct alternatives on the wire, so a reader that wants "an
// integer" must use asInteger(), which accepts both.
//
// The variant is a member rather than a base: GCC 12 cannot check the
// three-way comparison constraints of a variant that contains itself.
class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, EncodableList,
                                 EncodableMap>;

    EncodableValue() = default;
    EncodableValue(bool v) : value_(v) {}
    EncodableValue(int32_t v) : value_(v) {}
    EncodableValue(int64_t v) : value_(v) {}
    EncodableValue(double v) : value_(v) {}
    EncodableValue(std::string v) : value_(std::move(v)) {}
    // Without these, a string literal would silently pick the bool alternative.
    EncodableValue(const char* text) : value_(std::string(text)) {}
    EncodableValue(std::string_view text) : value_(std::string(text)) {}
    EncodableValue(EncodableList v) : value_(std::move(v)) {}
    EncodableValue(EncodableMap v) : value_(std::move(v)) {}

    const Variant& variant() const { return value_; }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

    template <typename T> bool is() const { return std::holds_alternative<T>(value_); }

    // Pointer to the alternative T, or nullptr when the value holds another kind.
    template <typename T> const T* getIf() const { return std::get_if<T>(&value_); }

    // The alternative T; throws std::bad_variant_access for another kind.
    template <typename T> const T& get() const { return std::get<T>(value_); }
    template <typename T> T& get() { return std::get<T>(value_); }

    // The value as a 64-bit integer when it holds int32_t or int64_t.
    std::optional<int64_t> asInteger() const {
        if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
        if (const auto* v = std::get_if<int64_t>(&value_)) return *v;
        return std::nullopt;
    }

    // Map lookup by string key; nullptr when this is no map or the key is absent.
    const EncodableValue* find(std::string_view key) const;

    friend bool operator==(const EncodableValue& a, const EncodableValue& b);
    // Strict weak order: by kind first, then by value (maps need keys ordered).
    friend bool operator<(const EncodableValue& a, const EncodableValue& b);
    // Negative, zero or positive as `a` orders before, with or after `b`;
    // linear in the size of the smaller value.
    static int compare(const EncodableValue& a, const EncodableValue& b);

private:
    Variant value_;
};

// Short, single-line rendering for logs and test failure messages.
std::string describe(const EncodableValue& value);

} // namespace qelmor::engine
