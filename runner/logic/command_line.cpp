#include "runner/logic/command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace qelmor::runner {

namespace {

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
            const char32_t low = text[++i];
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> appArguments(const std::vector<SplitArgument>& splitCommandLine,
                                      const Utf16ToUtf8& convert) {
    std::vector<std::string> arguments;
    if (splitCommandLine.empty()) return arguments;
    arguments.reserve(splitCommandLine.size() - 1);
    for (size_t i = 1; i < splitCommandLine.size(); ++i) {
        const SplitArgument& element = splitCommandLine[i];
        std::optional<std::string> converted;
        if (element) converted = element->empty() ? std::string() : convert(*element);
        arguments.push_back(converted.value_or(std::string()));
    }
    return arguments;
}

std::vector<std::string> appArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] == nullptr ? "" : argv[i]);
    return arguments;
}

#ifdef _WIN32

std::optional<std::string> utf16ToUtf8Win32(std::u16string_view text) {
    if (text.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int wideLength = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, wideLength, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, wideLength, out.data(), size, nullptr,
                            nullptr) != size)
        return std::nullopt;
    return out;
}

std::vector<std::string> appArgumentsFromCommandLine(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (split == nullptr) return {};
    std::vector<SplitArgument> elements;
    elements.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (split[i] == nullptr) {
            elements.emplace_back(std::nullopt);
        } else {
            elements.emplace_back(std::u16string(reinterpret_cast<const char16_t*>(split[i])));
        }
    }
    LocalFree(split);
    return appArguments(elements, utf16ToUtf8Win32);
}

#endif

} // namespace qelmor::runner
