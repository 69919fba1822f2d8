#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/display_settings/inventory_display_target.h"
#include "app/modules/display_settings/monitor_support.h"

namespace qelmor::app::modules::display_settings {

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/displaySettings", "modules/display_settings/DisplaySettingsPage.qml",
                              {"monitor_settings", "assets/images/svg/ic_color_setting.svg", 14,
                               /*hiddenWithPortraitPanel=*/true, /*refreshesOsdSettings=*/true});
    // Permanent: the home page registers it at start and it lives until the app ends.
    modules.addController<DisplaySettingsController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            // Reads and writes go to the display the inventory has selected.
            auto controller = std::make_unique<DisplaySettingsController>(
                services.displayApi, std::make_unique<InventoryDisplayTarget>(root), services.scheduler);
            // What that monitor supports, found out once per monitor and kept on disk.
            controller->setSupport(new MonitorSupport(
                services.displayApi, std::make_unique<InventoryDisplayTarget>(root),
                std::make_unique<SupportedCodesCache>(SupportedCodesCache::defaultFile()), controller.get()));
            return controller;
        },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::display_settings
