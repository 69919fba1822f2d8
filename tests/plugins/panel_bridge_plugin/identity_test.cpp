// Each display's identity across ports in "getWindowsDisplayInfo", and the
// diagnostic report, on simulated machines whose monitors move, swap ports
// and carry damaged or no EDIDs.
#include "sim_fixture.h"

#include "contracts/panel_bridge_display.h"
#include "engine/encodable_value.h"

#include <map>

using namespace qelmor::testing;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableMap;
using qelmor::engine::EncodableValue;
namespace win = qelmor::platform::windows;

namespace {

// Checks on simulated machines that a monitor's identity follows its EDID while one is readable,
// and falls back to the PnP id and port when it is not. Each test shapes a world, hands it to Use
// and queries the plug-in through Success; moves and failures are applied afterwards, to the
// machine Use set up. IdentitiesById reduces a reply to a map, so replies from before and after a
// move can be compared. The last two tests read the same EDID data through the diagnostic report.
class PanelBridgeIdentity : public PanelBridgeOnSim {
protected:
    // The laptop and two units of the companion model, told apart only by
    // their serials.
    static sim::World TwoUnitsOfOneModel() {
        sim::World world = sim::BaseMachine();
        world.name = "two units";
        auto left = Monitor("left", u"GWD4140", u"QELMOR Dual", 2);
        left.edidSerialNumber = 0x1001;
        left.edidSerialText = u"QLM-A-0001";
        auto right = Monitor("right", u"GWD4140", u"QELMOR Dual", 3);
        right.edidSerialNumber = 0x1002;
        right.edidSerialText = u"QLM-A-0002";
        world.monitors = {LaptopPanel(), left, right};
        return world;
    }

