#include "app/shell/auto_start/desktop_entry.h"

#include <sstream>

namespace qelmor::app::desktop_entry {

namespace {

// Reserved characters of an Exec argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string escapeString(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescapeString(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 's':
            out += ' ';
            break;
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

std::string execArgument(std::string_view argument, bool alwaysQuote) {
    std::string quoted;
    const bool needsQuotes =
        alwaysQuote || argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    if (needsQuotes) quoted += '"';
    for (char c : argument) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (needsQuotes) quoted += '"';
    return escapeString(quoted);
}

std::string execCommand(std::string_view program, std::string_view argument) {
    return execArgument(program, true) + " " + execArgument(argument);
}

std::string autostartEntry(std::string_view name, std::string_view program, std::string_view argument) {
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + escapeString(name) + "\n";
    entry += "Exec=" + execCommand(program, argument) + "\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

std::optional<std::string> value(std::string_view entry, std::string_view key) {
    std::istringstream lines{std::string(entry)};
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (trimmed(text.substr(0, equals)) == key) return std::string(trimmed(text.substr(equals + 1)));
    }
    return std::nullopt;
}

std::string withValue(std::string_view entry, std::string_view key, std::string_view value) {
    std::istringstream lines{std::string(entry)};
    std::string line;
    std::string out;
    bool inMainGroup = false;
    bool written = false;
    const std::string replacement = std::string(key) + "=" + std::string(value) + "\n";
    while (std::getline(lines, line)) {
        const std::string_view text = trimmed(line);
        if (!text.empty() && text.front() == '[') {
            if (inMainGroup && !written) {
                out += replacement;
                written = true;
            }
            inMainGroup = text == "[Desktop Entry]";
        } else if (inMainGroup && !written && !text.empty() && text.front() != '#') {
            const size_t equals = text.find('=');
            if (equals != std::string_view::npos && trimmed(text.substr(0, equals)) == key) {
                out += replacement;
                written = true;
                continue;
            }
        }
        out += line + "\n";
    }
    if (!written) out += (inMainGroup ? "" : "[Desktop Entry]\n") + replacement;
    return out;
}

std::string fileNameFor(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        out += kept ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

} // namespace qelmor::app::desktop_entry
