#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/touch/hid_touch_controller.h"
#include "app/touch/next_frame.h"

namespace qelmor::app::modules::other_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/otherSettings", "modules/other_settings/OtherSettingsPage.qml");
    // The touch link serves the whole run: the home controller registers it
    // at start, and the touch card only finds it.
    modules.addController<HidTouchController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            return std::make_unique<HidTouchController>(
                HidTouchController::Services{services.displayApi, services.scheduler, &afterNextAppFrame});
        },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::other_settings
