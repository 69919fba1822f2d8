#pragma once

#include "app/channels/display_mode_api.h"
#include "app/channels/display_tuner_api.h"
#include "app/channels/hotkeys_api.h"
#include "app/channels/panel_bridge_display_api.h"
#include "app/channels/shell_api.h"
#include "app/core/controller_registry.h"
#include "app/core/listed_displays.h"
#include "app/core/method_channel_client.h"
#include "app/core/process_launcher.h"
#include "app/core/scheduler.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_pages.h"
#include "app/frame/app_services.h"
#include "app/frame/first_frame.h"
#include "app/http/feedback_service.h"
#include "app/power/power_monitor.h"
#include "app/power/staged_rescan.h"
#include "app/shell/app_tray_manager.h"
#include "app/shell/auto_start/auto_start.h"

#include <QObject>

#include <memory>
#include <typeindex>

class QQmlEngine;

namespace qelmor::app {

// The composition root: builds the app's services once, on the messenger of
// the app's channels, collects what the page modules contribute, and owns the
// controller registry and the route stack of the run. Controllers get their
// services through their constructors (the modules' factories pick them);
// nothing reaches a service or a controller through a static.
//
// Production builds one in main; tests build one on a simulated hub with a
// ManualScheduler (tests/support/app_test_root.h). The scheduler is the app's
// clock (scheduler()) while the root lives.
class AppRoot : public QObject {
    Q_OBJECT
public:
    // `timers` null: the root runs its own QtScheduler on this thread.
    // `windows` null: the process-wide Windows seam (DefaultWindowsApi).
    explicit AppRoot(engine::BinaryMessenger& messenger, Scheduler* timers = nullptr,
                     platform::windows::WindowsApi* windows = nullptr, QObject* parent = nullptr);
    ~AppRoot() override;

    const AppServices& services() const { return services_; }
    const AppModules& modules() const { return modules_; }
    ControllerRegistry& controllers() { return registry_; }
    AppPages& pages() { return pages_; }
    // Whether the main window has shown its first frame (the program marks it).
    FirstFrame& firstFrame() { return firstFrame_; }
    // The main window's behaviour and the tray icon (start-up initialises it).
    AppTrayManager& trayManager() { return *trayManager_; }

    // The registered T, or a new one built by its module's factory and
    // registered (permanent when the module says so). Null when no module
    // provides T.
    template <typename T> T* acquire() { return static_cast<T*>(acquire(typeid(T))); }
    Controller* acquire(std::type_index type);

    // Makes the root the one the QML of `engine` sees (controller handles,
    // AppPages). Call before the engine builds any page.
    void attachTo(QQmlEngine& engine);
    // The root attached to `engine`; null when none is.
    static AppRoot* of(const QQmlEngine* engine);

private:
    // The start order's entries before the controller named `name`, when it
    // is one that starts them (app_root.cpp).
    void startControllersBefore(const QString& name);

    std::unique_ptr<Scheduler> ownTimers_;
    Scheduler& timers_;
    // Before the display channel, whose DDC/CI calls wait at its gate.
    PowerApi powerClient_;
    PowerMonitor power_;
    PanelBridgeDisplayApi displayApi_;
    DisplayTunerApi displayTuner_;
    DisplayModeApi displayMode_;
    MethodChannelClient languageChannel_;
    ListedDisplays listedDisplays_;
    http::FeedbackService feedback_;
    SeamProcessLauncher processes_;
    WindowManagerApi window_;
    TrayIconApi tray_;
    HotkeysApi hotkeys_;
    AutoStart autoStart_;
    StagedRescan wakeRescan_;
    AppServices services_;
    AppModules modules_;
    AppPages pages_;
    FirstFrame firstFrame_{true};
    // Last: controllers go before the services they were given.
    ControllerRegistry registry_;
    // Before the registry: it reads the settings controller.
    std::unique_ptr<AppTrayManager> trayManager_;
};

} // namespace qelmor::app
