// display_tuner_smoke [scenario]: the plug-in on a simulated desktop (the
// built-in default world, or the named scenario or scenario file); prints, for every attached display, its
// mode list, current mode and colour-profile map as the channel returns them.
#include "contracts/display_tuner.h"
#include "engine/message_hub.h"
#include "engine/method_channel.h"
#if defined(QELMOR_HAVE_SIM_SCENARIOS)
#include "platform/windows/sim/scenario.h"
#endif
#include "platform/windows/sim/simulated_windows.h"
#include "platform/windows/text.h"
#include "plugins/common/attached_outputs.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "plugins/display_tuner_plugin/display_tuner_routines.h"
#include "plugins/display_tuner_plugin/icc_profile.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace qelmor;
namespace win = platform::windows;
namespace contract = contracts::display_tuner;

namespace {

// Checks the reply for a value first, then for an error; whatever is left is reported as a method
// without an implementation.
std::string describeReply(const engine::MethodReply& reply) {
    if (const auto* value = std::get_if<engine::EncodableValue>(&reply)) return engine::describe(*value);
    if (const auto* error = std::get_if<engine::ErrorReply>(&reply))
        return "error " + error->code + ": " + error->message;
    return "not implemented";
}

} // namespace

// Returns 2 when the requested scenario cannot be used and 0 otherwise. An error reply from the
// channel is only printed and does not change the exit code. Builds without scenario support never
// read argv, hence maybe_unused.
int main(int argc, [[maybe_unused]] char** argv) {
    auto world = win::sim::DefaultWorld();
    if (argc > 1) {
#if defined(QELMOR_HAVE_SIM_SCENARIOS)
        std::string error;
        auto chosen = win::sim::ResolveScenario(argv[1], &error);
        if (!chosen) {
            std::fprintf(stderr, "display_tuner_smoke: %s\n", error.c_str());
            return 2;
        }
        world = std::move(*chosen);
#else
        // Stops here instead of falling back to the default world, whose output could be mistaken
        // for that of the scenario asked for.
        std::fprintf(stderr,
                     "display_tuner_smoke: this build has no scenario files, only the default world\n");
        return 2;
#endif
    }
    win::sim::SimulatedWindows windows(world);
    std::printf("world: %s\n", world.name.c_str());

    // Declared before the hub, which is given both runners, so they are destroyed after it.
    engine::InlineTaskRunner platformRunner, uiRunner;
    engine::MessageHub hub(platformRunner, uiRunner);
    {
        // The inner block destroys the channel and the registrar before the hub and the simulated
        // desktop they were given.
        engine::PluginRegistrar registrar(hub.nativeMessenger(), "display_tuner_plugin");
        plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(registrar, windows);
        engine::MethodChannel channel(hub.appMessenger(), contract::kChannel);

        for (const auto& display : plugins::ListAttachedOutputs(windows.displayConfig())) {
            std::printf("\n%s  displayId %lld\n", win::Utf16ToUtf8(display.adapter.DeviceName).c_str(),
                        static_cast<long long>(display.displayId));
            // The same argument map serves all four calls for this display; it selects the display
            // by its id.
            const engine::EncodableValue arguments(
                engine::EncodableMap{{engine::EncodableValue(contract::key::kDisplayId),
                                      engine::EncodableValue(display.displayId)}});
            for (const char* method :
                 {contract::method::kGetAvailableResolutions, contract::method::kGetDisplayResolution,
                  contract::method::kGetDisplayColorProfile, contract::method::kGetAvailableColorSpaces}) {
                // The method name is captured by value, so the printed label stays right even if a
                // reply runs after the loop has moved on.
                channel.invokeMethod(method, arguments, [method](engine::MethodReply reply) {
                    std::printf("  %s: %s\n", method, describeReply(reply).c_str());
                });
            }
        }
    }
    return 0;
}
