#include "app/core/tasks.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/settings/settings_controller.h"
#include "app/touch/hid_touch_controller.h"

#include <stdexcept>

namespace qelmor::app::modules::home {

void registerModule(AppModules& modules) {
    modules.addRoute("/home", "modules/home/HomePage.qml");
    modules.addController<HomeController>([](AppRoot& root) {
        const AppServices& services = root.services();
        // The home controller's registrations, in the app's start order: the
        // app settings (loaded at start: the first-launch auto start must not
        // wait for the page), the touch link, then the permanent OSD
        // controller, refreshed when the monitor page opens.
        root.acquire<SettingsController>();
        root.acquire<HidTouchController>();
        root.acquire<DisplaySettingsController>();
        auto refresh = [&root] {
            auto* osd = root.controllers().find<DisplaySettingsController>();
            if (osd == nullptr) throw std::runtime_error("DisplaySettingsController is not registered");
            spawn(osd->refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
        };
        return std::make_unique<HomeController>(services.displayApi, services.listedDisplays,
                                                services.scheduler, std::move(refresh));
    });
}

} // namespace qelmor::app::modules::home
