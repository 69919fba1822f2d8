// qelmor-displays: prints the display list the plug-in reports for a
// simulated machine, through the channel as the app reads it.
//
//   qelmor-displays [--world <scenario name or file>]
//
// Without --world the simulation's default world is used.
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "contracts/panel_bridge_display.h"
#include "engine/message_hub.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace qelmor::engine;
namespace sim = qelmor::platform::windows::sim;
namespace contract = qelmor::contracts::panel_bridge_display;
namespace key = contract::key;

// A missing key and a null value both print as "-", so an output without a vendorId still fills
// its column. A double loses its fraction toward zero, so 59.94 prints as 59. Whatever none of the
// typed probes takes is left to describe.
std::string Field(const EncodableValue& display, const char* key) {
    const EncodableValue* value = display.find(key);
    if (value == nullptr || value->isNull()) return "-";
    if (const auto* text = value->getIf<std::string>()) return *text;
    if (const auto* number = value->getIf<double>()) return std::to_string(static_cast<long long>(*number));
    if (const auto* flag = value->getIf<bool>()) return *flag ? "yes" : "no";
    if (const auto integer = value->asInteger()) return std::to_string(*integer);
    return describe(*value);
}

// Exit status 2 marks a bad command line, while 1 is kept for a scenario that cannot be resolved
// or an answer that is not a list.
int Usage() {
    std::cerr << "usage: qelmor-displays [--world <scenario name or file>]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> worldName;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A trailing --world with no value fails the bounds test and ends in the usage text. When
        // the option is repeated, the last value wins.
        if (argument == "--world" && i + 1 < argc) {
            worldName = argv[++i];
        } else {
            return Usage();
        }
    }
    sim::World world = sim::DefaultWorld();
    if (worldName) {
        std::string error;
        auto resolved = sim::ResolveScenario(*worldName, &error);
        if (!resolved) {
            std::cerr << "qelmor-displays: " << error << "\n";
            return 1;
        }
        world = std::move(*resolved);
    }

    // The plug-in keeps a reference to windows, so windows is declared before the registrar that
    // holds the plug-in; locals are destroyed in reverse order, which lets it outlive both.
    sim::SimulatedWindows windows(std::move(world));
    InlineTaskRunner platformRunner, uiRunner;
    MessageHub hub(platformRunner, uiRunner);
    PluginRegistrar registrar(hub.nativeMessenger(), "panel_bridge_plugin");
    qelmor::plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(registrar, windows);

    // The reply is read straight after invokeMethod with no waiting, so this relies on the inline
    // runners having delivered the answer by then.
    std::optional<MethodReply> reply;
    MethodChannel(hub.appMessenger(), contract::kChannel)
        .invokeMethod(contract::method::kGetWindowsDisplayInfo, EncodableValue(),
                      [&reply](MethodReply r) { reply = std::move(r); });
    // An absent reply and a reply that holds something other than a value both become null here,
    // so one check below covers them together with a value of the wrong type.
    const EncodableValue* list = reply ? std::get_if<EncodableValue>(&*reply) : nullptr;
    if (list == nullptr || !list->is<EncodableList>()) {
        std::cerr << "qelmor-displays: getWindowsDisplayInfo did not answer a list\n";
        return 1;
    }
    // The world was moved into the simulation above, so its name has to come from the snapshot.
    std::cout << "world " << windows.snapshot().name << ": " << list->get<EncodableList>().size()
              << " display(s)\n";
    for (const EncodableValue& display : list->get<EncodableList>()) {
        std::cout << Field(display, key::kDeviceName) << "  displayId " << Field(display, key::kDisplayId)
                  << "  \"" << Field(display, key::kDisplayName) << "\"  " << Field(display, key::kWidth)
                  << "x" << Field(display, key::kHeight) << " at (" << Field(display, key::kX) << ", "
                  << Field(display, key::kY) << ")  rotation " << Field(display, key::kRotation) << "  main "
                  << Field(display, key::kIsMain) << "  vendorId " << Field(display, key::kVendorId)
                  << "  productId " << Field(display, key::kProductId) << "  identity "
                  << Field(display, key::kIdentity) << "\n";
    }
    return 0;
}
