#include "app/frame/app_root.h"

#include "app/core/log.h"
#include "app/frame/theme_controller.h"
#include "platform/windows/windows_api.h"

#include <QQmlEngine>

namespace qelmor::app {

namespace {

constexpr const char* kRootProperty = "_qelmorAppRoot";

// The frame's own controller: the root view's theme and locale.
void registerFrameControllers(AppModules& modules) {
    modules.addController<ThemeController>([](AppRoot& root) {
        return std::make_unique<ThemeController>(
            ThemeController::defaultServices(root.services().languageChannel));
    });
}

} // namespace

AppRoot::AppRoot(engine::BinaryMessenger& messenger, Scheduler* timers,
                 platform::windows::WindowsApi* windows, QObject* parent)
    : QObject(parent), ownTimers_(timers == nullptr ? std::make_unique<QtScheduler>() : nullptr),
      timers_(timers != nullptr ? *timers : *ownTimers_), displayApi_(messenger), displayTuner_(messenger),
      displayMode_(messenger), languageChannel_(messenger, ThemeController::kLanguageChannel),
      processes_(windows != nullptr ? *windows : platform::windows::DefaultWindowsApi(), timers_),
      services_{messenger,        timers_,         displayApi_, displayTuner_, displayMode_,
                languageChannel_, listedDisplays_, feedback_,   processes_},
      pages_(modules_) {
    setScheduler(&timers_);
    registerFrameControllers(modules_);
    registerPageModules(modules_);
}

AppRoot::~AppRoot() {
    registry_.clear();
    setScheduler(nullptr);
}

Controller* AppRoot::acquire(std::type_index type) {
    if (Controller* existing = registry_.find(type)) return existing;
    const AppModules::ControllerFactory* factory = modules_.factory(type);
    if (factory == nullptr) return nullptr;
    return registry_.put(type, factory->create(*this), factory->lifetime == AppModules::Lifetime::permanent);
}

void AppRoot::attachTo(QQmlEngine& engine) {
    engine.setProperty(kRootProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

AppRoot* AppRoot::of(const QQmlEngine* engine) {
    if (engine == nullptr) return nullptr;
    return qobject_cast<AppRoot*>(engine->property(kRootProperty).value<QObject*>());
}

} // namespace qelmor::app
