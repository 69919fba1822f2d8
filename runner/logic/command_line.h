#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::runner {

// UTF-16 to UTF-8, strict: an unpaired surrogate makes the whole text
// unconvertible (nullopt), as WideCharToMultiByte does with WC_ERR_INVALID_CHARS.
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

using Utf16ToUtf8 = std::function<std::optional<std::string>(std::u16string_view)>;

// One element of a split command line; nullopt stands for a null element.
using SplitArgument = std::optional<std::u16string>;

// The arguments handed to the app: the split command line without its first
// element (the program path), each converted to UTF-8 in order. A null
// element or one that cannot be converted becomes an empty string, so one bad
// argument never shifts or drops the others.
std::vector<std::string> appArguments(const std::vector<SplitArgument>& splitCommandLine,
                                      const Utf16ToUtf8& convert = utf16ToUtf8);

// Elsewhere than Windows the arguments already arrive split and in UTF-8.
std::vector<std::string> appArguments(int argc, const char* const* argv);

#ifdef _WIN32
// WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS).
std::optional<std::string> utf16ToUtf8Win32(std::u16string_view text);

// `commandLine` (GetCommandLineW() in the program) split by CommandLineToArgvW
// and converted as above; empty when the split fails.
std::vector<std::string> appArgumentsFromCommandLine(const wchar_t* commandLine);
#endif

} // namespace qelmor::runner
