#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelmor::app {

// Writing and reading the few keys of an XDG autostart entry, escaped as the
// freedesktop.org Desktop Entry Specification requires.
namespace desktop_entry {

// A value of type string: backslash, newline, tab and carriage return
// escaped, a leading space as \s.
std::string escapeString(std::string_view value);
// The inverse of escapeString (unknown escapes are kept as they are).
std::string unescapeString(std::string_view value);

// One Exec argument: quoted when it holds a reserved character, with ", `, $
// and \ escaped inside the quotes, % doubled (field codes), then escaped as a
// string value. A program path of any content runs as exactly that program.
// `alwaysQuote` quotes it even when it holds no reserved character.
std::string execArgument(std::string_view argument, bool alwaysQuote = false);

// An Exec value: the program, always quoted, then one plain argument.
std::string execCommand(std::string_view program, std::string_view argument);

// The entry of an autostart program started with `argument`, "[Desktop Entry]" group only.
std::string autostartEntry(std::string_view name, std::string_view program, std::string_view argument);

// The raw (still escaped) value of `key` in the "[Desktop Entry]" group.
std::optional<std::string> value(std::string_view entry, std::string_view key);

// `entry` with the "[Desktop Entry]" group's `key` set to the raw `value`,
// in its place (appended to the group when absent); every other line kept.
std::string withValue(std::string_view entry, std::string_view key, std::string_view value);

// A file name for `name`: letters, digits, '.', '-' and '_' kept, anything
// else as '_', never empty, never "." or "..".
std::string fileNameFor(std::string_view name);

} // namespace desktop_entry

} // namespace qelmor::app
