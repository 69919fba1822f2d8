#pragma once

#include "contracts/display_lookup.h"

// Channel "display_tuner": display modes and the ICC colour profile of a
// display chosen by displayId, served by display_tuner_plugin.
namespace qelmor::contracts::display_tuner {

inline constexpr const char* kChannel = "display_tuner";

namespace method {
inline constexpr const char* kGetAvailableResolutions = "getAvailableResolutions";
inline constexpr const char* kGetDisplayResolution = "getDisplayResolution";
inline constexpr const char* kSetDisplayResolution = "setDisplayResolution";
inline constexpr const char* kGetDisplayColorProfile = "getDisplayColorProfile";
inline constexpr const char* kGetAvailableColorSpaces = "getAvailableColorSpaces";
inline constexpr const char* kSetDisplayColorSpace = "setDisplayColorSpace";
// Another desktop platform's operations: the Windows plug-in answers them
// not-implemented.
inline constexpr const char* kIsRetinaDisplay = "isRetinaDisplay";
inline constexpr const char* kGetDisplayNativeResolution = "getDisplayNativeResolution";
inline constexpr const char* kSetDisplayResolutionAppleScript = "setDisplayResolutionAppleScript";
inline constexpr const char* kSetDisplayResolutionSystemLevel = "setDisplayResolutionSystemLevel";
inline constexpr const char* kSetDisplayResolutionOptimized = "setDisplayResolutionOptimized";
} // namespace method

// Argument keys and the keys of the mode map.
namespace key {
using display_lookup::kDisplayId;
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kRefreshRate = "refreshRate";
inline constexpr const char* kColorSpaceName = "colorSpaceName";
// The profile map of "getDisplayColorProfile" and the colour-space maps.
inline constexpr const char* kName = "name";
inline constexpr const char* kDescription = "description";
inline constexpr const char* kModel = "model";
inline constexpr const char* kNumberOfComponents = "numberOfComponents";
inline constexpr const char* kIsWideGamut = "isWideGamut";
inline constexpr const char* kIccProfilePath = "iccProfilePath";
inline constexpr const char* kFullProfilePath = "fullProfilePath";
inline constexpr const char* kProfileType = "profileType";
inline constexpr const char* kProfileUrl = "profileURL";
inline constexpr const char* kDataSize = "dataSize";
inline constexpr const char* kCreationDate = "creationDate";
inline constexpr const char* kDeviceClass = "deviceClass";
inline constexpr const char* kDeviceManufacturer = "deviceManufacturer";
inline constexpr const char* kDeviceModel = "deviceModel";
inline constexpr const char* kProfileSource = "profileSource";
inline constexpr const char* kLastUpdated = "lastUpdated";
inline constexpr const char* kIsSystemProfile = "isSystemProfile";
inline constexpr const char* kIsCustomProfile = "isCustomProfile";
inline constexpr const char* kIsSupported = "isSupported";
} // namespace key

namespace error {
using display_lookup::kBadArgs;
using display_lookup::kDisplayNotFound;
using display_lookup::kDisplayNotFoundMessage;
inline constexpr const char* kDisplaySettingsFailed = "display_settings_failed";
inline constexpr const char* kResolutionFailed = "resolution_failed";
inline constexpr const char* kColorProfileFailed = "color_profile_failed";

inline constexpr const char* kDisplayIdRequired = "displayId is required";
inline constexpr const char* kModeArgumentsRequired = "displayId, width, and height are required";
// The change's own refusal of a size no display takes (under resolution_failed).
inline constexpr const char* kSizeNotPositive = "width and height must be positive";
using display_lookup::kCurrentSettingsUnreadable;
} // namespace error

} // namespace qelmor::contracts::display_tuner
