#include "app/startup.h"

#include "app/core/device_utils.h"
#include "app/core/log.h"
#include "app/core/windows_sources.h"
#include "app/http/api_client.h"
#include "platform/windows/windows_api.h"

#include <QCoreApplication>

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
// listener, tray icon and menu. Not built yet: the window comes up as the
// runner shows it, there is no tray icon.
QCoro::Task<void> initializeAppTray() {
    Log::info("AppTrayManager.initialize: window and tray set-up not part of this build yet");
    co_return;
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

// Auto start with Windows. Not built yet: nothing is registered.
QCoro::Task<void> configureAutoStart(std::string appName, std::string executablePath) {
    Log::info("Auto start set-up not part of this build yet (" + appName + ", " + executablePath + ", " +
              kPackageIdentity + ")");
    co_return;
}

} // namespace

QCoro::Task<void> _initAutoUpdater() {
    Log::info("External updater disabled for this platform.");
    co_return;
}

QCoro::Task<void> _initAppServices(http::ApiClient* apiClient) {
    co_await Log::initFileLog();
    co_await initializeAppTray();
    co_await _initAutoUpdater();
    co_await initializeApiClient(apiClient);
}

QCoro::Task<void> appMain(AppStartupOptions options) {
    bindUiEngine();
    co_await _initAppServices(options.apiClient);
    const DeviceUtils::AppInfo appInfo = co_await DeviceUtils::getAppInfo();
    co_await configureAutoStart(appInfo.at("appName"), QCoreApplication::applicationFilePath().toStdString());
    if (options.startUi) options.startUi();
}

} // namespace qelmor::app
