#pragma once

#include "app/core/scheduler.h"
#include "app/frame/app_root.h"
#include "engine/message_hub.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"
#include "platform/windows/sim/simulated_windows.h"
#include "runner/logic/hotkey_channel.h"
#include "runner/logic/plugin_registration.h"

#include <memory>
#include <string>

namespace qelmor::app {

// The app on a simulated Windows: a world from a shipped scenario (or a
// scenario file), the real native plug-ins serving their channels over a hub,
// and the app's composition root on that hub. For the screenshot tool and
// the tests; the program QELMOR builds its root in main.
//
// The hub runs both sides inline, so a channel call completes within the
// call; the scheduler is the caller's (a ManualScheduler in tests).
class SimulatedApp {
public:
    // `scenario` empty: the base machine. Throws std::runtime_error naming
    // the problem when the scenario cannot be loaded.
    explicit SimulatedApp(const std::string& scenario, Scheduler* timers = nullptr);
    ~SimulatedApp();
    SimulatedApp(const SimulatedApp&) = delete;
    SimulatedApp& operator=(const SimulatedApp&) = delete;

    platform::windows::sim::SimulatedWindows& windows() { return *windows_; }
    engine::MessageHub& hub() { return hub_; }
    AppRoot& root() { return *root_; }

private:
    std::unique_ptr<platform::windows::sim::SimulatedWindows> windows_;
    engine::InlineTaskRunner platformRunner_;
    engine::InlineTaskRunner uiRunner_;
    engine::MessageHub hub_{platformRunner_, uiRunner_};
    runner::PluginHost plugins_{hub_.nativeMessenger()};
    // The runner's shortcuts channel on a window of its own; the
    // simulation's presses reach it.
    std::unique_ptr<runner::HotkeyChannel> hotkeys_;
    platform::windows::DisplayChangeSubscription hotkeyPresses_;
    std::unique_ptr<AppRoot> root_;
};

} // namespace qelmor::app
