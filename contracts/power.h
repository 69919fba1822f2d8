#pragma once

// Channel "com.qelmor.desktop/power", served by the runner: whether the
// system sleeps and whether the displays are on, and, back to the app, each
// change. A channel of its own rather than events of the window channel: the
// state is the machine's, not the window's (it holds while the window is
// hidden in the tray), it comes from the Windows seam on the platform thread
// like the display-mode event, and the window channel is served on the UI
// thread for Qt's window alone.
namespace qelmor::contracts::power {

inline constexpr const char* kChannel = "com.qelmor.desktop/power";

namespace method {
// No argument; answers {systemSleeping, displaysOn}.
inline constexpr const char* kGetPowerState = "getPowerState";
// Sent by the runner to the app, argument {event, systemSleeping, displaysOn};
// no reply is expected. Sent only when the state changes.
inline constexpr const char* kPowerStateChanged = "powerStateChanged";
} // namespace method

namespace key {
inline constexpr const char* kEvent = "event";
inline constexpr const char* kSystemSleeping = "systemSleeping";
inline constexpr const char* kDisplaysOn = "displaysOn";
} // namespace key

// The values of key::kEvent.
namespace event {
inline constexpr const char* kSuspend = "suspend";
inline constexpr const char* kResume = "resume";
inline constexpr const char* kDisplaysOff = "displaysOff";
inline constexpr const char* kDisplaysOn = "displaysOn";
} // namespace event

} // namespace qelmor::contracts::power
