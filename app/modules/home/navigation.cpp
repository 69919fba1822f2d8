#include "app/modules/home/navigation.h"

#include <algorithm>

namespace qelmor::app {

QString pageRoute(SettingsPageType page) {
    switch (page) {
    case SettingsPageType::systemDisplay:
        return QStringLiteral("/systemDisplaySettings");
    case SettingsPageType::display:
        return QStringLiteral("/displaySettings");
    case SettingsPageType::dualScreen:
        return QStringLiteral("/dualScreenSettings");
    case SettingsPageType::freeScreen:
        return QStringLiteral("/freeScreenSettings");
    case SettingsPageType::other:
        break;
    }
    return QStringLiteral("/otherSettings");
}
const std::vector<NavigationItem>& navigationItems() {
    static const std::vector<NavigationItem> items{
        {SettingsPageType::systemDisplay, "system_display_settings", "ic_display_setting.svg", 14, false},
        {SettingsPageType::display, "monitor_settings", "ic_color_setting.svg", 14, true},
        {SettingsPageType::dualScreen, "dual_screen_setup", "ic_dual_screen_setting.svg", 14, true},
        {SettingsPageType::freeScreen, "free_screen_setting", "free_pad.svg", 16, false},
        {SettingsPageType::other, "other_settings", "ic_other_setting.svg", 14, true},
    };
    return items;
}

std::vector<NavigationItem>
visibleNavigationItems(const std::vector<std::optional<int64_t>>& displayVendorIds) {
    const bool portraitPanelListed =
        std::any_of(displayVendorIds.begin(), displayVendorIds.end(),
                    [](const std::optional<int64_t>& vendor) { return vendor == kPortraitPanelVendorId; });
    std::vector<NavigationItem> visible;
    for (const NavigationItem& item : navigationItems()) {
        if (!(portraitPanelListed && item.hiddenWithPortraitPanel)) visible.push_back(item);
    }
    return visible;
}

} // namespace qelmor::app
