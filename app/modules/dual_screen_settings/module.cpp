#include "app/frame/app_modules.h"

namespace qelmor::app::modules::dual_screen_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/dualScreenSettings", "modules/dual_screen_settings/DualScreenPage.qml");
}

} // namespace qelmor::app::modules::dual_screen_settings
