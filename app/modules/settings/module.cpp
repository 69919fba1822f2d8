#include "app/frame/app_modules.h"

namespace qelmor::app::modules::settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/settings", "modules/settings/SettingsPage.qml");
}

} // namespace qelmor::app::modules::settings
