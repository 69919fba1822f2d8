#pragma once

#include "contracts/display_lookup.h"

// Channel "shell/window_manager", served by the runner: the Qt Quick main
// window (its options, state and visibility) and, back to the app, the
// window's events.
namespace qelmor::contracts::window_manager {

inline constexpr const char* kChannel = "shell/window_manager";

namespace method {
inline constexpr const char* kEnsureInitialized = "ensureInitialized";
inline constexpr const char* kWaitUntilReadyToShow = "waitUntilReadyToShow";
inline constexpr const char* kSetTitleBarStyle = "setTitleBarStyle";
inline constexpr const char* kSetResizable = "setResizable";
inline constexpr const char* kSetMinimizable = "setMinimizable";
inline constexpr const char* kSetMaximizable = "setMaximizable";
inline constexpr const char* kSetPreventClose = "setPreventClose";
inline constexpr const char* kIsVisible = "isVisible";
inline constexpr const char* kIsMinimized = "isMinimized";
inline constexpr const char* kRestore = "restore";
inline constexpr const char* kShow = "show";
inline constexpr const char* kHide = "hide";
inline constexpr const char* kFocus = "focus";
inline constexpr const char* kMinimize = "minimize";
inline constexpr const char* kSetAlwaysOnTop = "setAlwaysOnTop";
inline constexpr const char* kDestroy = "destroy";
// Sent by the runner to the app, argument {eventName: one of event::}.
inline constexpr const char* kOnEvent = "onEvent";
} // namespace method

namespace key {
// The options of "waitUntilReadyToShow".
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kMinimumWidth = "minimumWidth";
inline constexpr const char* kMinimumHeight = "minimumHeight";
inline constexpr const char* kCenter = "center";
inline constexpr const char* kAlwaysOnTop = "alwaysOnTop";
inline constexpr const char* kFullScreen = "fullScreen";
inline constexpr const char* kSkipTaskbar = "skipTaskbar";
inline constexpr const char* kTitle = "title";
// Also the argument of "setTitleBarStyle", with the next one.
inline constexpr const char* kTitleBarStyle = "titleBarStyle";
inline constexpr const char* kWindowButtonVisibility = "windowButtonVisibility";
// The one argument of the set... methods that switch something on or off.
inline constexpr const char* kValue = "value";
inline constexpr const char* kEventName = "eventName";
} // namespace key

// The title bar styles: without a frame, or the platform's (any other word is taken as this).
inline constexpr const char* kTitleBarHidden = "hidden";
inline constexpr const char* kTitleBarNormal = "normal";

namespace event {
inline constexpr const char* kClose = "close";
inline constexpr const char* kFocus = "focus";
inline constexpr const char* kBlur = "blur";
inline constexpr const char* kMaximize = "maximize";
inline constexpr const char* kUnmaximize = "unmaximize";
inline constexpr const char* kMinimize = "minimize";
inline constexpr const char* kRestore = "restore";
inline constexpr const char* kResize = "resize";
inline constexpr const char* kResized = "resized";
inline constexpr const char* kMove = "move";
inline constexpr const char* kMoved = "moved";
inline constexpr const char* kEnterFullScreen = "enter-full-screen";
inline constexpr const char* kLeaveFullScreen = "leave-full-screen";
} // namespace event

namespace error {
// A window option out of range.
using display_lookup::kBadArgs;
// Asked before the runner has a main window (or after it is gone).
inline constexpr const char* kNoWindow = "no_window";
} // namespace error

} // namespace qelmor::contracts::window_manager
