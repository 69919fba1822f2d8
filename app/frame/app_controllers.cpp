#include "app/frame/app_controllers.h"

#include "app/core/controller_registry.h"
#include "app/frame/theme_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/panel_bridge/panel_bridge_display_api.h"

#include <QJSEngine>

namespace qelmor::app {

namespace {

engine::BinaryMessenger*& appMessenger() {
    static engine::BinaryMessenger* messenger = nullptr;
    return messenger;
}

template <typename T> T* ownedByCpp(T* controller) {
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

} // namespace

void AppControllers::setMessenger(engine::BinaryMessenger* messenger) {
    appMessenger() = messenger;
}

ThemeController* AppControllers::theme() {
    auto& registry = ControllerRegistry::instance();
    if (auto* existing = registry.find<ThemeController>()) return existing;
    return ownedByCpp(
        registry.put(std::make_unique<ThemeController>(ThemeController::defaultServices(appMessenger()))));
}

HomeController* AppControllers::home() {
    auto& registry = ControllerRegistry::instance();
    if (auto* existing = registry.find<HomeController>()) return existing;
    // The wrapper lives as long as the process: HomeController is never rebuilt.
    static std::unique_ptr<PanelBridgeDisplayApi> displayApi;
    if (!displayApi && appMessenger() != nullptr)
        displayApi = std::make_unique<PanelBridgeDisplayApi>(*appMessenger());
    return ownedByCpp(registry.put(std::make_unique<HomeController>(displayApi.get())));
}

} // namespace qelmor::app
