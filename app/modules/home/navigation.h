#pragma once

#include "app/frame/app_modules.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::app {

// One item of the home page's navigation: a main page the modules registered
// (AppModules::addNavigationPage), with its place in the navigation.
struct NavigationItem {
    int page; // place in the navigation, from 0
    QString route;
    const char* labelKey;
    const char* icon; // resource path under app/
    double iconSize;  // design units
    bool hiddenWithPortraitPanel;
    bool refreshesOsdSettings;
};

// The registered main pages, in navigation order.
std::vector<NavigationItem> navigationItems(const AppModules& modules);

// The items to show for the vendor ids of the listed displays: the items
// hidden with a portrait panel are left out while one is listed
// (kPortraitPanelVendorId; its product id is not looked at here).
std::vector<NavigationItem>
visibleNavigationItems(const std::vector<NavigationItem>& items,
                       const std::vector<std::optional<int64_t>>& displayVendorIds);

} // namespace qelmor::app
