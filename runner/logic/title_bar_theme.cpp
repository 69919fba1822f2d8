/*
 * Works out the title bar's DWM attributes and reads the user's theme setting they depend on.
 */
#include "runner/logic/title_bar_theme.h"

namespace qelmor::runner {

std::vector<DwmAttribute> titleBarAttributes(std::optional<uint32_t> appsUseLightTheme) {
    std::vector<DwmAttribute> attributes;
    // The setting says light and the attribute says dark, so the value is inverted: 0 gives 1, and
    // any other number gives 0.
    if (appsUseLightTheme)
        attributes.push_back({kDwmUseImmersiveDarkMode, *appsUseLightTheme == 0 ? 1u : 0u});
    attributes.push_back({kDwmCaptionColor, kCaptionColor});
    attributes.push_back({kDwmTextColor, kCaptionTextColor});
    return attributes;
}

std::optional<uint32_t> readAppsUseLightTheme(platform::windows::RegistryApi& registry) {
    namespace win = platform::windows;
    uint32_t value = 0;
    uint32_t size = sizeof value;
    // Zero means success here. A failure must not return the initial 0, which would read as a
    // choice of dark mode.
    if (registry.RegGetValueW(win::kHkeyCurrentUser, kPersonalizeKey, kAppsUseLightThemeValue,
                              win::kRrfRtRegDword, nullptr, &value, &size) != 0 ||
        size != sizeof value)
        return std::nullopt;
    return value;
}

} // namespace qelmor::runner
