/*
 * Registers the /language route, which opens the language page's QML file.
 */
#include "app/frame/app_modules.h"

namespace qelmor::app::modules::language {

void registerModule(AppModules& modules) {
    modules.addRoute("/language", "modules/language/LanguagePage.qml");
}

} // namespace qelmor::app::modules::language
