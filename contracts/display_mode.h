#pragma once

#include "contracts/display_lookup.h"

// Channel "com.qelmor.desktop/display_mode", served by the runner: the
// Windows display topology, the rotation of one monitor of a mirror group,
// and the runner's change event.
namespace qelmor::contracts::display_mode {

inline constexpr const char* kChannel = "com.qelmor.desktop/display_mode";

namespace method {
inline constexpr const char* kGetDisplayMode = "getDisplayMode";
inline constexpr const char* kRotateCloneSecondaryDisplay90 = "rotateCloneSecondaryDisplay90";
// Sent by the runner to the app, argument the mode; no reply is expected.
inline constexpr const char* kDisplayModeChanged = "displayModeChanged";
} // namespace method

namespace key {
using display_lookup::kProductId;
using display_lookup::kVendorId;
} // namespace key

// The two modes the channel names; any other topology has no mode.
inline constexpr const char* kMirror = "mirror";
inline constexpr const char* kExtend = "extend";

namespace error {
using display_lookup::kRotationFailed;
inline constexpr const char* kInvalidArguments = "invalid_arguments";

inline constexpr const char* kArgumentsRequired = "vendorId and productId are required";
inline constexpr const char* kArgumentsMustBeIntegers = "vendorId and productId must be integers";
// The rotation's own failures ("... failed: " is followed by Windows' result in decimal).
inline constexpr const char* kBufferSizesFailed = "GetDisplayConfigBufferSizes failed: ";
inline constexpr const char* kQueryFailed = "QueryDisplayConfig failed: ";
inline constexpr const char* kSetFailed = "SetDisplayConfig failed: ";
inline constexpr const char* kMonitorNotActive =
    "Requested monitor was not found in the active display paths";
inline constexpr const char* kMonitorNotCloned = "Requested monitor is not part of a clone group";
} // namespace error

} // namespace qelmor::contracts::display_mode
