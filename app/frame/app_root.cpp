#include "app/frame/app_root.h"

#include "app/core/log.h"
#include "app/core/process_end.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/dropdown_menu.h"
#include "app/frame/theme_controller.h"
#include "app/shell/shell_dialogs.h"
#include "platform/windows/windows_api.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace qelmor::app {

namespace {

constexpr const char* kRootProperty = "_qelmorAppRoot";
// How long the program may take to clean up after the exit sequence ended.
constexpr std::chrono::seconds kCleanUpLimit{5};

// The controllers the app starts with, in their start order, by the names
// their modules give them: the app settings (the first-launch auto start must
// not wait for their page), the touch link, the permanent OSD controller, the
// global shortcuts (held from the start, run on the OSD controller), the
// home page's controller and the display inventory. Asking for one of them
// from the home controller on (the root view asks for it first) starts every
// entry before it; the ones before the home controller start alone.
constexpr std::array<const char*, 6> kStartOrder{
    "SettingsController", "HidTouchController", "DisplaySettingsController",
    "HotkeyController",   "HomeController",     "SystemDisplayController"};
constexpr std::ptrdiff_t kFirstStartingTheOnesBefore = 4;

// The frame's own controller: the root view's theme and locale.
void registerFrameControllers(AppModules& modules) {
    modules.addController<ThemeController>([](AppRoot& root) {
        return std::make_unique<ThemeController>(
            ThemeController::defaultServices(root.services().languageChannel));
    });
}

// What the display list says now, for the re-read after a wake: every
// display's keys and values in order.
QCoro::Task<std::string> displayListSignature(PanelBridgeDisplayApi& displays) {
    const std::vector<ReplyMap> listed = co_await displays.getDisplayInfo();
    std::string signature;
    for (const ReplyMap& display : listed) {
        for (const auto& [key, value] : display)
            signature += key + "=" + engine::describe(value) + ";";
        signature += "|";
    }
    co_return signature.empty() ? std::string("(none)") : signature;
}

} // namespace

AppRoot::AppRoot(engine::BinaryMessenger& messenger, Scheduler* timers,
                 platform::windows::WindowsApi* windows, QObject* parent)
    : QObject(parent), ownTimers_(timers == nullptr ? std::make_unique<QtScheduler>() : nullptr),
      timers_(timers != nullptr ? *timers : *ownTimers_), powerClient_(messenger, timers_),
      power_(powerClient_, timers_), displayApi_(messenger, timers_, &power_.gate()),
      displayTuner_(messenger, timers_), displayMode_(messenger, timers_),
      languageChannel_(messenger, ThemeController::kLanguageChannel, timers_),
      processes_(windows != nullptr ? *windows : platform::windows::DefaultWindowsApi(), timers_),
      window_(messenger, timers_), tray_(messenger, timers_), hotkeys_(messenger, timers_),
      autoStart_(windows != nullptr ? *windows : platform::windows::DefaultWindowsApi(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()),
      wakeRescan_(timers_, [this] { return displayListSignature(displayApi_); }),
      services_{messenger,       timers_,     displayApi_, displayTuner_, displayMode_, languageChannel_,
                listedDisplays_, feedback_,   processes_,  window_,       tray_,        autoStart_,
                power_,          wakeRescan_, hotkeys_},
      pages_(modules_) {
    setScheduler(&timers_);
    connect(&power_, &PowerMonitor::resumed, &wakeRescan_, &StagedRescan::start);
    registerFrameControllers(modules_);
    registerPageModules(modules_);
    trayManager_ = std::make_unique<AppTrayManager>(AppTrayManager::Services{
        &window_,
        &tray_,
        &ShellDialogs::instance(),
        // The registered settings controller, found by the name its module gives it.
        [this]() -> ExitActionSettings* {
            const AppModules::ControllerFactory* factory =
                modules_.factory(QStringLiteral("SettingsController"));
            return factory != nullptr ? dynamic_cast<ExitActionSettings*>(registry_.find(factory->type))
                                      : nullptr;
        },
        [] { DropdownMenuState::closeAllMenus(); },
        [](const char* key) { return AppLocale::instance().localizations().text(key).toStdString(); },
        [](int code) {
            Log::flush();
            // The event loop ends and the runner cleans up (window, COM). Should
            // that hang (a display call that never returns on the platform
            // thread), the process still ends, with the same code.
            std::thread([code] {
                std::this_thread::sleep_for(kCleanUpLimit);
                endProcessNow(code);
            }).detach();
            QCoreApplication::exit(code);
        },
        &messenger,
    });
}

AppRoot::~AppRoot() {
    trayManager_.reset();
    registry_.clear();
    setScheduler(nullptr);
}

Controller* AppRoot::acquire(std::type_index type) {
    if (Controller* existing = registry_.find(type)) return existing;
    const AppModules::ControllerFactory* factory = modules_.factory(type);
    if (factory == nullptr) return nullptr;
    startControllersBefore(factory->name);
    return registry_.put(type, factory->create(*this), factory->lifetime == AppModules::Lifetime::permanent);
}

void AppRoot::startControllersBefore(const QString& name) {
    const auto* at = std::find_if(kStartOrder.begin(), kStartOrder.end(),
                                  [&name](const char* entry) { return name == QLatin1String(entry); });
    if (at == kStartOrder.end() || at - kStartOrder.begin() < kFirstStartingTheOnesBefore) return;
    for (const auto* earlier = kStartOrder.begin(); earlier != at; ++earlier) {
        if (const AppModules::ControllerFactory* factory = modules_.factory(QString::fromLatin1(*earlier)))
            acquire(factory->type);
    }
}

void AppRoot::attachTo(QQmlEngine& engine) {
    engine.setProperty(kRootProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

AppRoot* AppRoot::of(const QQmlEngine* engine) {
    if (engine == nullptr) return nullptr;
    return qobject_cast<AppRoot*>(engine->property(kRootProperty).value<QObject*>());
}

} // namespace qelmor::app
