/*
 * Orders, compares, searches and prints the values that cross a channel. compare() is the one
 * source of order: operator< only reads its sign, and as EncodableMap is a std::map keyed by these
 * values, find() rests on that order too. Equality walks the values separately instead of going
 * through compare(). Both check the variant index before visiting, so the std::get inside the
 * visitor cannot meet another kind. describe() passes one stream down a recursion that follows the
 * nesting of lists and maps.
 */
#include "engine/encodable_value.h"

#include <algorithm>
#include <sstream>

namespace qelmor::engine {

const EncodableValue* EncodableValue::find(std::string_view key) const {
    const auto* map = getIf<EncodableMap>();
    if (map == nullptr) return nullptr;
    // Keys are values themselves, so the text is copied into a temporary string value for the
    // search. Only string keys can match: an int32_t key 1 is not found under "1".
    auto it = map->find(EncodableValue(std::string(key)));
    return it == map->end() ? nullptr : &it->second;
}

// One pass over both values: every element pair is compared once, so the
// cost is linear in the smaller value. (Deriving < from two calls of < per
// element, as std::lexicographical_compare does, doubles the work at every
// nesting level.)
int EncodableValue::compare(const EncodableValue& a, const EncodableValue& b) {
    // Kinds order by their position in Variant, whatever they hold: int32_t 5 comes before int64_t
    // 3, since index 2 is below index 3.
    if (a.value_.index() != b.value_.index()) return a.value_.index() < b.value_.index() ? -1 : 1;
    return std::visit(
        [&b](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                const size_t common = std::min(x.size(), y.size());
                for (size_t i = 0; i < common; ++i) {
                    if (const int order = compare(x[i], y[i]); order != 0) return order;
                }
                // With no difference in the common part the shorter list comes first: [1, 2]
                // against [1, 2, 0] gives -1, while [1, 3] against [1, 2, 0] has already returned
                // 1 at the second pair.
                return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                auto p = x.begin();
                auto q = y.begin();
                // Maps iterate in key order, so entries pair up by rank, and a key is weighed
                // before its value: {"a": 1, "b": 9} against {"a": 1, "c": 0} gives -1 at the
                // second key, and the 9 is not looked at.
                for (; p != x.end() && q != y.end(); ++p, ++q) {
                    if (const int order = compare(p->first, q->first); order != 0) return order;
                    if (const int order = compare(p->second, q->second); order != 0) return order;
                }
                return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
            } else {
                // Doubles keep their IEEE order: a NaN is neither less nor greater.
                return x < y ? -1 : (y < x ? 1 : 0);
            }
        },
        a.value_);
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
    // The width of an integer counts: int32_t 1 and int64_t 1 are unequal.
    if (a.value_.index() != b.value_.index()) return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                // The form with both end iterators returns false for lists of different length
                // instead of reading past the shorter one.
                return std::equal(x.begin(), x.end(), y.begin(), y.end());
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                    return p.first == q.first && p.second == q.second;
                });
            } else {
                // A NaN is unequal even to itself here, although compare() gives 0 for it.
                return x == y;
            }
        },
        a.value_);
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
    return EncodableValue::compare(a, b) < 0;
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
                // The suffix keeps the width visible: 5 prints as 5i32 or 5i64, while the double
                // 5.0 prints as plain 5.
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
