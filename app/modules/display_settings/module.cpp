#include "app/frame/app_modules.h"

namespace qelmor::app::modules::display_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/displaySettings", "modules/display_settings/DisplaySettingsPage.qml");
}

} // namespace qelmor::app::modules::display_settings
