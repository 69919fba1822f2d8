#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"

namespace qelmor::app::modules::display_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/displaySettings", "modules/display_settings/DisplaySettingsPage.qml");
    // Permanent: the home page registers it at start and it lives until the app ends.
    modules.addController<DisplaySettingsController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            // The display inventory takes this target's place once it publishes its selection.
            return std::make_unique<DisplaySettingsController>(
                services.displayApi, std::make_unique<NoDisplayInventory>(), services.scheduler);
        },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::display_settings
