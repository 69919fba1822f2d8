#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/free_screen_settings/free_screen_controller.h"

namespace qelmor::app::modules::free_screen_settings {

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/freeScreenSettings", "modules/free_screen_settings/FreeScreenPage.qml",
                              {"free_screen_setting", "assets/images/svg/free_pad.svg", 16});
    // Lives as long as its page: the runner's mode events are heard only meanwhile.
    modules.addController<FreeScreenController>([](AppRoot& root) {
        return std::make_unique<FreeScreenController>(root.services().displayMode, root.services().processes);
    });
}

} // namespace qelmor::app::modules::free_screen_settings
