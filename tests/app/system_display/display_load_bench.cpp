// How long the UI thread stalls while the display inventory does a full load
// against slow Windows calls: the real plug-ins on the simulated Windows
// behind the threaded hub (plug-in calls on the platform thread, replies
// posted to the UI thread), real time. Prints the load's duration and the
// longest gap between UI-thread timer ticks; one frame is 16 ms. Run by
// hand, never by ctest.
//
// usage: display_load_bench [latency-ms] [scenario]
#include "app/channels/display_mode_api.h"
#include "app/channels/display_tuner_api.h"
#include "app/channels/panel_bridge_display_api.h"
#include "app/core/listed_displays.h"
#include "app/core/process_launcher.h"
#include "app/core/qt_task_runner.h"
#include "app/modules/system_display_settings/selection_memory.h"
#include "app/modules/system_display_settings/system_display_controller.h"
#include "engine/message_hub.h"
#include "engine/plugin_registrar.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"
#include "runner/logic/display_mode.h"
#include "runner/logic/display_mode_channel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace qelmor;
namespace sim = platform::windows::sim;

// The bench stops mid-flight: a configuration check may still wait for its
// reply when the hub goes, and its frame is never resumed.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

class Unstored final : public app::SelectionMemory {
public:
    QCoro::Task<std::optional<int64_t>> load() override { co_return std::nullopt; }
    QCoro::Task<bool> store(int64_t) override { co_return true; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int latency = argc > 1 ? std::max(0, std::atoi(argv[1])) : 200;
    const std::string scenario = argc > 2 ? argv[2] : "laptop+companion+portrait";
    std::string problem;
    std::optional<sim::World> world = sim::BuiltInScenario(scenario, &problem);
    if (!world) {
        std::fprintf(stderr, "scenario %s: %s\n", scenario.c_str(), problem.c_str());
        return 2;
    }
    sim::SimulatedWindows windows(std::move(*world));
    // The calls that wait on hardware are slow, once or so per plug-in call:
    // DDC/CI transactions, mode changes, profile look-ups and the display
    // configuration query.
    for (const char* operation : {"ChangeDisplaySettingsExW", "GetVCPFeatureAndVCPFeatureReply",
                                  "GetICMProfileW", "QueryDisplayConfig", "GetDisplayConfigBufferSizes"})
        windows.setLatency(operation, std::chrono::milliseconds(latency));

    {
        engine::WorkerThreadTaskRunner platformRunner("platform");
        app::QtTaskRunner uiRunner(&application);
        engine::MessageHub hub(platformRunner, uiRunner);
        engine::PluginRegistrar panelBridge(hub.nativeMessenger(), "PanelBridgePlugin");
        engine::PluginRegistrar displayTuner(hub.nativeMessenger(), "DisplayTunerPlugin");
        plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(panelBridge, windows);
        plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(displayTuner, windows);
        auto displayModeChannel = std::make_unique<runner::DisplayModeChannel>(
            hub.nativeMessenger(), runner::displayModeRoutines(windows));

        app::QtScheduler timers;
        app::setScheduler(&timers);
        app::PanelBridgeDisplayApi displayApi(hub.appMessenger(), timers);
        app::DisplayTunerApi tuner(hub.appMessenger(), timers);
        app::DisplayModeApi displayMode(hub.appMessenger(), timers);
        app::ListedDisplays listed;
        app::SeamProcessLauncher processes(windows, timers);
        Unstored memory;
        auto inventory = std::make_unique<app::SystemDisplayController>(app::SystemDisplayServices{
            displayApi, tuner, displayMode, timers, processes, listed, [] { return false; }, &memory});

        auto busy = [&] {
            return inventory->isLoading() || inventory->isLoadingResolutions() ||
                   inventory->isLoadingRefreshRates() || inventory->isLoadingColorProfileSelector();
        };
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            if (!busy()) application.quit();
        });
        clock.start();
        sinceTick.start();
        probe.start();
        inventory->onInit();
        QTimer::singleShot(120'000, &application, [&] { application.quit(); });
        application.exec();
        const qint64 loadMs = clock.elapsed();
        std::printf("full load of %zu displays with %d ms per Windows call: %lld ms\n",
                    inventory->displays().size(), latency, static_cast<long long>(loadMs));
        std::printf("longest UI-thread stall: %lld ms (one frame: 16 ms) -> %s\n",
                    static_cast<long long>(longestStall),
                    longestStall < 16 ? "within a frame" : "OVER a frame");
        std::fflush(stdout);
        inventory->onClose();
        inventory.reset();
        displayModeChannel.reset();
        platformRunner.stop();
        app::setScheduler(nullptr);
    }
    return 0;
}
