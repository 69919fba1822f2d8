#include "runner/logic/title_bar_theme.h"

namespace qelmor::runner {

std::vector<DwmAttribute> titleBarAttributes(std::optional<uint32_t> appsUseLightTheme) {
    std::vector<DwmAttribute> attributes;
    if (appsUseLightTheme)
        attributes.push_back({kDwmUseImmersiveDarkMode, *appsUseLightTheme == 0 ? 1u : 0u});
    attributes.push_back({kDwmCaptionColor, kCaptionColor});
    attributes.push_back({kDwmTextColor, kCaptionTextColor});
    return attributes;
}

} // namespace qelmor::runner
