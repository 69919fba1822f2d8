#include "app/frame/app_modules.h"

namespace qelmor::app::modules::system_display_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/systemDisplaySettings", "modules/system_display_settings/SystemDisplayPage.qml");
}

} // namespace qelmor::app::modules::system_display_settings
