#pragma once

#include <qcorotask.h>

#include <functional>
#include <string>
#include <vector>

namespace qelmor::app {

namespace http {
class ApiClient;
}
class AppTrayManager;
class AutoStart;
class PowerMonitor;

struct AppStartupOptions {
    // The program's command line without the program: "--autostart" (what
    // auto start passes) starts the window hidden in the tray; the rest is ignored.
    std::vector<std::string> arguments;
    // Starts the UI with the root view (last step): the runner builds the
    // root view in its window and reveals the window at the next frame.
    std::function<void()> startUi;
    // The composition root's HTTP client, set up in step 2; none, none is.
    http::ApiClient* apiClient = nullptr;
    // The window and tray set-up (the composition root's); none: skipped.
    AppTrayManager* trayManager = nullptr;
    // The auto-start component to configure (the composition root's); none: skipped.
    AutoStart* autoStart = nullptr;
    // Sleep and the displays' power (the composition root's): asks the
    // runner's state once its channel is served; none: skipped.
    PowerMonitor* power = nullptr;
};

// The app's entry: each step is awaited before the next begins.
//  1. bind the UI engine (the composition root already runs app logic's
//     scheduler on the UI event loop)
//  2. _initAppServices
//  3. read the app information (kept for the rest of the run)
//  4. configure auto start (name, executable path, package identity)
//  5. start the UI with the root view
// A second start never gets here: the runner hands its arguments to the
// running instance first (runner/single_instance.h).
QCoro::Task<void> appMain(AppStartupOptions options);

// File log, window and tray, updater, HTTP client, in this order.
QCoro::Task<void> _initAppServices(AppStartupOptions options);

// The app has no update check.
QCoro::Task<void> _initAutoUpdater();

} // namespace qelmor::app
