#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/home/home_controller.h"

namespace qelmor::app::modules::home {

void registerModule(AppModules& modules) {
    modules.addRoute("/home", "modules/home/HomePage.qml");
    modules.addController<HomeController>([](AppRoot& root) {
        const AppServices& services = root.services();
        // The monitor page's OSD controller hands its refresh in here once it exists.
        return std::make_unique<HomeController>(services.displayApi, services.listedDisplays,
                                                services.scheduler);
    });
}

} // namespace qelmor::app::modules::home
