#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/other_settings/other_settings_controller.h"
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
    // Lives as long as its page.
    modules.addController<OtherSettingsController>([](AppRoot& root) {
        // The OSD controller's reset and re-read join here once it exists.
        return std::make_unique<OtherSettingsController>(root.services().listedDisplays,
                                                         OtherSettingsController::OsdReset{});
    });
}

} // namespace qelmor::app::modules::other_settings
