/*
 * Turns encoded values into terminal text, either one line of JSON or aligned columns. Append
 * walks a value recursively and adds to a single string, leaving text to AppendString and reals to
 * DoubleText. NumberText uses DoubleText as well, so a number reads the same in both forms.
 * PrintFields is PrintTable with two columns.
 */
#include "tools/qelmorctl/output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qelmor::ctl {

namespace {

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    // Read as unsigned, so bytes of 0x80 and above do not fall below 0x20 and UTF-8 sequences pass
    // through unchanged.
    for (const unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

std::string DoubleText(double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) return "null";
    // Whole values below 1e15 fit a long long exactly, so 50.0 prints as 50. Anything else gets 15
    // significant digits, which shows 0.1 as 0.1 rather than its binary tail; 1e15 itself prints
    // as 1e+15.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

void Append(std::string& out, const engine::EncodableValue& value) {
    using engine::EncodableList;
    using engine::EncodableMap;
    if (value.isNull()) {
        out += "null";
    } else if (const auto* flag = value.getIf<bool>()) {
        out += *flag ? "true" : "false";
    } else if (const auto whole = value.asInteger()) {
        out += std::to_string(*whole);
    } else if (const auto* real = value.getIf<double>()) {
        out += DoubleText(*real);
    } else if (const auto* text = value.getIf<std::string>()) {
        AppendString(out, *text);
    } else if (const auto* list = value.getIf<EncodableList>()) {
        out += '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i) out += ',';
            Append(out, (*list)[i]);
        }
        out += ']';
    } else if (const auto* map = value.getIf<EncodableMap>()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : *map) {
            if (!first) out += ',';
            first = false;
            const auto* name = key.getIf<std::string>();
            AppendString(out, name ? *name : engine::describe(key));
            out += ':';
            Append(out, item);
        }
        out += '}';
    }
}

// Display width of UTF-8 text, counting code points (the names we print
// are Latin or CJK-free enough for that to line columns up).
std::size_t Width(const std::string& text) {
    // Skips UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte "é" counts once.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::string ToJson(const engine::EncodableValue& value) {
    std::string out;
    Append(out, value);
    return out;
}

std::string NumberText(const engine::EncodableValue& value) {
    if (const auto whole = value.asInteger()) return std::to_string(*whole);
    if (const auto* real = value.getIf<double>()) return DoubleText(*real);
    // A missing value shows as a dash in text output, where ToJson writes null.
    if (value.isNull()) return "-";
    return engine::describe(value);
}

void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    // Two passes: the widths must be known from all rows before the first is printed. Rows may
    // differ in length, so widths grows as longer ones turn up.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], Width(row[i]));
        }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // In a column 6 wide, "abc" gets 6 - 3 + 2 = 5 spaces. The unsigned subtraction cannot
            // wrap, since the first pass made widths[i] at least this cell's width.
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        out << line << '\n';
    }
}

void PrintFields(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& [label, value] : fields)
        rows.push_back({label, value});
    PrintTable(out, rows);
}

} // namespace qelmor::ctl
