// "getWindowsDisplayInfo" on simulated machines: which outputs are listed,
// and the identity, name, geometry and orientation of each.
#include "sim_fixture.h"

#include "platform/windows/text.h"
#include "plugins/common/display_id.h"

using namespace qelmor::testing;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableValue;
namespace win = qelmor::platform::windows;

namespace {

EncodableValue Int64(int64_t v) {
    return EncodableValue(v);
}

class PanelBridgeEnumeration : public PanelBridgeOnSim {
protected:
    // Four attached outputs, an output whose monitor is unplugged, and the
    // spare output the adapter always lists.
    static sim::World FourDisplays() {
        sim::World world;
        world.name = "four displays";
        auto laptop = Monitor("laptop", u"aoc2702", u"Generic PnP Monitor", 1);
        laptop.internal = true;
        laptop.primary = true;
        laptop.friendlyName = u"Built-in Panel";
        auto companion = Monitor("companion", u"GWD4140", u"QELMOR Dual", 2);
        companion.current.position = {1920, 0};
        auto portrait = Monitor("portrait", u"XXX0003", u"generic PnP Monitor", 3);
        portrait.friendlyName = u"Portrait Panel";
        portrait.current = {1080, 1920, 60, 32, win::kDmdo90, {3840, 0}};
        auto odd = Monitor("odd", u"AB3C702", u"Generic Non-PnP Monitor", 4);
        odd.current.position = {4920, 0};
        auto unplugged = Monitor("unplugged", u"DEL4082", u"Dell", 5);
        unplugged.connected = false;
        world.monitors = {laptop, companion, portrait, odd, unplugged};
        return world;
    }
};

TEST_F(PanelBridgeEnumeration, ListsAttachedOutputsWithIdentityNameAndGeometry) {
    Use(FourDisplays());
    const EncodableValue reply = Success("getWindowsDisplayInfo");
    ASSERT_TRUE(reply.is<EncodableList>());
    const auto& displays = reply.get<EncodableList>();
    ASSERT_EQ(displays.size(), 4u) << "the unplugged monitor's output and the spare output are not attached";

    struct Expected {
        const char* deviceName;
        const char* displayName;
        EncodableValue vendorId, productId;
        double x, width, height;
        bool isMain;
        int32_t rotation;
    };
    const Expected expected[] = {
        // Generic name replaced by the target's friendly name; letters upper-cased.
        {"\\\\.\\DISPLAY1", "Built-in Panel", Int64(1507), Int64(9986), 0, 1920, 1080, true, 0},
        {"\\\\.\\DISPLAY2", "QELMOR Dual", Int64(7908), Int64(16704), 1920, 1920, 1080, false, 0},
        // Not the generic name (case differs): kept. Portrait: rotated size.
        {"\\\\.\\DISPLAY3", "generic PnP Monitor", Int64(25368), Int64(3), 3840, 1080, 1920, false, 90},
        // No friendly name to replace the generic one; a digit among the letters.
        {"\\\\.\\DISPLAY4", "Generic Non-PnP Monitor", EncodableValue(), Int64(50946), 4920, 1920, 1080,
         false, 0},
    };
    for (std::size_t i = 0; i < displays.size(); ++i) {
        SCOPED_TRACE(expected[i].deviceName);
        const EncodableValue& display = displays[i];
        ASSERT_TRUE(display.is<qelmor::engine::EncodableMap>());
        EXPECT_EQ(display.get<qelmor::engine::EncodableMap>().size(), 12u) << "eleven keys and the identity";
        ASSERT_NE(display.find("identity"), nullptr);
        EXPECT_FALSE(display.find("identity")->get<std::string>().empty());
        EXPECT_EQ(*display.find("deviceName"), EncodableValue(expected[i].deviceName));
        std::u16string deviceName = win::Utf8ToUtf16(expected[i].deviceName);
        EXPECT_EQ(*display.find("displayId"), Int64(qelmor::plugins::ComputeDisplayId(deviceName)));
        EXPECT_EQ(*display.find("displayName"), EncodableValue(expected[i].displayName));
        EXPECT_EQ(*display.find("vendorId"), expected[i].vendorId);
        EXPECT_EQ(*display.find("productId"), expected[i].productId);
        EXPECT_EQ(*display.find("x"), EncodableValue(expected[i].x));
        EXPECT_EQ(*display.find("y"), EncodableValue(0.0));
        EXPECT_EQ(*display.find("width"), EncodableValue(expected[i].width));
        EXPECT_EQ(*display.find("height"), EncodableValue(expected[i].height));
        EXPECT_EQ(*display.find("isMain"), EncodableValue(expected[i].isMain));
        EXPECT_EQ(*display.find("rotation"), EncodableValue(expected[i].rotation));
    }
    EXPECT_EQ(*displays[0].find("displayId"), Int64(259297668));
    EXPECT_EQ(*displays[1].find("displayId"), Int64(24903871));
    // Nothing is cached, and the ids come out the same every time.
    EXPECT_EQ(Success("getWindowsDisplayInfo"), reply);
}

TEST_F(PanelBridgeEnumeration, ShortHardwareIdGivesWayToTheNextMonitorOfTheOutput) {
    // Cloned: both monitors are listed under \\.\DISPLAY1, the short id first.
    sim::World world;
    auto laptop = Monitor("laptop", u"ABC12", u"Short Id Panel", 1);
    laptop.internal = true;
    laptop.primary = true;
    world.monitors = {laptop, Monitor("companion", u"GWD4140", u"QELMOR Dual", 2)};
    world.topology = win::kDisplayConfigTopologyClone;
    Use(world);
    const EncodableValue reply = Success("getWindowsDisplayInfo");
    ASSERT_EQ(reply.get<EncodableList>().size(), 1u);
    const EncodableValue& display = reply.get<EncodableList>()[0];
    EXPECT_EQ(*display.find("vendorId"), Int64(7908));
    EXPECT_EQ(*display.find("productId"), Int64(16704));
    EXPECT_EQ(*display.find("displayName"), EncodableValue("QELMOR Dual"));
}

TEST_F(PanelBridgeEnumeration, NamelessMonitorFallsBackToTheAdapterDescription) {
    sim::World world;
    auto laptop = Monitor("laptop", u"LEN40A9", u"", 1);
    laptop.internal = true;
    world.monitors = {laptop};
    Use(world);
    const EncodableValue reply = Success("getWindowsDisplayInfo");
    ASSERT_EQ(reply.get<EncodableList>().size(), 1u);
    EXPECT_EQ(*reply.get<EncodableList>()[0].find("displayName"),
              EncodableValue("Simulated Graphics Adapter"));
}

TEST_F(PanelBridgeEnumeration, FailedQueriesSkipOrEmptyButNeverFail) {
    Use(FourDisplays());
    // The current mode of one output cannot be read: that output is left out.
    windows->addFailure({.operation = "EnumDisplaySettingsExW", .monitor = "companion"});
    EXPECT_EQ(Success("getWindowsDisplayInfo").get<EncodableList>().size(), 3u);

    // The very first adapter query fails: an empty list, not an error.
    windows->clearFailures();
    windows->addFailure({.operation = "EnumDisplayDevicesW", .when = sim::FailureRule::When::nth, .n = 1});
    EXPECT_EQ(Success("getWindowsDisplayInfo"), EncodableValue(EncodableList{}));

    // The friendly-name lookup fails: the generic name stays.
    windows->clearFailures();
    windows->addFailure({.operation = "QueryDisplayConfig"});
    const EncodableValue reply = Success("getWindowsDisplayInfo");
    EXPECT_EQ(*reply.get<EncodableList>()[0].find("displayName"), EncodableValue("Generic PnP Monitor"));
}

} // namespace
