/*
 * Turns the modules' navigation entries into numbered items and filters out those that must not
 * show beside a portrait panel.
 */
#include "app/modules/home/navigation.h"

#include "app/model/display_info.h"

#include <algorithm>

namespace qelmor::app {

std::vector<NavigationItem> navigationItems(const AppModules& modules) {
    std::vector<NavigationItem> items;
    for (const AppModules::NavigationEntry& entry : modules.navigationEntries()) {
        const AppModules::NavigationLook& look = entry.look;
        // The size before the push is the item's page: the first entry gets 0, the second 1.
        // Filtering later keeps these numbers, so they still index the full list.
        items.push_back(NavigationItem{static_cast<int>(items.size()), entry.route, look.labelKey, look.icon,
                                       look.iconSize, look.hiddenWithPortraitPanel,
                                       look.refreshesOsdSettings});
    }
    return items;
}

std::vector<NavigationItem>
visibleNavigationItems(const std::vector<NavigationItem>& items,
                       const std::vector<std::optional<int64_t>>& displayVendorIds) {
    // An empty list or displays without a vendor id match nothing, and then every item stays
    // visible.
    const bool portraitPanelListed =
        std::any_of(displayVendorIds.begin(), displayVendorIds.end(),
                    [](const std::optional<int64_t>& vendor) { return vendor == kPortraitPanelVendorId; });
    std::vector<NavigationItem> visible;
    for (const NavigationItem& item : items) {
        if (!(portraitPanelListed && item.hiddenWithPortraitPanel)) visible.push_back(item);
    }
    return visible;
}

} // namespace qelmor::app
