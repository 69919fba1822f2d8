#include "app/tools/simulated_app.h"

#include "platform/windows/sim/scenario.h"

#include <stdexcept>

namespace qelmor::app {

namespace {

std::unique_ptr<platform::windows::sim::SimulatedWindows> simulatedWindows(const std::string& scenario) {
    if (scenario.empty()) return std::make_unique<platform::windows::sim::SimulatedWindows>();
    std::string problem;
    std::optional<platform::windows::sim::World> world =
        platform::windows::sim::ResolveScenario(scenario, &problem);
    if (!world) throw std::runtime_error("scenario " + scenario + ": " + problem);
    return std::make_unique<platform::windows::sim::SimulatedWindows>(std::move(*world));
}

} // namespace

SimulatedApp::SimulatedApp(const std::string& scenario, Scheduler* timers)
    : windows_(simulatedWindows(scenario)) {
    runner::registerPlugins(plugins_, runner::pluginBindingsOver(*windows_));
    hotkeys_ = std::make_unique<runner::HotkeyChannel>(hub_.nativeMessenger(), windows_->hotkeys(),
                                                       platform::windows::WindowHandle{1});
    hotkeys_->serveOnHandlerThread();
    hotkeyPresses_ = windows_->subscribeHotkey(
        [this](const platform::windows::HotkeyPress& press) { hotkeys_->onPressed(press); });
    root_ = std::make_unique<AppRoot>(hub_.appMessenger(), timers, windows_.get());
}

SimulatedApp::~SimulatedApp() {
    // Controllers first: they may still hold channel replies.
    root_.reset();
    hotkeyPresses_.reset();
    hotkeys_.reset();
}

} // namespace qelmor::app
