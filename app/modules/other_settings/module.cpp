#include "app/frame/app_modules.h"

namespace qelmor::app::modules::other_settings {

void registerModule(AppModules& modules) {
    modules.addRoute("/otherSettings", "modules/other_settings/OtherSettingsPage.qml");
}

} // namespace qelmor::app::modules::other_settings
