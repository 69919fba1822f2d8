// The text form of hot-key combinations; virtual-key codes from WinUser.h.

#include "platform/windows/hotkey.h"

#include <array>
#include <cctype>
#include <vector>

namespace qelmor::platform::windows {
namespace {

enum class KeyKind {
    typing, // needs Ctrl, Alt or Win
    standalone,
};

struct NamedKey {
    std::string_view name;
    uint32_t virtualKey;
    KeyKind kind;
};

// Names of the keys that are not letters, digits or F1–F24 (those are
// worked out from their ranges).
constexpr std::array kNamedKeys{
    NamedKey{"Space", 0x20, KeyKind::typing},        // VK_SPACE
    NamedKey{"PageUp", 0x21, KeyKind::standalone},   // VK_PRIOR
    NamedKey{"PageDown", 0x22, KeyKind::standalone}, // VK_NEXT
    NamedKey{"End", 0x23, KeyKind::standalone},      // VK_END
    NamedKey{"Home", 0x24, KeyKind::standalone},     // VK_HOME
    NamedKey{"Left", 0x25, KeyKind::standalone},     // VK_LEFT
    NamedKey{"Up", 0x26, KeyKind::standalone},       // VK_UP
    NamedKey{"Right", 0x27, KeyKind::standalone},    // VK_RIGHT
    NamedKey{"Down", 0x28, KeyKind::standalone},     // VK_DOWN
    NamedKey{"Insert", 0x2D, KeyKind::standalone},   // VK_INSERT
    NamedKey{"Delete", 0x2E, KeyKind::standalone},   // VK_DELETE
    NamedKey{"Num0", 0x60, KeyKind::typing},         // VK_NUMPAD0 … VK_NUMPAD9
    NamedKey{"Num1", 0x61, KeyKind::typing},
    NamedKey{"Num2", 0x62, KeyKind::typing},
    NamedKey{"Num3", 0x63, KeyKind::typing},
    NamedKey{"Num4", 0x64, KeyKind::typing},
    NamedKey{"Num5", 0x65, KeyKind::typing},
    NamedKey{"Num6", 0x66, KeyKind::typing},
    NamedKey{"Num7", 0x67, KeyKind::typing},
    NamedKey{"Num8", 0x68, KeyKind::typing},
    NamedKey{"Num9", 0x69, KeyKind::typing},
    NamedKey{"NumMultiply", 0x6A, KeyKind::typing},    // VK_MULTIPLY
    NamedKey{"NumAdd", 0x6B, KeyKind::typing},         // VK_ADD
    NamedKey{"NumSubtract", 0x6D, KeyKind::typing},    // VK_SUBTRACT
    NamedKey{"NumDecimal", 0x6E, KeyKind::typing},     // VK_DECIMAL
    NamedKey{"NumDivide", 0x6F, KeyKind::typing},      // VK_DIVIDE
    NamedKey{"VolumeMute", 0xAD, KeyKind::standalone}, // VK_VOLUME_MUTE
    NamedKey{"VolumeDown", 0xAE, KeyKind::standalone}, // VK_VOLUME_DOWN
    NamedKey{"VolumeUp", 0xAF, KeyKind::standalone},   // VK_VOLUME_UP
    NamedKey{";", 0xBA, KeyKind::typing},              // VK_OEM_1 (US layout)
    NamedKey{"=", 0xBB, KeyKind::typing},              // VK_OEM_PLUS
    NamedKey{",", 0xBC, KeyKind::typing},              // VK_OEM_COMMA
    NamedKey{"-", 0xBD, KeyKind::typing},              // VK_OEM_MINUS
    NamedKey{".", 0xBE, KeyKind::typing},              // VK_OEM_PERIOD
    NamedKey{"/", 0xBF, KeyKind::typing},              // VK_OEM_2
    NamedKey{"`", 0xC0, KeyKind::typing},              // VK_OEM_3
    NamedKey{"[", 0xDB, KeyKind::typing},              // VK_OEM_4
    NamedKey{"\\", 0xDC, KeyKind::typing},             // VK_OEM_5
    NamedKey{"]", 0xDD, KeyKind::typing},              // VK_OEM_6
    NamedKey{"'", 0xDE, KeyKind::typing},              // VK_OEM_7
};

constexpr uint32_t kVkF1 = 0x70; // VK_F1 … VK_F24 = 0x87
constexpr uint32_t kFunctionKeys = 24;

struct Modifier {
    std::string_view name;
    uint32_t bit;
};
// In the canonical order; the aliases follow.
constexpr std::array kModifiers{
    Modifier{"Ctrl", kModControl}, Modifier{"Alt", kModAlt},         Modifier{"Shift", kModShift},
    Modifier{"Win", kModWin},      Modifier{"Control", kModControl}, Modifier{"Super", kModWin},
    Modifier{"Meta", kModWin},
};
constexpr std::size_t kCanonicalModifiers = 4;

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

struct KeyInfo {
    uint32_t virtualKey;
    KeyKind kind;
};

std::optional<KeyInfo> KeyNamed(std::string_view name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        // VK codes of letters and digits are their upper-case ASCII codes.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return KeyInfo{c, KeyKind::typing};
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        uint32_t number = 0;
        bool digits = name.size() <= 3;
        for (std::size_t i = 1; digits && i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                digits = false;
            else
                number = number * 10 + static_cast<uint32_t>(name[i] - '0');
        }
        if (digits && name[1] != '0' && number >= 1 && number <= kFunctionKeys)
            return KeyInfo{kVkF1 + number - 1, KeyKind::standalone};
    }
    for (const auto& key : kNamedKeys)
        if (SameText(key.name, name)) return KeyInfo{key.virtualKey, key.kind};
    return std::nullopt;
}

std::optional<HotkeyChord> Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

} // namespace

