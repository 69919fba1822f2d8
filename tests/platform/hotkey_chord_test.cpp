// The text form of hot-key combinations: what the preferences store and the
// command line accept, and what the settings page shows.

#include "platform/windows/hotkey.h"

#include <gtest/gtest.h>

namespace qelmor::platform::windows {
namespace {

// Pins the text form of key combinations from both sides: ParseHotkeyChord turns text into
// modifiers and a virtual key or gives a reason, and FormatHotkeyChord writes the one canonical
// spelling. Tables cover accepted and refused input, and a last test runs through the virtual keys
// to show that formatting and parsing undo each other. In this table row a null `canonical` marks
// text that must be refused.
struct ParsedCase {
    const char* text;
    uint32_t modifiers;
    uint32_t virtualKey;
    const char* canonical;
};

TEST(HotkeyChord, ParsesAndFormatsCanonically) {
    // Input may vary in case, in blanks around the parts and in the order of modifiers; the output
    // has the fixed order Ctrl, Alt, Shift, Win. So "Win+Shift+F12" comes back as "Shift+Win+F12".
    // Function keys run on from F1 = 0x70, which puts F24 at 0x70 + 23 = 0x87.
    const ParsedCase cases[] = {
        {"Ctrl+Alt+Up", kModControl | kModAlt, 0x26, "Ctrl+Alt+Up"},
        {"alt+ctrl+up", kModControl | kModAlt, 0x26, "Ctrl+Alt+Up"},
        {" Ctrl + Shift + b ", kModControl | kModShift, 'B', "Ctrl+Shift+B"},
        {"Control+Super+Meta+0", 0, 0, nullptr}, // Super and Meta are both Win: refused below
        {"Win+Shift+F12", kModWin | kModShift, 0x7B, "Shift+Win+F12"},
        {"F24", 0, 0x87, "F24"},
        {"F1", 0, 0x70, "F1"},
        {"Shift+PageDown", kModShift, 0x22, "Shift+PageDown"},
        {"VolumeUp", 0, 0xAF, "VolumeUp"},
        {"Ctrl+Alt+=", kModControl | kModAlt, 0xBB, "Ctrl+Alt+="},
        {"Ctrl+Alt+-", kModControl | kModAlt, 0xBD, "Ctrl+Alt+-"},
        {"Alt+Num5", kModAlt, 0x65, "Alt+Num5"},
        {"Ctrl+Space", kModControl, 0x20, "Ctrl+Space"},
        {"Win+9", kModWin, '9', "Win+9"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto chord = ParseHotkeyChord(c.text, &error);
        // A refused row has nothing further to compare, and reading the empty chord must be
        // avoided.
        if (!c.canonical) {
            EXPECT_FALSE(chord) << c.text;
            continue;
        }
        ASSERT_TRUE(chord) << c.text << ": " << error;
        EXPECT_EQ(chord->modifiers, c.modifiers) << c.text;
        EXPECT_EQ(chord->virtualKey, c.virtualKey) << c.text;
        EXPECT_EQ(FormatHotkeyChord(*chord), c.canonical) << c.text;
        // The canonical text must parse to the same chord again, otherwise a stored combination
        // would change when it is loaded.
        EXPECT_EQ(ParseHotkeyChord(c.canonical), chord) << c.canonical;
    }
}

TEST(HotkeyChord, RefusesWithTheReason) {
    // A typing key needs more than Shift: "B", "Shift+B" and "Num5" are refused, while F1,
    // VolumeUp and Shift+PageDown in the table above stand without Ctrl, Alt or Win. "F0" and
    // "F01" are no other spellings of a function key.
    const std::pair<const char*, const char*> cases[] = {
        {"", "no key combination given"},
        {"   ", "no key combination given"},
        {"Ctrl+", "names no key"},
        {"+B", "empty part"},
        {"Ctrl++B", "empty part"},
        {"Ctrl+Alt", "names no key besides its modifiers"},
        {"Ctrl+Ctrl+B", "names a modifier twice"},
        {"Ctrl+Control+B", "names a modifier twice"},
        {"Ctrl+A+B", "names more than one key"},
        {"Hyper+B", "\"Hyper\" is no modifier"},
        {"Ctrl+Enter", "\"Enter\" is no key this program knows"},
        {"Ctrl+F25", "no key this program knows"},
        {"Ctrl+F0", "no key this program knows"},
        {"Ctrl+F01", "no key this program knows"},
        {"B", "would take a typing key from every program"},
        {"Shift+B", "would take a typing key from every program"},
        {"Shift+Space", "would take a typing key"},
        {"Num5", "would take a typing key"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseHotkeyChord(text, &error)) << text;
        // Matched as a part of the message, so the wording around the reason may change without
        // breaking the test.
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
}

TEST(HotkeyChord, EveryNamedKeyRoundTrips) {
    // Each virtual key with a name parses back from it to itself, so what the
    // page shows is what the preferences keep.
    int named = 0;
    for (uint32_t vk = 1; vk <= 0xFE; ++vk) {
        const auto name = VirtualKeyName(vk);
        // Codes without a name are passed over; FormatHotkeyChord gives an empty string for them,
        // as the last check shows.
        if (name.empty()) continue;
        ++named;
        // Ctrl+Alt goes with each key because a letter or digit on its own would be refused by the
        // parser.
        const HotkeyChord chord{kModControl | kModAlt, vk};
        const auto text = FormatHotkeyChord(chord);
        EXPECT_EQ(ParseHotkeyChord(text), chord) << text;
    }
    // Requires more than 60 names, so the loop cannot pass by skipping nearly everything.
    EXPECT_GT(named, 36 + 24);
    EXPECT_EQ(FormatHotkeyChord({kModControl, 0x0D}), ""); // VK_RETURN has no name here
}

} // namespace
} // namespace qelmor::platform::windows
