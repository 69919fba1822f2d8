// The display list of the shipped laptop+companion+portrait world, as the
// app receives it: ids, names, identities and geometry of each display.
#include "sim_fixture.h"

#include "platform/windows/sim/scenario.h"

#include <iostream>

using namespace qelmor::testing;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableValue;

namespace {

// Runs the shipped scenario through the same channel call the app makes, then compares the reply
// with a fixed table, display by display.
TEST_F(PanelBridgeOnSim, PanelBridgeScenarioLaptopCompanionPortrait) {
    std::string error;
    auto world = sim::BuiltInScenario("laptop+companion+portrait", &error);
    // Stops with the loader's message when the scenario did not build, since the next step
    // dereferences world.
    ASSERT_TRUE(world) << error;
    Use(std::move(*world));
    const EncodableValue reply = Success("getWindowsDisplayInfo");
    ASSERT_TRUE(reply.is<EncodableList>());
    // The whole list is printed ahead of the comparisons, so a mismatch can be read against the
    // full reply.
    for (const EncodableValue& display : reply.get<EncodableList>())
        std::cout << qelmor::engine::describe(display) << "\n";

    struct Expected {
        const char* deviceName;
        int64_t displayId;
        const char* displayName;
        int64_t vendorId, productId;
        double x, width, height;
        bool isMain;
    };
    // vendorId packs three letters, A = 1, into five bits each: LPN is 12 * 1024 + 16 * 32 + 14 =
    // 12814. productId is the number that the four hex digits form. Each x is the sum of the
    // widths before it: 0, 1920, then 1920 + 1920 = 3840.
    const Expected expected[] = {
        // LPN1A2B: no friendly name behind the generic one, so it stays.
        {"\\\\.\\DISPLAY1", 259297668, "Generic PnP Monitor", 12814, 0x1A2B, 0, 1920, 1200, true},
        {"\\\\.\\DISPLAY2", 24903871, "QELMOR Companion", 7908, 16704, 1920, 1920, 1080, false},
        {"\\\\.\\DISPLAY3", 1534690902, "QELMOR Portrait", 25368, 3, 3840, 1920, 1080, false},
    };
    const auto& displays = reply.get<EncodableList>();
    // The loop indexes expected by position in the reply, so a longer reply has to end the test
    // here. Position also makes the display order part of the check.
    ASSERT_EQ(displays.size(), std::size(expected));
    for (std::size_t i = 0; i < displays.size(); ++i) {
        SCOPED_TRACE(expected[i].deviceName);
        EXPECT_EQ(*displays[i].find("deviceName"), EncodableValue(expected[i].deviceName));
        EXPECT_EQ(*displays[i].find("displayId"), EncodableValue(expected[i].displayId));
        EXPECT_EQ(*displays[i].find("displayName"), EncodableValue(expected[i].displayName));
        EXPECT_EQ(*displays[i].find("vendorId"), EncodableValue(expected[i].vendorId));
        EXPECT_EQ(*displays[i].find("productId"), EncodableValue(expected[i].productId));
        EXPECT_EQ(*displays[i].find("x"), EncodableValue(expected[i].x));
        EXPECT_EQ(*displays[i].find("width"), EncodableValue(expected[i].width));
        EXPECT_EQ(*displays[i].find("height"), EncodableValue(expected[i].height));
        EXPECT_EQ(*displays[i].find("isMain"), EncodableValue(expected[i].isMain));
        EXPECT_EQ(*displays[i].find("rotation"), EncodableValue(int32_t{0}));
    }
}

} // namespace
