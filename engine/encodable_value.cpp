#include "engine/encodable_value.h"

#include <algorithm>
#include <sstream>

namespace qelmor::engine {

const EncodableValue* EncodableValue::find(std::string_view key) const {
    const auto* map = getIf<EncodableMap>();
    if (map == nullptr) return nullptr;
    auto it = map->find(EncodableValue(std::string(key)));
    return it == map->end() ? nullptr : &it->second;
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
    if (a.value_.index() != b.value_.index()) return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                return std::equal(x.begin(), x.end(), y.begin(), y.end());
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                    return p.first == q.first && p.second == q.second;
                });
            } else {
                return x == y;
            }
        },
        a.value_);
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
    if (a.value_.index() != b.value_.index()) return a.value_.index() < b.value_.index();
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                    [](const auto& p, const auto& q) {
                                                        if (p.first < q.first) return true;
                                                        if (q.first < p.first) return false;
                                                        return p.second < q.second;
                                                    });
            } else {
                return x < y;
            }
        },
        a.value_);
}

namespace {
void describeInto(std::ostringstream& out, const EncodableValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out << v << "i32";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out << v << "i64";
            } else if constexpr (std::is_same_v<T, double>) {
                out << v;
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << v << '"';
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out << '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out << ", ";
                    describeInto(out, v[i]);
                }
                out << ']';
            } else {
                out << '{';
                bool first = true;
                for (const auto& [key, item] : v) {
                    if (!first) out << ", ";
                    first = false;
                    describeInto(out, key);
                    out << ": ";
                    describeInto(out, item);
                }
                out << '}';
            }
        },
        value.variant());
}
} // namespace

std::string describe(const EncodableValue& value) {
    std::ostringstream out;
    describeInto(out, value);
    return out.str();
}

} // namespace qelmor::engine