std::string_view VirtualKeyName(uint32_t virtualKey) {
    static const auto kSingles = [] {
        std::array<char, 2 * 36> letters{};
        for (std::size_t i = 0; i < 26; ++i)
            letters[2 * i] = static_cast<char>('A' + i);
        for (std::size_t i = 0; i < 10; ++i)
            letters[2 * (26 + i)] = static_cast<char>('0' + i);
        return letters;
    }();
    static const auto kFunctionNames = [] {
        std::array<std::string, kFunctionKeys> names;
        for (std::size_t i = 0; i < kFunctionKeys; ++i)
            names[i] = "F" + std::to_string(i + 1);
        return names;
    }();
    if (virtualKey >= 'A' && virtualKey <= 'Z') return {&kSingles[2 * (virtualKey - 'A')], 1};
    if (virtualKey >= '0' && virtualKey <= '9') return {&kSingles[2 * (26 + virtualKey - '0')], 1};
    if (virtualKey >= kVkF1 && virtualKey < kVkF1 + kFunctionKeys) return kFunctionNames[virtualKey - kVkF1];
    for (const auto& key : kNamedKeys)
        if (key.virtualKey == virtualKey) return key.name;
    return {};
}

std::optional<HotkeyChord> ParseHotkeyChord(std::string_view text, std::string* error) {
    text = Trimmed(text);
    if (text.empty()) return Refuse(error, "no key combination given");
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto plus = text.find('+', start);
        parts.push_back(Trimmed(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    HotkeyChord chord;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty()) return Refuse(error, "\"" + std::string(text) + "\" has an empty part");
        const Modifier* found = nullptr;
        for (const auto& modifier : kModifiers)
            if (SameText(modifier.name, parts[i])) found = &modifier;
        if (!found) {
            if (KeyNamed(parts[i]))
                return Refuse(error, "\"" + std::string(text) + "\" names more than one key");
            return Refuse(error, "\"" + std::string(parts[i]) + "\" is no modifier (Ctrl, Alt, Shift, Win)");
        }
        if (chord.modifiers & found->bit)
            return Refuse(error, "\"" + std::string(text) + "\" names a modifier twice");
        chord.modifiers |= found->bit;
    }
    const auto keyName = parts.back();
    if (keyName.empty()) return Refuse(error, "\"" + std::string(text) + "\" names no key");
    const auto key = KeyNamed(keyName);
    if (!key) {
        for (const auto& modifier : kModifiers)
            if (SameText(modifier.name, keyName))
                return Refuse(error, "\"" + std::string(text) + "\" names no key besides its modifiers");
        return Refuse(error, "\"" + std::string(keyName) + "\" is no key this program knows");
    }
    if (key->kind == KeyKind::typing && !(chord.modifiers & (kModControl | kModAlt | kModWin)))
        return Refuse(error, "\"" + std::string(text) +
                                 "\" would take a typing key from every program: add Ctrl, Alt or Win");
    chord.virtualKey = key->virtualKey;
    return chord;
}

std::string FormatHotkeyChord(const HotkeyChord& chord) {
    const auto key = VirtualKeyName(chord.virtualKey);
    if (key.empty()) return {};
    std::string text;
    for (std::size_t i = 0; i < kCanonicalModifiers; ++i)
        if (chord.modifiers & kModifiers[i].bit) {
            text += kModifiers[i].name;
            text += '+';
        }
    text += key;
    return text;
}

} // namespace qelmor::platform::windows
