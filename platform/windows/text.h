#pragma once

// UTF-16 ↔ UTF-8 as Windows converts with CP_UTF8 and no flags: an unpaired
// surrogate (or, from UTF-8, an invalid sequence) becomes U+FFFD.

#include <string>
#include <string_view>

namespace qelmor::platform::windows {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// ASCII letters lowered / raised, other units unchanged: how the seam compares
// device names, registry paths and file names without case.
std::u16string AsciiLower(std::u16string_view text);
std::u16string AsciiUpper(std::u16string_view text);

} // namespace qelmor::platform::windows
