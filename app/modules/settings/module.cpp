#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/settings/settings_controller.h"

namespace qelmor::app::modules::settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/settings", "modules/settings/SettingsPage.qml");
    // For the whole run: the close policy reads its exit action.
    modules.addController<SettingsController>(
        [](AppRoot& root) { return std::make_unique<SettingsController>(root.services().autoStart); },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::settings
