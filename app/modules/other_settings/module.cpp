#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/other_settings/other_settings_controller.h"
#include "app/touch/hid_touch_controller.h"
#include "app/touch/next_frame.h"

namespace qelmor::app::modules::other_settings {

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/otherSettings", "modules/other_settings/OtherSettingsPage.qml",
                              {"other_settings", "assets/images/svg/ic_other_setting.svg", 14,
                               /*hiddenWithPortraitPanel=*/true});
    // The touch link serves the whole run: the root's start order registers it
    // at start, and the touch card only finds it.
    modules.addController<HidTouchController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            return std::make_unique<HidTouchController>(
                HidTouchController::Services{services.displayApi, services.scheduler, &afterNextAppFrame});
        },
        AppModules::Lifetime::permanent);
    // Lives as long as its page; the OSD controller it resets is permanent,
    // so it outlives this one.
    modules.addController<OtherSettingsController>([](AppRoot& root) {
        OtherSettingsController::OsdReset reset;
        if (DisplaySettingsController* osd = root.acquire<DisplaySettingsController>()) {
            reset.resetOSDMenu = [osd] { return osd->resetOSDMenu(); };
            reset.syncAllSettingsFromDevice = [osd] { return osd->syncAllSettingsFromDevice(); };
        }
        return std::make_unique<OtherSettingsController>(root.services().listedDisplays, std::move(reset));
    });
}

} // namespace qelmor::app::modules::other_settings
