/*
 * Checks how a Windows command line becomes the app's argument list: UTF-16 is converted to UTF-8,
 * and the program path is dropped while the other arguments keep their order. The conversion is
 * handed in as a function, so the table tests run their cases once for each converter that
 * converters() lists. On Windows one more test takes a raw command line through the whole path.
 */
#include "runner/logic/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelmor::runner;

namespace {

// Both converters must follow the same rule; on Windows the real one is checked too.
std::vector<std::pair<const char*, Utf16ToUtf8>> converters() {
    std::vector<std::pair<const char*, Utf16ToUtf8>> list{{"portable", utf16ToUtf8}};
#ifdef _WIN32
    list.emplace_back("WideCharToMultiByte", utf16ToUtf8Win32);
#endif
    return list;
}

} // namespace

TEST(Utf16ToUtf8, ConvertsEveryEncodingLengthAndRejectsUnpairedSurrogates) {
    struct Case {
        std::u16string input;
        // nullopt means the whole input is refused. That differs from the empty string, which is
        // the successful result for empty input.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {u"", std::string()},
        {u"--debug", std::string("--debug")},
        {u"\u00e9\u4e2d", std::string("\xc3\xa9\xe4\xb8\xad")},     // two- and three-byte forms
        {u"\U0001F5A5", std::string("\xf0\x9f\x96\xa5")},           // surrogate pair → four bytes
        {std::u16string(u"a") + char16_t(0xD800), std::nullopt},    // high surrogate at the end
        {std::u16string(1, char16_t(0xDC00)) + u"b", std::nullopt}, // lone low surrogate
        {std::u16string(u"x") + char16_t(0xD83D) + u"y",
         std::nullopt}, // high surrogate before a non-low unit
    };
    for (const auto& [name, convert] : converters()) {
        for (const Case& c : cases) {
            EXPECT_EQ(convert(c.input), c.expected) << name << ", input of " << c.input.size() << " units";
        }
    }
}

TEST(AppArguments, DropsProgramPathKeepsOrderAndEmptiesWhatCannotBeConverted) {
    // 0xDC01 is a low surrogate with no high one before it, so the argument cannot be converted.
    // It must still fill its place as an empty string: a, unpaired, c becomes "a", "", "c", and
    // later arguments do not shift.
    const std::u16string unpaired = std::u16string(u"bad") + char16_t(0xDC01);
    struct Case {
        const char* what;
        std::vector<SplitArgument> split;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing split", {}, {}},
        {"program only", {u"C:\\QELMOR.exe"}, {}},
        {"two arguments", {u"C:\\QELMOR.exe", u"--first", u"second"}, {"--first", "second"}},
        {"unpaired surrogate", {u"QELMOR.exe", u"a", unpaired, u"c"}, {"a", "", "c"}},
        {"null and empty elements", {u"QELMOR.exe", std::nullopt, u"", u"z"}, {"", "", "z"}},
    };
    for (const auto& [name, convert] : converters()) {
        for (const Case& c : cases) {
            EXPECT_EQ(appArguments(c.split, convert), c.expected) << name << ": " << c.what;
        }
    }
}

TEST(AppArguments, FromArgvDropsOnlyTheProgram) {
    const char* argv[] = {"/usr/bin/QELMOR", "one", "", "three"};
    EXPECT_EQ(appArguments(4, argv), (std::vector<std::string>{"one", "", "three"}));
    // With a count of 0 there is no program to drop, and the null argv must not be read.
    EXPECT_TRUE(appArguments(0, nullptr).empty());
}

#ifdef _WIN32
TEST(AppArguments, SplitsARealCommandLineWithCommandLineToArgvW) {
    EXPECT_EQ(appArgumentsFromCommandLine(L"\"C:\\Program Files\\QELMOR\\QELMOR.exe\" --a \"b c\""),
              (std::vector<std::string>{"--a", "b c"}));

    std::wstring withUnpaired = L"QELMOR.exe first ";
    withUnpaired += wchar_t(0xD800);
    withUnpaired += L"x last";
    EXPECT_EQ(appArgumentsFromCommandLine(withUnpaired.c_str()),
              (std::vector<std::string>{"first", "", "last"}));
}
#endif
