#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/dual_screen_settings/dual_screen_controller.h"

namespace qelmor::app::modules::dual_screen_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/dualScreenSettings", "modules/dual_screen_settings/DualScreenPage.qml");
    // Lives with its page: each visit reads both values afresh.
    modules.addController<DualScreenController>(
        [](AppRoot& root) { return std::make_unique<DualScreenController>(root.services().displayApi); });
}

} // namespace qelmor::app::modules::dual_screen_settings
