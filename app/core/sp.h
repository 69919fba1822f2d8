#pragma once

#include <qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor::app {

// Typed access to the preference store (PreferenceStore::instance()). No
// defaults: an absent key yields nullopt and each caller decides what that
// means. Reading a key stored as another kind throws PreferenceKindError to
// the caller; setting a key or string that is not valid UTF-8 throws
// PreferenceTextError and stores nothing. A setter's task yields true once the value is persisted; the
// in-memory value changes before the setter first returns.
class Sp {
public:
    static QCoro::Task<std::optional<bool>> getBool(std::string key);
    static QCoro::Task<std::optional<int64_t>> getInt(std::string key);
    static QCoro::Task<std::optional<std::string>> getString(std::string key);

    static QCoro::Task<bool> setBool(std::string key, bool value);
    static QCoro::Task<bool> setInt(std::string key, int64_t value);
    static QCoro::Task<bool> setString(std::string key, std::string value);

    // The store file was there but damaged at load: some keys may read as
    // absent although they were stored.
    static bool storeWasDamaged();
};

// Every preference key the app uses.
namespace sp_keys {
inline constexpr const char* kExitAction = "exit_action";                             // integer
inline constexpr const char* kIsFirstLaunch = "is_first_launch";                      // boolean
inline constexpr const char* kLocalLang = "localLang";                                // string
inline constexpr const char* kCachedSelectedDisplayId = "cached_selected_display_id"; // integer
// The selected monitor's identity across ports, beside its displayId.
inline constexpr const char* kCachedSelectedDisplayIdentity = "cached_selected_display_identity"; // string
inline constexpr const char* kServerTimeDiffer = "serverTimeDiffer";                              // integer
// Whether the OSD values the user set are given back to a monitor that lost
// them in sleep (boolean, on when absent), and those values per monitor
// (string: OsdUserValues' text).
inline constexpr const char* kReapplyOsdAfterWake = "reapply_osd_after_wake";
inline constexpr const char* kOsdUserValues = "osd_user_values";
// The monitor's OSD values as last known.
inline constexpr const char* kDisplayBrightness = "display_brightness";
inline constexpr const char* kDisplayContrast = "display_contrast";
inline constexpr const char* kDisplaySharpness = "display_sharpness";
inline constexpr const char* kDisplayVolume = "display_volume";
inline constexpr const char* kDisplaySceneMode = "display_scene_mode";
inline constexpr const char* kDisplayColorMode = "display_color_mode";
inline constexpr const char* kDisplayHdrMode = "display_hdr_mode";
inline constexpr const char* kDisplayDcrMode = "display_dcr_mode";
inline constexpr const char* kDisplayAspectRatio = "display_aspect_ratio";
inline constexpr const char* kDisplayGravitySensor = "display_gravity_sensor";
inline constexpr const char* kDisplayBlueLightFilter = "display_blue_light_filter";
inline constexpr const char* kDisplayLanguageCode = "display_language_code";
inline constexpr const char* kDisplayIsMuted = "display_is_muted";       // boolean
inline constexpr const char* kDisplayRedLevel = "display_red_level";     // string holding a real number
inline constexpr const char* kDisplayGreenLevel = "display_green_level"; // string holding a real number
inline constexpr const char* kDisplayBlueLevel = "display_blue_level";   // string holding a real number
// What the app learned about the monitors' DDC/CI (app/ddc_faults): the
// controls retired after repeated failures, and the monitors whose first
// probe came back.
inline constexpr const char* kDdcCiFaults = "ddc_ci_faults";                  // string (FaultLedger text)
inline constexpr const char* kDdcCiProbedMonitors = "ddc_ci_probed_monitors"; // string, a line per probe
} // namespace sp_keys

} // namespace qelmor::app
