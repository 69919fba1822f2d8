#pragma once

// The app's display services against the real plug-ins and the runner's
// display-mode channel on the simulated Windows, over a synchronous hub.
// Single methods of a channel can be answered by the test instead
// (override), everything else reaches the real native side.

#include "app/channels/display_mode_api.h"
#include "app/channels/display_tuner_api.h"
#include "app/channels/panel_bridge_display_api.h"
#include "app/core/listed_displays.h"
#include "app/core/process_launcher.h"
#include "app/core/scheduler.h"
#include "app/modules/system_display_settings/selection_memory.h"
#include "engine/message_hub.h"
#include "engine/plugin_registrar.h"
#include "engine/standard_method_codec.h"
#include "platform/windows/sim/simulated_windows.h"
#include "runner/logic/display_mode_channel.h"
#include "tests/support/manual_scheduler.h"

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::testing {

namespace sim = platform::windows::sim;

sim::World scenarioWorld(const std::string& name);
// The displayId a monitor of an extended desktop gets (its own output), by monitor key ("GWD4140").
std::optional<int64_t> displayIdIn(const sim::World& world, const std::string& monitorKey);

// The preference as memory, with a write that can be made to fail.
class MemorySelection final : public app::SelectionMemory {
public:
    std::optional<int64_t> stored;
    int writes = 0;
    bool failWrites = false;
    QCoro::Task<std::optional<int64_t>> load() override { co_return stored; }
    QCoro::Task<bool> store(int64_t displayId) override {
        ++writes;
        if (failWrites) co_return false;
        stored = displayId;
        co_return true;
    }
};

// Runs the simulated Windows' programs on the calling thread; with `hold`
// the tool "keeps running" until release().
class InlineProcessLauncher final : public app::ProcessLauncher {
public:
    explicit InlineProcessLauncher(platform::windows::WindowsApi& windows) : windows_(windows) {}

    struct Call {
        std::u16string program;
        std::vector<std::u16string> arguments;
    };
    std::vector<Call> calls;
    bool hold = false;

    QCoro::Task<app::ProcessOutcome> run(std::u16string program,
                                         std::vector<std::u16string> arguments) override;
    std::optional<std::u16string> environmentVariable(std::u16string name) override;
    // Lets the held tool run and finish.
    void release();
    bool holding() const { return static_cast<bool>(held_); }

private:
    struct Held;
    platform::windows::WindowsApi& windows_;
    std::shared_ptr<Held> held_;
};

// Installs its manual scheduler as the app's for its lifetime.
class SimulatedDesk {
    // First: the wrappers below are built on them.
    engine::InlineTaskRunner runner_;
    engine::MessageHub inner_{runner_, runner_}; // the real native side
    engine::MessageHub outer_{runner_, runner_}; // what the app talks to

public:
    explicit SimulatedDesk(sim::World world);
    // On `shared` (e.g. the process-wide simulation the app's own services
    // reach), loaded with `world`. Display changes made on another thread
    // reach the app on the UI thread, as the runner delivers them.
    SimulatedDesk(sim::SimulatedWindows& shared, sim::World world);
    ~SimulatedDesk();

private:
    std::unique_ptr<sim::SimulatedWindows> ownWindows_;

public:
    sim::SimulatedWindows& windows;
    app::ManualScheduler scheduler;
    MemorySelection memory;
    InlineProcessLauncher processes{windows};

    engine::BinaryMessenger& appMessenger() { return outer_.appMessenger(); }
    // The native end the app talks to, for sending it calls a real runner would not.
    engine::BinaryMessenger& nativeMessenger() { return outer_.nativeMessenger(); }
    app::PanelBridgeDisplayApi panelBridge{outer_.appMessenger(), scheduler};
    app::DisplayTunerApi tuner{outer_.appMessenger(), scheduler};
    app::DisplayModeApi displayMode{outer_.appMessenger(), scheduler};
    app::ListedDisplays listedDisplays;

    // Answers `method` of `channel` with `reply` until cleared.
    using Override = std::function<engine::MethodReply(const engine::MethodCall&)>;
    void override(const std::string& channel, const std::string& method, Override reply);
    void clearOverrides() { overrides_.clear(); }
    // Calls that reached the native side or an override, by method name.
    int callCount(const std::string& method) const;

    std::optional<int64_t> displayIdOf(const std::string& monitorKey) {
        return displayIdIn(windows.snapshot(), monitorKey);
    }

private:
    void start();
    void relay(const std::string& channel);

    engine::PluginRegistrar panelBridgeRegistrar_{inner_.nativeMessenger(), "PanelBridgePlugin"};
    engine::PluginRegistrar displayTunerRegistrar_{inner_.nativeMessenger(), "DisplayTunerPlugin"};
    std::unique_ptr<runner::DisplayModeChannel> displayModeChannel_;
    platform::windows::DisplayChangeSubscription displayChanges_;
    std::map<std::pair<std::string, std::string>, Override> overrides_;
    std::map<std::string, int> calls_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace qelmor::testing
