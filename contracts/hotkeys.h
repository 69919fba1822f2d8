#pragma once

#include "contracts/display_lookup.h"

// Channel "shell/hotkeys", served by the runner: system-wide shortcuts held
// for the app's actions and, back to the app, their presses.
namespace qelmor::contracts::hotkeys {

inline constexpr const char* kChannel = "shell/hotkeys";

namespace method {
// {id, keys} → true. The keys in their text form ("Ctrl+Alt+Up"); an id
// already held is released first, so a call replaces that shortcut.
inline constexpr const char* kRegister = "register";
// {id} → whether the id held a shortcut.
inline constexpr const char* kUnregister = "unregister";
// → whether this desktop lets a program hold shortcuts.
inline constexpr const char* kIsAvailable = "isAvailable";
// Sent by the runner to the app: {id} of the shortcut pressed.
inline constexpr const char* kOnPressed = "onHotkeyPressed";
} // namespace method

namespace key {
inline constexpr const char* kId = "id";
inline constexpr const char* kKeys = "keys";
} // namespace key

// The ids the app may use: RegisterHotKey's application range.
inline constexpr int kMinId = 0;
inline constexpr int kMaxId = 0xBFFF;

namespace error {
using display_lookup::kBadArgs;
// Another program holds the keys (ERROR_HOTKEY_ALREADY_REGISTERED).
inline constexpr const char* kTaken = "hotkey_taken";
inline constexpr const char* kTakenMessage = "Another program already uses these keys";
// The system refused for another reason; the message carries its Win32 error.
inline constexpr const char* kFailed = "hotkey_failed";
// The desktop lets no program hold shortcuts.
inline constexpr const char* kUnavailable = "hotkeys_unavailable";
} // namespace error

} // namespace qelmor::contracts::hotkeys
