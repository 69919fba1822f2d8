#pragma once

// System-wide hot keys (user32): RegisterHotKey / UnregisterHotKey on a
// window, which then receives WM_HOTKEY for each press; and the text form
// of a key combination the preferences store ("Ctrl+Alt+Up").

#include "platform/windows/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelmor::platform::windows {

// fsModifiers of RegisterHotKey (WinUser.h).
inline constexpr uint32_t kModAlt = 0x0001;      // MOD_ALT
inline constexpr uint32_t kModControl = 0x0002;  // MOD_CONTROL
inline constexpr uint32_t kModShift = 0x0004;    // MOD_SHIFT
inline constexpr uint32_t kModWin = 0x0008;      // MOD_WIN
inline constexpr uint32_t kModNoRepeat = 0x4000; // MOD_NOREPEAT (Windows 7 on)
inline constexpr uint32_t kModKeys = kModAlt | kModControl | kModShift | kModWin;

inline constexpr uint32_t kWmHotkey = 0x0312; // WM_HOTKEY
// Application hot-key ids lie in 0x0000…0xBFFF (RegisterHotKey).
inline constexpr int kMaxApplicationHotkeyId = 0xBFFF;

inline constexpr uint32_t kErrorHotkeyAlreadyRegistered = 1409; // ERROR_HOTKEY_ALREADY_REGISTERED
inline constexpr uint32_t kErrorHotkeyNotRegistered = 1419;     // ERROR_HOTKEY_NOT_REGISTERED

// One key combination: the modifiers (kMod* without kModNoRepeat) and the
// virtual-key code.
struct HotkeyChord {
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
    friend bool operator==(const HotkeyChord&, const HotkeyChord&) = default;
};

// What WM_HOTKEY carries: the id (wParam), the modifiers (low word of
// lParam) and the virtual key (high word).
struct HotkeyPress {
    WindowHandle window{};
    int id = 0;
    HotkeyChord chord;
};

// "Ctrl+Alt+Up": modifiers (Ctrl, Alt, Shift, Win; Control, Super and Meta
// are read as Ctrl, Win, Win) and one key, joined by "+", case ignored. A
// letter, digit, punctuation or space key needs Ctrl, Alt or Win, since
// without one the combination would take the key from every program's
// typing; function, navigation and media keys may stand alone. Nothing, with
// the reason in *error, for text that names no such combination.
std::optional<HotkeyChord> ParseHotkeyChord(std::string_view text, std::string* error = nullptr);
// The canonical text: modifiers in the order Ctrl, Alt, Shift, Win, then the
// key's name; empty for a virtual key without a name here.
std::string FormatHotkeyChord(const HotkeyChord& chord);
// The key's name alone ("Up", "F5", "B"); empty when it has none here.
std::string_view VirtualKeyName(uint32_t virtualKey);

class HotkeyApi {
public:
    virtual ~HotkeyApi() = default;

    // false with kErrorHotkeyAlreadyRegistered when any program (this one
    // included) holds the combination.
    virtual bool RegisterHotKey(WindowHandle hWnd, int id, uint32_t fsModifiers, uint32_t vk) = 0;
    // false with kErrorHotkeyNotRegistered when (hWnd, id) holds none.
    virtual bool UnregisterHotKey(WindowHandle hWnd, int id) = 0;
};

} // namespace qelmor::platform::windows
