#include "app/frame/app_modules.h"

namespace qelmor::app::modules::feedback {

void registerModule(AppModules& modules) {
    modules.addRoute("/feedback", "modules/feedback/FeedBackPage.qml");
}

} // namespace qelmor::app::modules::feedback
