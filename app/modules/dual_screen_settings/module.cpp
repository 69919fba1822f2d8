#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/inventory_display_target.h"
#include "app/modules/dual_screen_settings/dual_screen_controller.h"

namespace qelmor::app::modules::dual_screen_settings {

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/dualScreenSettings", "modules/dual_screen_settings/DualScreenPage.qml",
                              {"dual_screen_setup", "assets/images/svg/ic_dual_screen_setting.svg", 14,
                               /*hiddenWithPortraitPanel=*/true});
    // Lives with its page: each visit reads both values afresh.
    // It acts on the companion the inventory has selected, as the monitor page does.
    modules.addController<DualScreenController>([](AppRoot& root) {
        return std::make_unique<DualScreenController>(root.services().displayApi,
                                                      std::make_unique<InventoryDisplayTarget>(root));
    });
}

} // namespace qelmor::app::modules::dual_screen_settings
