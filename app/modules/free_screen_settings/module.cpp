#include "app/frame/app_modules.h"

namespace qelmor::app::modules::free_screen_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/freeScreenSettings", "modules/free_screen_settings/FreeScreenPage.qml");
}

} // namespace qelmor::app::modules::free_screen_settings
