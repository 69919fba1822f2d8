#include "app/startup.h"

#include "app/core/device_utils.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/core/windows_sources.h"
#include "app/http/api_client.h"
#include "app/power/power_monitor.h"
#include "app/shell/app_tray_manager.h"
#include "app/shell/auto_start/auto_start.h"
#include "platform/windows/windows_api.h"

#include <QCoreApplication>

#include <algorithm>

namespace qelmor::app {

namespace {

constexpr const char* kPackageIdentity = "com.qelmor.desktop";

// App logic's timers already run on the UI event loop: the composition root
// (AppRoot) brings its scheduler. What is left to bind are the Windows
// sources of the app services.
void bindUiEngine() {
#ifdef Q_OS_WIN
    useWindowsSources(platform::windows::DefaultWindowsApi());
#endif
}

// Window options, first show and focus, close interception, window
// listener, tray icon and menu.
// Started by auto start (its entry passes kAutoStartArgument), the window
// stays hidden in the tray.
QCoro::Task<void> initializeAppTray(AppTrayManager* manager, std::vector<std::string> arguments) {
    if (manager == nullptr) {
        Log::print("系统托盘管理器初始化失败: no window and tray services");
        co_return;
    }
    if (std::find(arguments.begin(), arguments.end(), kAutoStartArgument) != arguments.end())
        manager->setStartHidden(true);
    co_await manager->initialize();
}

// The shared HTTP client of the feedback service (the composition root's):
// the app version for its request stage, then its stages.
QCoro::Task<void> initializeApiClient(http::ApiClient* client) {
    if (client == nullptr) {
        Log::info("ApiClient.init: no HTTP client in this run");
        co_return;
    }
    co_await client->init();
    Log::info("ApiClient.init: HTTP client ready");
}

// Auto start with the system: the Run value (or a Startup-folder shortcut
// for an installed package) on Windows, an XDG autostart entry elsewhere.
QCoro::Task<void> configureAutoStart(AutoStart* autoStart, std::string appName, std::string executablePath) {
    AutoStartConfig config{std::move(appName), std::move(executablePath), kPackageIdentity};
#ifdef Q_OS_WIN
    const AutoStartMode mode = AutoStart::windowsModeFor(config);
#else
    const AutoStartMode mode = AutoStartMode::xdg;
#endif
    const char* modeName = mode == AutoStartMode::registry   ? "registry"
                           : mode == AutoStartMode::packaged ? "startup shortcut"
                                                             : "XDG autostart entry";
    Log::info("Auto start set up: " + config.appName + ", " + config.executablePath + ", " +
              config.packageIdentity + " (" + modeName + ")");
    if (autoStart != nullptr) autoStart->setup(std::move(config), mode);
    co_return;
}

} // namespace

QCoro::Task<void> _initAutoUpdater() {
    Log::info("External updater disabled for this platform.");
    co_return;
}

QCoro::Task<void> _initAppServices(AppStartupOptions options) {
    co_await Log::initFileLog();
    // Not awaited: the state comes from the runner, and its notices are
    // listened to from here on.
    if (options.power != nullptr) spawn(options.power->start(), "PowerMonitor.start");
    co_await initializeAppTray(options.trayManager, options.arguments);
    co_await _initAutoUpdater();
    co_await initializeApiClient(options.apiClient);
}

QCoro::Task<void> appMain(AppStartupOptions options) {
    bindUiEngine();
    co_await _initAppServices(options);
    const DeviceUtils::AppInfo appInfo = co_await DeviceUtils::getAppInfo();
    co_await configureAutoStart(options.autoStart, appInfo.at("appName"),
                                QCoreApplication::applicationFilePath().toStdString());
    if (options.startUi) options.startUi();
}

} // namespace qelmor::app
