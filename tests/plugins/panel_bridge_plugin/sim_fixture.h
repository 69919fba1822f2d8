/*
 * Runs the plug-in against a simulated machine and turns its channel replies into values that
 * tests can compare. A test first hands a world to Use, which builds the machine and a plug-in on
 * it; Call then sends a method through the app's end of the hub, and Success and Failure unwrap
 * the reply. The hub and channel outlive each Use, while machine and plug-in are replaced
 * together. When the test ends, the machine must have no handle left open.
 */
#pragma once

// The plug-in over a simulated Windows, reached through its channel on a
// synchronous hub, as the app reaches it.

#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "engine/message_hub.h"
#include "platform/windows/sim/simulated_windows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace qelmor::testing {

namespace sim = platform::windows::sim;

inline engine::EncodableValue
Args(std::initializer_list<std::pair<const char*, engine::EncodableValue>> entries) {
    engine::EncodableMap map;
    // A key given twice keeps its last value.
    for (const auto& [key, value] : entries)
        map[engine::EncodableValue(key)] = value;
    return engine::EncodableValue(std::move(map));
}

// A monitor with two landscape modes on output `output`.
inline sim::MonitorSpec Monitor(std::string key, std::u16string hardwareId, std::u16string deviceString,
                                uint32_t output) {
    sim::MonitorSpec monitor;
    monitor.key = std::move(key);
    monitor.hardwareId = std::move(hardwareId);
    monitor.deviceString = std::move(deviceString);
    monitor.output = output;
    // Tests that rotate a monitor count on the 1920x1080 mode: a quarter turn makes it 1080x1920.
    monitor.modes = {{1920, 1080, 60, 32}, {1280, 720, 60, 32}};
    return monitor;
}

inline sim::MonitorSpec LaptopPanel() {
    auto laptop = Monitor("laptop", u"LEN40A9", u"Laptop Panel", 1);
    laptop.internal = true;
    laptop.primary = true;
    return laptop;
}

class PanelBridgeOnSim : public ::testing::Test {
protected:
    // Starts over on a new simulated machine running `world`.
    void Use(sim::World world) {
        // The plug-in was built on *windows, so it has to go before the assignment below destroys
        // the old machine.
        plugin.reset();
        windows = std::make_unique<sim::SimulatedWindows>(std::move(world));
        plugin = std::make_unique<plugins::panel_bridge::PanelBridgePlugin>(hub.nativeMessenger(), *windows);
    }

    void TearDown() override {
        // A test that never called Use has no machine to inspect. Only the last machine is checked
        // here; a test that calls Use in a loop must check the earlier ones itself.
        if (!windows) return;
        // Whatever a call did, it handed every handle back.
        EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
        EXPECT_EQ(windows->openRegistryKeys(), 0u);
        EXPECT_EQ(windows->openDeviceInfoSets(), 0u);
    }

    engine::MethodReply Call(const std::string& method, const engine::EncodableValue& arguments = {}) {
        std::optional<engine::MethodReply> reply;
        // The callback writes to a local by reference, so it has to run before Call returns; the
        // inline runners make that possible.
        app.invokeMethod(method, arguments, [&reply](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(reply.has_value()) << method << " was not answered before the handler returned";
        // An unanswered call is already recorded as a failure; the substitute reply lets the test
        // go on without reading an empty optional.
        return reply ? std::move(*reply) : engine::MethodReply{engine::NotImplementedReply{}};
    }

    engine::EncodableValue Success(const std::string& method, const engine::EncodableValue& arguments = {}) {
        engine::MethodReply reply = Call(method, arguments);
        if (const auto* error = std::get_if<engine::ErrorReply>(&reply))
            ADD_FAILURE() << method << " failed: " << error->code << ": " << error->message;
        if (std::holds_alternative<engine::NotImplementedReply>(reply))
            ADD_FAILURE() << method << " not implemented";
        const auto* value = std::get_if<engine::EncodableValue>(&reply);
        // After a failed call the test continues with a default value, so later lookups work on
        // that.
        return value ? *value : engine::EncodableValue();
    }

    // The error a call answered, as "code: message".
    std::string Failure(const std::string& method, const engine::EncodableValue& arguments = {}) {
        engine::MethodReply reply = Call(method, arguments);
        const auto* error = std::get_if<engine::ErrorReply>(&reply);
        // Success and "not implemented" both land here, and the empty string then fails the
        // caller's comparison too.
        if (error == nullptr) {
            ADD_FAILURE() << method << " did not fail";
            return {};
        }
        EXPECT_TRUE(error->details.isNull());
        return error->code + ": " + error->message;
    }

    sim::MonitorSpec& MonitorOf(sim::World& world, const std::string& key) {
        for (auto& monitor : world.monitors)
            if (monitor.key == key) return monitor;
        throw std::logic_error("no monitor " + key);
    }
    sim::MonitorSpec Current(const std::string& key) {
        // MonitorOf returns a reference into this local copy, so the result must leave by value.
        // Changing it does not alter the machine.
        sim::World world = windows->snapshot();
        return MonitorOf(world, key);
    }

    // Members are destroyed in reverse order: the plug-in goes first, while the machine and the
    // hub it was built on still exist. Keep the runners before the hub and the hub before the
    // channel.
    engine::InlineTaskRunner platformRunner, uiRunner;
    engine::MessageHub hub{platformRunner, uiRunner};
    engine::MethodChannel app{hub.appMessenger(), "panel_bridge/display"};
    std::unique_ptr<sim::SimulatedWindows> windows;
    std::unique_ptr<plugins::panel_bridge::PanelBridgePlugin> plugin;
};

} // namespace qelmor::testing