    // Identity → displayId of the listed displays.
    std::map<std::string, int64_t> IdentitiesById() {
        // Keyed by identity, so two displays sharing one collapse into a single entry and the size
        // check at the end fails. A display skipped for lack of an identity fails it too.
        std::map<std::string, int64_t> identities;
        const EncodableValue reply = Success("getWindowsDisplayInfo");
        for (const EncodableValue& display : reply.get<EncodableList>()) {
            const EncodableValue* identity = display.find("identity");
            // ASSERT macros need a function returning void, so a missing identity is only recorded
            // here and the next line skips the display instead of dereferencing null.
            EXPECT_NE(identity, nullptr);
            if (!identity || !identity->is<std::string>()) continue;
            EXPECT_FALSE(identity->get<std::string>().empty());
            identities[identity->get<std::string>()] = display.find("displayId")->get<int64_t>();
        }
        EXPECT_EQ(identities.size(), reply.get<EncodableList>().size()) << "identities are unique";
        return identities;
    }
};

// displayId belongs to the output, identity to the unit. Left starts on output 2, goes to 5, then
// to 3, which right still holds; that last move sends right to 5, the output left has just
// vacated.
TEST_F(PanelBridgeIdentity, AMonitorKeepsItsIdentityOnAnotherPortAndTwinsStayApartAcrossASwap) {
    Use(TwoUnitsOfOneModel());
    const auto before = IdentitiesById();
    ASSERT_EQ(before.size(), 3u);
    // Manufacturer letters, product in hex, the numeric serial as eight hex digits, then the
    // serial text: 0x1001 becomes 00001001.
    const std::string left = "GWD:4140:00001001:QLM-A-0001";
    const std::string right = "GWD:4140:00001002:QLM-A-0002";
    ASSERT_TRUE(before.contains(left));
    ASSERT_TRUE(before.contains(right));

    // The left unit re-plugged into a free port: a new displayId, the same identity.
    ASSERT_TRUE(windows->moveMonitor("left", 5));
    const auto moved = IdentitiesById();
    ASSERT_TRUE(moved.contains(left));
    EXPECT_NE(moved.at(left), before.at(left));
    EXPECT_EQ(moved.at(right), before.at(right));

    // The two units swap ports: each identity follows its unit, the ids trade places.
    ASSERT_TRUE(windows->moveMonitor("left", 3));
    const auto swapped = IdentitiesById();
    ASSERT_TRUE(swapped.contains(left));
    ASSERT_TRUE(swapped.contains(right));
    EXPECT_EQ(swapped.at(left), before.at(right));
    EXPECT_EQ(Current("right").output, 5u);
}

// With no readable EDID there is no serial, so that field stays empty and the output name takes
// its place. GWD:4140 alone would be the same for both units; the port keeps them distinct, but
// such an identity no longer follows the unit.
TEST_F(PanelBridgeIdentity, MonitorsWithoutAUsableEdidFallBackToTheirPnPIdAndThePort) {
    sim::World world = TwoUnitsOfOneModel();
    MonitorOf(world, "left").edidMissing = true;
    auto& right = MonitorOf(world, "right");
    right.edid = {0x00, 0xFF, 0xFF, 0xFF}; // cut short, as some KVMs store it
    Use(std::move(world));
    const auto identities = IdentitiesById();
    EXPECT_TRUE(identities.contains("GWD:4140::@DISPLAY2"));
    EXPECT_TRUE(identities.contains("GWD:4140::@DISPLAY3"));
}

// The five calls are successive steps from the device list to the EDID value in the registry.
// Whichever fails, left gets its fallback identity and all three displays stay listed.
TEST_F(PanelBridgeIdentity, ADeviceListThatCannotBeReadStillListsEveryDisplay) {
    for (const char* operation :
         {"SetupDiGetClassDevsW", "SetupDiEnumDeviceInterfaces", "SetupDiGetDeviceInterfaceDetailW",
          "SetupDiOpenDevRegKey", "RegQueryValueExW"}) {
        SCOPED_TRACE(operation);
        Use(TwoUnitsOfOneModel());
        sim::FailureRule rule;
        rule.operation = operation;
        windows->addFailure(rule);
        const auto identities = IdentitiesById();
        EXPECT_EQ(identities.size(), 3u);
        EXPECT_TRUE(identities.contains("GWD:4140::@DISPLAY2"));
        // A failure part way must still release what earlier steps opened: when RegQueryValueExW
        // fails, the device list and the registry key are both open.
        EXPECT_EQ(windows->openDeviceInfoSets(), 0u);
        EXPECT_EQ(windows->openRegistryKeys(), 0u);
    }
}

TEST_F(PanelBridgeIdentity, TheDiagnosticReportNamesNeitherTheUserNorTheMachine) {
    sim::World world = TwoUnitsOfOneModel();
    // The log lines repeat these values in another letter case, such as ALICE.WONG and wongfamily,
    // so replacing them has to ignore case.
    world.environment[u"USERNAME"] = u"alice.wong";
    world.environment[u"USERPROFILE"] = u"C:\\Users\\alice.wong";
    world.environment[u"HOMEPATH"] = u"\\Users\\alice.wong";
    world.environment[u"COMPUTERNAME"] = u"ALICE-LAPTOP";
    world.environment[u"USERDOMAIN"] = u"WONGFAMILY";
    // A monitor name can carry them too (a user-set friendly name).
    MonitorOf(world, "left").deviceString = u"Generic PnP Monitor";
    // This name reaches the report only because the device name above is a generic one, which
    // enumeration replaces.
    MonitorOf(world, "left").friendlyName = u"Alice.Wong desk";
    Use(std::move(world));

    const EncodableValue report = Success(
        "getDiagnosticReport",
        Args({{"appVersion", EncodableValue("1.1.3+100103")},
              {"logLines", EncodableValue(EncodableList{
                               EncodableValue("log file path:C:\\Users\\alice.wong\\Documents\\Qelmor\\Log"),
                               EncodableValue("host ALICE-LAPTOP user ALICE.WONG domain wongfamily"),
                               EncodableValue("profile D:\\Work\\Alice Wong\\icc\\panel.icm loaded"),
                               EncodableValue("share \\\\NAS-01\\alice\\backup, home /home/alice/x"),
                               EncodableValue("unix ~/Documents/Qelmor and device \\\\.\\DISPLAY2 kept"),
                           })},
              {"displayNotes",
               EncodableValue(EncodableMap{
                   {EncodableValue("GWD:4140:00001001:QLM-A-0001"),
                    EncodableValue(EncodableMap{
                        {EncodableValue("lastError"), EncodableValue("C:\\Users\\alice.wong\\x")}})},
               })}}));
    ASSERT_TRUE(report.is<EncodableMap>());
    // Searching the text of the whole report also covers values without a check of their own, such
    // as the fourth log line with its network share and home folder.
    const std::string text = qelmor::engine::describe(report);
    for (const char* planted : {"alice", "Alice", "ALICE", "wong", "Wong", "WONG", "LAPTOP", "NAS-01",
                                "Work\\", "/home", "Documents"})
        EXPECT_EQ(text.find(planted), std::string::npos) << planted << " in " << text;
    // What is not the user's stays: devices, versions, the monitors.
    EXPECT_NE(text.find("\\\\.\\DISPLAY2"), std::string::npos);
    EXPECT_NE(text.find("1.1.3+100103"), std::string::npos);
    EXPECT_EQ(report.find("windowsVersion")->get<std::string>(), "Windows 11 Pro 23H2 (build 22631.2861)");

    const auto& lines = report.find("logLines")->get<EncodableList>();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], EncodableValue("log file path:<path>"));
    EXPECT_EQ(lines[1], EncodableValue("host <machine> user <user> domain <machine>"));
    // This path lies outside the profile folder, and Alice Wong with a space is no environment
    // value, so it has to be recognised by its shape and replaced whole, across the space.
    EXPECT_EQ(lines[2], EncodableValue("profile <path> loaded"));
    // The device name begins with two backslashes just as a network share does, yet it must stay
    // readable.
    EXPECT_EQ(lines[4], EncodableValue("unix <path> and device \\\\.\\DISPLAY2 kept"));

    const auto& displays = report.find("displays")->get<EncodableList>();
    ASSERT_EQ(displays.size(), 3u);
    const EncodableValue& left = displays[1];
    EXPECT_EQ(*left.find("identity"), EncodableValue("GWD:4140:00001001:QLM-A-0001"));
    EXPECT_EQ(*left.find("displayName"), EncodableValue("<user> desk"));
    EXPECT_EQ(*left.find("notes")->find("lastError"), EncodableValue("<path>"));
    const EncodableValue& edid = *left.find("edid");
    EXPECT_EQ(*edid.find("manufacturer"), EncodableValue("GWD"));
    EXPECT_EQ(*edid.find("serialText"), EncodableValue("QLM-A-0001"));
    EXPECT_EQ(*edid.find("size"), EncodableValue(int64_t{128}));
    EXPECT_EQ(edid.find("hex")->get<std::string>().substr(0, 16), "00ffffffffffff00");
    EXPECT_TRUE(displays[2].find("notes") == nullptr);
}

