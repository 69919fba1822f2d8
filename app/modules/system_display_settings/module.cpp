/*
 * Registers the system display page at its navigation route and a permanent controller behind it.
 * The controller is built by a factory lambda, which gathers the shared services from the
 * application root when it runs, so registration itself creates no controller.
 */
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/frame/common_utils.h"
#include "app/modules/system_display_settings/system_display_controller.h"

namespace qelmor::app::modules::system_display_settings {

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/systemDisplaySettings",
                              "modules/system_display_settings/SystemDisplayPage.qml",
                              {"system_display_settings", "assets/images/svg/ic_display_setting.svg", 14});
    // The app-wide display inventory: it lives for the whole run once the
    // first page has asked for it.
    modules.addController<SystemDisplayController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            // The initialisers are positional and must keep the order of the struct's fields. The
            // language test goes in as a callable, so it is evaluated when asked for, not here.
            return std::make_unique<SystemDisplayController>(SystemDisplayServices{
                services.displayApi, services.displayTuner, services.displayMode, services.scheduler,
                services.processes, services.listedDisplays, [] { return CommonUtils::isChinese(); }});
        },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::system_display_settings
