#pragma once

// Error codes and fixed messages of channel "panel_bridge/display". The app
// matches on the codes; the texts are part of the contract too.
namespace qelmor::plugins::panel_bridge::errors {

inline constexpr const char* kBadArgs = "bad_args";
inline constexpr const char* kDisplayNotFound = "display_not_found";
inline constexpr const char* kDdcCiReadFailed = "ddc_ci_read_failed";
inline constexpr const char* kDdcCiWriteFailed = "ddc_ci_write_failed";
inline constexpr const char* kRotationFailed = "rotation_failed";
inline constexpr const char* kScaleFailed = "scale_failed";

inline constexpr const char* kDisplayNotFoundMessage = "No matching Windows display found";
inline constexpr const char* kVcpCodeRequired = "vcpCode is required";
inline constexpr const char* kVcpCodeAndValueRequired = "vcpCode and value are required";
inline constexpr const char* kDisplayIdAndRotationRequired = "displayId and rotation are required";
inline constexpr const char* kDisplayIdAndScaleRequired = "displayId and scalePercent are required";

} // namespace qelmor::plugins::panel_bridge::errors
