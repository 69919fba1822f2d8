#include "app/core/tasks.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/home/home_controller.h"

#include <stdexcept>

namespace qelmor::app::modules::home {

void registerModule(AppModules& modules) {
    modules.addRoute("/home", "modules/home/HomePage.qml");
    modules.addController<HomeController>([](AppRoot& root) {
        const AppServices& services = root.services();
        // The permanent OSD controller (started before this one, in the
        // root's start order) is refreshed when the monitor page opens.
        auto refresh = [&root] {
            auto* osd = root.controllers().find<DisplaySettingsController>();
            if (osd == nullptr) throw std::runtime_error("DisplaySettingsController is not registered");
            spawn(osd->refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
        };
        return std::make_unique<HomeController>(navigationItems(root.modules()), services.listedDisplays,
                                                services.scheduler, std::move(refresh));
    });
}

} // namespace qelmor::app::modules::home
