#pragma once

#include "app/model/display_info.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::app {

// The five main pages, in navigation order.
enum class SettingsPageType { systemDisplay, display, dualScreen, freeScreen, other };

struct NavigationItem {
    SettingsPageType page;
    const char* labelKey;
    const char* icon; // file name under assets/images/svg
    double iconSize;  // design units
    bool hiddenWithPortraitPanel;
};

// The route of the page the content area embeds for `page`.
QString pageRoute(SettingsPageType page);

// The items in their fixed order.
const std::vector<NavigationItem>& navigationItems();

// The items to show for the vendor ids of the listed displays: the monitor,
// dual-screen and other-settings items are left out while a portrait panel
// is listed (kPortraitPanelVendorId; its product id is not looked at here).
std::vector<NavigationItem>
visibleNavigationItems(const std::vector<std::optional<int64_t>>& displayVendorIds);

} // namespace qelmor::app
