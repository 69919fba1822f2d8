#pragma once

namespace qelmor::engine {
class BinaryMessenger;
}

namespace qelmor::app {

class Scheduler;
class PanelBridgeDisplayApi;
class DisplayTunerApi;
class DisplayModeApi;
class MethodChannelClient;
class ListedDisplays;
namespace http {
class FeedbackService;
}
class ProcessLauncher;
class WindowService;
class TrayService;
class AutoStart;
class PowerMonitor;
class StagedRescan;
class HotkeysApi;

// The app's services, built once per run by the composition root (AppRoot)
// and handed to controllers through their constructors by the modules'
// factories. Everything here outlives every controller.
//
// Preferences (Sp) and the log (Log) stay process-wide facades over the one
// store and log writer of the process; the root installs the store.
struct AppServices {
    engine::BinaryMessenger& messenger;
    // The clock of every delay and timer (virtual in tests).
    Scheduler& scheduler;
    // Channel "panel_bridge/display" (display list, DDC/CI, rotation).
    PanelBridgeDisplayApi& displayApi;
    // Channel "display_tuner" (modes, colour profiles).
    DisplayTunerApi& displayTuner;
    // Channel "com.qelmor.desktop/display_mode", served by the runner: the
    // topology, a mirror member's rotation and the change events (the
    // mirror/extend page listens).
    DisplayModeApi& displayMode;
    // Channel "com.qelmor.desktop/language": the native menu's language.
    MethodChannelClient& languageChannel;
    // The display inventory's current list, for readers outside it.
    ListedDisplays& listedDisplays;
    // The shared HTTP client of the feedback service, its signing key and
    // the service's address; start-up runs its init.
    http::FeedbackService& feedback;
    // Windows tools the app starts (DisplaySwitch.exe, explorer.exe, cmd)
    // and the environment, through the Windows seam; never on the UI thread.
    ProcessLauncher& processes;
    // Channels "shell/window_manager" and "shell/tray_icon", served by the
    // runner: the main window and the notification-area icon (app/shell/).
    WindowService& window;
    TrayService& tray;
    // Starting with the user's session; configured at start-up.
    AutoStart& autoStart;
    // Channel "com.qelmor.desktop/power", served by the runner: sleep, wake
    // and the displays' power, and the DDC/CI gate they drive (the display
    // channel's DDC/CI calls wait at it).
    PowerMonitor& power;
    // The display list read again in stages after a wake; the inventory
    // checks at each stage, the OSD settings are read once it has settled.
    StagedRescan& wakeRescan;
    // Channel "shell/hotkeys", served by the runner: system-wide shortcuts.
    HotkeysApi& hotkeys;
};

} // namespace qelmor::app