TEST_F(PanelBridgeIdentity, TheReportKeepsTheLastLogLinesAndSaysWhyAnEdidIsUnreadable) {
    sim::World world = TwoUnitsOfOneModel();
    MonitorOf(world, "left").edid = std::vector<uint8_t>(90, 0xFF);
    MonitorOf(world, "right").edidMissing = true;
    Use(std::move(world));
    EncodableList lines;
    for (int i = 0; i < 500; ++i)
        lines.push_back(EncodableValue("line " + std::to_string(i) + std::string(i == 499 ? 5000 : 0, 'x')));
    const EncodableValue report = Success("getDiagnosticReport", Args({{"logLines", EncodableValue(lines)}}));
    const auto& kept = report.find("logLines")->get<EncodableList>();
    ASSERT_EQ(kept.size(), 200u);
    EXPECT_TRUE(kept.front().get<std::string>().starts_with("line 300"));
    EXPECT_EQ(kept.back().get<std::string>().size(), 2000u);
    EXPECT_TRUE(report.find("appVersion")->isNull());

    const auto& displays = report.find("displays")->get<EncodableList>();
    // Data that is too short gives a map with an error, whereas a missing EDID, as on the right
    // unit, gives null.
    EXPECT_EQ(*displays[1].find("edid")->find("error"), EncodableValue("too short (90 bytes)"));
    EXPECT_TRUE(displays[2].find("edid")->isNull());
    EXPECT_EQ(*displays[0].find("connection"), EncodableValue("vga")); // output technology 0: HD15
}

} // namespace
