// The OSD controller against a slow simulated monitor (50 ms per DDC/CI
// call) over the threaded hub, as in the program: the longest UI-thread
// stall during a full query and during a 5 s brightness drag, the writes the
// drag sent, the time from the last move to the last write, and a full
// query's duration against its floor. Prints figures; asserts nothing.

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/qt_task_runner.h"
#include "app/core/scheduler.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/tools/offscreen_view.h"
#include "contracts/monitor_models.h"
#include "contracts/panel_bridge_display.h"
#include "engine/message_hub.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"
#include "platform/windows/sim/simulated_windows.h"
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"
#include "tests/support/display_settings_controller_test_api.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace qelmor;
using namespace std::chrono_literals;
namespace models = qelmor::contracts::monitor_models;
namespace pb = qelmor::contracts::panel_bridge_display;

namespace {

// A fixed choice of one display: main fills the field before the controller is built, and
// selecting another has no effect.
class OneDisplay final : public app::OsdDisplayTarget {
public:
    app::OsdDisplay display;
    bool inventoryAvailable() const override { return true; }
    std::vector<app::OsdDisplay> displays() const override { return {display}; }
    std::optional<app::OsdDisplay> selectedDisplay() const override { return display; }
    void selectDisplay(int64_t) override {}
};

// The longest gap between two turns of the UI event loop while it runs.
class StallMeter {
public:
    // A 1 ms timer ticks on the UI event loop, and each tick measures the time since the one
    // before. Ticks at 3, 4 and 56 ms give gaps of 1 and 52, so the result is 52. The first tick
    // finds last_ at 0 and only sets the mark. An idle loop thus reads about the timer's interval,
    // not zero.
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ > 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    // Clears the earlier maximum and restarts the clock, so one meter serves both the query and
    // the drag.
    void start() {
        longest_ = 0;
        last_ = 0;
        clock_.start();
        timer_.start(1);
    }
    double stopMs() {
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    app::ScratchPreferences preferences;
    app::QtScheduler timers;
    app::setScheduler(&timers);

    platform::windows::sim::SimulatedWindows windows;
    // The simulation shares the clock that times the drag's moves, so that lastWrite and lastMove
    // can be subtracted at the end.
    windows.setClock([&timers] { return timers.now(); });
    for (const char* call : {"GetVCPFeatureAndVCPFeatureReply", "SetVCPFeature"})
        windows.setLatency(call, 50ms);

    engine::WorkerThreadTaskRunner platformThread("platform");
    app::QtTaskRunner ui(&application);
    engine::MessageHub hub(platformThread, ui);
    engine::PluginRegistrar registrar(hub.nativeMessenger(), "PanelBridgePlugin");
    plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(registrar, windows);
    app::PanelBridgeDisplayApi api(hub.appMessenger(), timers);

    OneDisplay target;
    {
        auto listed = testing::watch(api.getDisplayInfo());
        app::processEventsUntil([&] { return listed->done; });
        // Picks the display with the companion's vendor id; with several the last one listed wins,
        // and with none the target keeps its default display.
        for (const auto& map : listed->result())
            if (auto it = map.find(pb::key::kVendorId);
                it != map.end() && it->second.asInteger() == models::kCompanion.vendorId) {
                target.display.displayId = *map.at(pb::key::kDisplayId).asInteger();
                target.display.vendorId = models::kCompanion.vendorId;
                target.display.productId = map.at(pb::key::kProductId).asInteger();
            }
    }

    auto osd = std::make_unique<app::DisplaySettingsController>(api, target, timers);
    // Replies come back through this thread's event loop, so it has to be turned until the task is
    // done; a blocking wait here would hold them up.
    auto started = testing::watch(osd->initialize());
    app::processEventsUntil([&] { return started->done; }, 20000);

    StallMeter meter;
    meter.start();
    const app::Milliseconds queryStart = timers.now();
    auto query = testing::watch(osd->queryAllOSDSettings());
    app::processEventsUntil([&] { return query->done; }, 20000);
    const auto queryMs = (timers.now() - queryStart).count();
    const double queryStall = meter.stopMs();
    const int mappedReads = 9; // of the 15 commands read, those with a VCP code
    // 1000 + 280 + 450 = 1730 ms. The last term repeats the 50 ms latency set above, so the two
    // have to change together.
    const auto floorMs = 1000 + 14 * 20 + mappedReads * 50;

    // Forgets the calls of start-up and query, so that the count below holds the drag's writes.
    windows.clearCalls();
    meter.start();
    const app::Milliseconds dragStart = timers.now();
    app::Milliseconds lastMove{0};
    int moves = 0;
    while (timers.now() - dragStart < 5000ms) {
        // The value steps once per 50 ms: 0 at the start, 50 at 2500 ms; the remainder keeps it
        // within 0 to 100. Moves come about 16 ms apart, so roughly three in a row carry the same
        // value.
        osd->updateBrightness(static_cast<int>((timers.now() - dragStart).count() / 50) % 101);
        lastMove = timers.now();
        ++moves;
        app::processEventsUntil([&] { return timers.now() - lastMove >= 16ms; }, 100);
    }
    // A write may still be due after the final move. Counting waits for the controller's drain to
    // end, or that write could be missed.
    app::processEventsUntil(
        [&] { return !qelmor::testing::DisplaySettingsControllerTestApi::drainActive(*osd); }, 5000);
    const double dragStall = meter.stopMs();
    int writes = 0;
    int64_t lastWrite = 0;
    for (const auto& call : windows.calls())
        if (call.operation == "SetVCPFeature") {
            ++writes;
            lastWrite = call.time.count();
        }

    // One line of name value pairs for scripts/bench.
    std::printf("osd query_ms %lld query_floor_ms %d query_stall_ms %.2f drag_moves %d drag_writes %d "
                "drag_rounds %.0f last_write_after_move_ms %lld drag_stall_ms %.2f\n",
                static_cast<long long>(queryMs), floorMs, queryStall, moves, writes, 5000.0 / (50 + 120),
                static_cast<long long>(lastWrite - lastMove.count()), dragStall);
    // The controller goes first, while the global scheduler pointer is still set; the pointer is
    // then cleared before timers goes out of scope.
    osd.reset();
    app::setScheduler(nullptr);
    return 0;
}
