#pragma once

// What every channel that addresses a display or a monitor says the same
// way: the keys that name one, and the errors of a request that names none
// that is attached.
namespace qelmor::contracts::display_lookup {

inline constexpr const char* kDisplayId = "displayId";
inline constexpr const char* kVendorId = "vendorId";
inline constexpr const char* kProductId = "productId";

inline constexpr const char* kBadArgs = "bad_args";
inline constexpr const char* kDisplayNotFound = "display_not_found";
inline constexpr const char* kDisplayNotFoundMessage = "No matching Windows display found";
inline constexpr const char* kRotationFailed = "rotation_failed";
// A display whose current mode Windows does not give (EnumDisplaySettingsExW);
// followed by the Win32 error suffix.
inline constexpr const char* kCurrentSettingsUnreadable = "Unable to read current display settings";

} // namespace qelmor::contracts::display_lookup
