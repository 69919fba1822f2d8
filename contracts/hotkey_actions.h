#pragma once

// No channel: the actions a global shortcut can run, each with the name the
// command line and logs use, the preference key that keeps its keys ("Ctrl+
// Alt+Up", empty for none) and its catalogue key; for the app's shortcut
// handling and the command line.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qelmor::contracts::hotkey_actions {

enum class HotkeyAction {
    brightnessUp,
    brightnessDown,
    volumeUp,
    volumeDown,
    muteToggle,
};

struct HotkeyActionRow {
    HotkeyAction action;
    std::string_view name;          // "brightness-up"
    std::string_view preferenceKey; // string: the keys, canonical text
    std::string_view labelKey;      // catalogue
};

inline constexpr std::array kHotkeyActions{
    HotkeyActionRow{HotkeyAction::brightnessUp, "brightness-up", "hotkey_brightness_up",
                    "hotkey_brightness_up"},
    HotkeyActionRow{HotkeyAction::brightnessDown, "brightness-down", "hotkey_brightness_down",
                    "hotkey_brightness_down"},
    HotkeyActionRow{HotkeyAction::volumeUp, "volume-up", "hotkey_volume_up", "hotkey_volume_up"},
    HotkeyActionRow{HotkeyAction::volumeDown, "volume-down", "hotkey_volume_down", "hotkey_volume_down"},
    HotkeyActionRow{HotkeyAction::muteToggle, "mute", "hotkey_mute", "hotkey_mute"},
};

// integer: how far one press moves brightness or volume (1 … 100).
inline constexpr std::string_view kStepKey = "hotkey_step";
inline constexpr int kDefaultStep = 10;
inline constexpr int kMinStep = 1;
inline constexpr int kMaxStep = 100;

// boolean: whether a shortcut's change shows the on-screen indicator (on).
inline constexpr std::string_view kIndicatorKey = "hotkey_indicator";

constexpr const HotkeyActionRow& RowOf(HotkeyAction action) {
    for (const auto& row : kHotkeyActions)
        if (row.action == action) return row;
    return kHotkeyActions.front();
}

constexpr std::optional<HotkeyAction> ActionNamed(std::string_view name) {
    for (const auto& row : kHotkeyActions)
        if (row.name == name) return row.action;
    return std::nullopt;
}

} // namespace qelmor::contracts::hotkey_actions
