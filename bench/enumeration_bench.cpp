// Enumeration cost against the number of monitors: one call of each kind
// that walks the desktop, on simulated worlds of 64, 256 and 1,024
// monitors (the most a world may hold). Each call should cost in step with
// the monitors; the last column is the time per monitor relative to the
// smallest world, so about 1 means linear and a growing figure means worse.
#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"
#include "engine/message_hub.h"
#include "engine/method_channel.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"
#include "plugins/common/display_id.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace qelmor;
using engine::EncodableMap;
using engine::EncodableValue;

// Monitor 1 comes from the laptop-panel preset and the loop adds monitors 2 up to the count, so a
// count of 1 or less still gives that one panel. Key, output number and friendly name come from
// the index, which keeps the added monitors distinct.
std::string WorldJson(int monitors) {
    std::string json = R"({"name":"many","description":"bench","topology":"extend","monitors":[)"
                       R"({"preset":"laptop-panel"})";
    for (int i = 2; i <= monitors; ++i) {
        // Seven characters and the terminator fit the buffer: index 1024 gives QQQ0400. The mask
        // holds the number to four hex digits.
        char hardwareId[16];
        std::snprintf(hardwareId, sizeof hardwareId, "QQQ%04X", static_cast<unsigned>(i) & 0xFFFFu);
        // The monitors stand in a row, 1920 pixels from one left edge to the next: monitor 3
        // starts at x 3840.
        json += R"(,{"key":"m)" + std::to_string(i) + R"(","hardwareId":")" + hardwareId +
                R"(","deviceString":"Generic PnP Monitor","friendlyName":"Monitor )" + std::to_string(i) +
                R"(","output":)" + std::to_string(i) + R"(,"modes":["1920x1080@60","1280x720@60"],)" +
                R"("current":{"x":)" + std::to_string(1920 * (i - 1)) + R"(,"y":0},)" +
                R"("physicalMonitors":[{"description":"m","vcp":{"0x10":{"current":50,"maximum":100}}}]})";
    }
    return json + "]}";
}

struct Figures {
    double displaysMicros = 0;   // panel_bridge/display getWindowsDisplayInfo
    double resolutionMicros = 0; // display_tuner getDisplayResolution of the last output
};

// Each size gets its own world, hub and plug-ins. A scenario that does not parse ends the program
// with status 1.
Figures Measure(int monitors) {
    std::string error;
    auto world = platform::windows::sim::ParseScenario(WorldJson(monitors), &error);
    if (!world) {
        std::fprintf(stderr, "enumeration_bench: %s\n", error.c_str());
        std::exit(1);
    }
    // Declared before the hub and the registrars, and so destroyed after them; both plug-ins are
    // registered with it.
    platform::windows::sim::SimulatedWindows windows(std::move(*world));
    engine::InlineTaskRunner platformRunner, uiRunner;
    engine::MessageHub hub(platformRunner, uiRunner);
    engine::PluginRegistrar bridgeRegistrar(hub.nativeMessenger(), "panel_bridge_plugin");
    plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(bridgeRegistrar, windows);
    engine::PluginRegistrar tunerRegistrar(hub.nativeMessenger(), "display_tuner_plugin");
    plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(tunerRegistrar, windows);
    engine::MethodChannel bridge(hub.appMessenger(), contracts::panel_bridge_display::kChannel);
    engine::MethodChannel tuner(hub.appMessenger(), contracts::display_tuner::kChannel);

    const int rounds = 5;
    // Gives the mean of five calls. The clock is read as soon as the last call returns and nothing
    // waits for a reply, so work counts only if it runs inside invokeMethod; the inline task
    // runners serve that.
    auto time = [&](auto&& call) {
        call(); // the world's view is built once, outside the timing
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < rounds; ++round)
            call();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
               rounds;
    };
    const auto ignore = [](engine::MethodReply) {};
    Figures figures;
    figures.displaysMicros = time([&] {
        bridge.invokeMethod(contracts::panel_bridge_display::method::kGetWindowsDisplayInfo, EncodableValue(),
                            ignore);
    });
    // For 1,024 monitors the text is \\.\DISPLAY1024. It is plain ASCII, so widening it character
    // by character to UTF-16 is exact. Name, id and argument map are made before the timed calls
    // and add nothing to the figure.
    const std::string last = "\\\\.\\DISPLAY" + std::to_string(monitors);
    const EncodableValue arguments(
        EncodableMap{{EncodableValue(contracts::display_tuner::key::kDisplayId),
                      EncodableValue(plugins::ComputeDisplayId(std::u16string(last.begin(), last.end())))}});
    figures.resolutionMicros = time([&] {
        tuner.invokeMethod(contracts::display_tuner::method::kGetDisplayResolution, arguments, ignore);
    });
    return figures;
}

} // namespace

int main() {
    std::printf("%-9s %16s %12s %18s %12s\n", "monitors", "display list us", "per monitor",
                "one resolution us", "per monitor");
    // Holds the 64-monitor figures that every row is divided by, so 64 has to stay first in the
    // list.
    Figures first;
    for (const int monitors : {64, 256, 1024}) {
        const Figures figures = Measure(monitors);
        if (monitors == 64) first = figures;
        // If 64 monitors take 100 us, 256 monitors have scale 4: 400 us prints 1.00x, while 1,600
        // us, growth with the square, prints 4.00x.
        const double scale = monitors / 64.0;
        std::printf("%-9d %16.0f %11.2fx %18.0f %11.2fx\n", monitors, figures.displaysMicros,
                    figures.displaysMicros / first.displaysMicros / scale, figures.resolutionMicros,
                    figures.resolutionMicros / first.resolutionMicros / scale);
    }
    return 0;
}
