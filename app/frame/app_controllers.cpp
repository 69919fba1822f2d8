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

// The wrapper lives as long as the process: HomeController is never rebuilt.
std::unique_ptr<PanelBridgeDisplayApi>& displayApi() {
    static std::unique_ptr<PanelBridgeDisplayApi> api;
    return api;
}

template <typename T> T* ownedByCpp(T* controller) {
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

} // namespace

void AppControllers::setMessenger(engine::BinaryMessenger* messenger) {
    appMessenger() = messenger;
    displayApi() = messenger ? std::make_unique<PanelBridgeDisplayApi>(*messenger) : nullptr;
    // A home page built before start-up finished gets the channel now.
    if (auto* home = ControllerRegistry::instance().find<HomeController>())
        home->setDisplayApi(displayApi().get());
}

engine::BinaryMessenger* AppControllers::messenger() {
    return appMessenger();
}

ThemeController* AppControllers::theme() {
    auto& registry = ControllerRegistry::instance();
    if (auto* existing = registry.find<ThemeController>()) return existing;
    return ownedByCpp(registry.put(std::make_unique<ThemeController>(ThemeController::defaultServices())));
}

HomeController* AppControllers::home() {
    auto& registry = ControllerRegistry::instance();
    if (auto* existing = registry.find<HomeController>()) return existing;
    return ownedByCpp(registry.put(std::make_unique<HomeController>(displayApi().get())));
}

} // namespace qelmor::app
