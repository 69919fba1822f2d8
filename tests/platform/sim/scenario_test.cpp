// Scenario files: the shipped worlds load and look as described; mistakes in a
// file are errors that say where.

#include "platform/windows/sim/scenario.h"

#include "tests/platform/sim/sim_fixture.h"
#include <fstream>

namespace qelmor::platform::windows::sim {
namespace {

// The fixed list catches a shipped world that gets dropped or renamed, while the loop below runs
// over whatever names are returned, so a newly added scenario is exercised without touching this
// test.
TEST(Scenarios, EveryShippedScenarioLoadsAndRunsInTheSimulation) {
    const auto names = BuiltInScenarioNames();
    for (const char* expected : {"laptop-only", "laptop+companion", "laptop+companion+portrait",
                                 "mirror-with-portrait", "two-secondaries", "broken"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const auto& name : names) {
        std::string error;
        auto world = BuiltInScenario(name, &error);
        // Has to be an ASSERT: the lines below dereference the result. It ends the whole test, so
        // scenarios after the first one that fails to load go unchecked.
        ASSERT_TRUE(world) << name << ": " << error;
        EXPECT_EQ(world->name, name);
        // The world is moved from here, so its name has to be checked before this line.
        SimulatedWindows windows(std::move(*world));
        DisplayDevice device;
        EXPECT_TRUE(windows.displayConfig().EnumDisplayDevicesW(nullptr, 0, &device, 0)) << name;
    }
}

TEST(Scenarios, TheLaptopAndCompanionFileDescribesTheBuiltInDefaultWorld) {
    std::string error;
    auto fromFile = BuiltInScenario("laptop+companion", &error);
    ASSERT_TRUE(fromFile) << error;
    SimulatedWindows file(std::move(*fromFile)), builtIn;
    const World a = file.snapshot(), b = builtIn.snapshot();
    // Stops on a size mismatch, because the loop indexes both lists with the bounds of the first.
    ASSERT_EQ(a.monitors.size(), b.monitors.size());
    for (std::size_t i = 0; i < a.monitors.size(); ++i) {
        EXPECT_EQ(a.monitors[i].deviceId, b.monitors[i].deviceId);
        EXPECT_EQ(a.monitors[i].current, b.monitors[i].current);
        EXPECT_EQ(a.monitors[i].modes, b.monitors[i].modes);
    }
    EXPECT_EQ(a.topology, b.topology);
}

class ScenarioWorld : public SimTest {
protected:
    // Returns a value, so ASSERT_TRUE, which expands to a plain return, would not compile here. A
    // failed load is recorded as a test failure and an empty World is handed back, so the fixture
    // constructors never dereference an empty result.
    static World Load(const char* name) {
        std::string error;
        auto world = BuiltInScenario(name, &error);
        EXPECT_TRUE(world) << error;
        return world ? *world : World{};
    }
};

struct MirrorWithPortrait : ScenarioWorld {
    // Runs after the SimTest base is constructed and before the test body, so the body sees only
    // the loaded world.
    MirrorWithPortrait() { windows.load(Load("mirror-with-portrait")); }
};

TEST_F(MirrorWithPortrait, IsOneOutputShowingBothMonitors) {
    EXPECT_EQ(monitorsOf(kDisplay1).size(), 2u);
    // Zero means that not even the attached-to-desktop bit is set: the second monitor shares the
    // first output instead of taking one of its own.
    EXPECT_EQ(adapterOutput(1).StateFlags, 0u);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyClone);
}

struct TwoSecondaries : ScenarioWorld {
    TwoSecondaries() { windows.load(Load("two-secondaries")); }
};

TEST_F(TwoSecondaries, ListsTheOfficeMonitorBeforeTheCompanion) {
    // at(0) throws when the output has no monitor, which fails the test instead of reading past
    // the end.
    EXPECT_NE(monitorsOf(kDisplay2).at(0).DeviceID.find(u"QQQ2460"), std::u16string::npos);
    EXPECT_NE(monitorsOf(kDisplay3).at(0).DeviceID.find(u"GWD4140"), std::u16string::npos);
    EXPECT_EQ(current(kDisplay3).dmPosition, (PointL{3840, 0}));
}

struct Broken : ScenarioWorld {
    Broken() { windows.load(Load("broken")); }
};

TEST_F(Broken, CarriesTheFaultsItPromises) {
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // id here has four characters, where GWD4140 has seven.
    EXPECT_EQ(monitorsOf(kDisplay2).at(0).DeviceID.rfind(u"MONITOR\\AB12\\", 0), 0u);
    // The comparison is case-sensitive: the lower-case "monitor" is itself one of the faults, in
    // contrast to the upper-case prefix on the other output.
    EXPECT_EQ(monitorsOf(kDisplay3).at(0).DeviceID.rfind(u"monitor\\GWD4140\\", 0), 0u);
    EXPECT_EQ(monitorsOf(kDisplay3).at(0).DeviceString, u"Generic Non-PnP Monitor");
    const World world = windows.snapshot();
    EXPECT_EQ(world.files.count(u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\missing.icm"), 0u);
    EXPECT_EQ(world.files.at(u"C:\\Users\\user\\AppData\\Local\\truncated.icm").size(), 100u);
}

TEST(Scenarios, MistakesAreErrorsThatSayWhere) {
    struct Case {
        const char* json;
        // A fragment looked for anywhere in the error, so a case pins the location and the gist
        // but not the full wording.
        const char* message;
    };
    // The misspelt keys are deliberate: an unknown key has to be refused, not skipped, or a typo
    // would quietly leave a default in place. Two plain companions collide as "used twice",
    // whereas a second one with its own key and output loads, as the EDID test shows.
    // FOURTEEN-CHARS is one character over the limit of 13.
    const Case cases[] = {
        {R"({"monitors": [{"preset": "companion", "curent": {}}]})", "monitors[0]: unknown key \"curent\""},
        {R"({"monitors": [], "topolgy": "clone"})", "scenario: unknown key \"topolgy\""},
        {R"({"monitors": [{"hardwareId": "ABC1234", "modes": ["1920x1080"]}]})",
         "monitors[0].modes[0]: expected"},
        {R"({"monitors": [{"preset": "companion", "physicalMonitors": [{"vcp": {"0x10": {"curent": 1}}}]}]})",
         "monitors[0].physicalMonitors[0].vcp.0x10: unknown key \"curent\""},
        {R"({"monitors": [{"preset": "companion", "output": -1}]})",
         "monitors[0].output: expected an unsigned"},
        {R"({"monitors": [{"preset": "companion"}, {"preset": "companion"}]})", "used twice"},
        {R"({"monitors": [{"modes": ["1920x1080@60"]}]})", "monitors[0]: a monitor needs a hardwareId"},
        {R"({"monitors": [], "topology": "mirror"})", "topology: expected"},
        {R"({"monitors": [{"preset": "companion", "dpi": {"recommended": 110}}]})",
         "not one of Windows' scale steps"},
        {R"({"monitors": [)", "not valid JSON"},
        {R"({"monitors": [{"preset": "companion", "edid": {"hex": "00ff1"}}]})",
         "monitors[0].edid.hex: an odd number of hex digits"},
        {R"({"monitors": [{"preset": "companion", "edid": {"hex": "zz"}}]})",
         "monitors[0].edid.hex: expected hex"},
        {R"({"monitors": [{"preset": "companion", "edid": {"serial": 1}}]})",
         "monitors[0].edid: unknown key \"serial\""},
        {R"({"monitors": [{"preset": "companion", "edid": {"serialText": "FOURTEEN-CHARS"}}]})",
         "at most 13 characters"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScenario(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " → " << error;
    }
}

TEST(Scenarios, AMonitorsEdidIsGeneratedOrGivenAndMayBeDamagedOrMissing) {
    std::string error;
    // One monitor per EDID source: generated from the preset, generated with serials overridden,
    // given as hex, cut short, and absent. The space inside the hex string is skipped, not counted
    // as a digit.
    const auto world = ParseScenario(R"({"monitors": [
        {"preset": "companion"},
        {"preset": "companion", "key": "twin", "output": 3, "edid": {"serialNumber": 4660, "serialText": "QLM-0002"}},
        {"hardwareId": "ABC1234", "modes": ["1920x1080@60"], "edid": {"hex": "00ffffffffffff00 1234"}},
        {"hardwareId": "ABC1235", "modes": ["1920x1080@60"], "edid": {"truncate": 100}},
        {"hardwareId": "ABC1236", "modes": ["1920x1080@60"], "edid": {"missing": true}}]})",
                                     &error);
    ASSERT_TRUE(world) << error;
    const auto generated = EdidOf(world->monitors[0]);
    ASSERT_EQ(generated.size(), 128u);
    // EDID packs three letters into five bits each, with A as 1. G=7, W=23, D=4 gives 00111 10111
    // 00100, which behind a leading zero bit reads 0x1E 0xE4.
    EXPECT_EQ(generated[8], 0x1E) << "GWD, packed";
    EXPECT_EQ(generated[9], 0xE4);
    // The product code 0x4140 is stored low byte first.
    EXPECT_EQ(generated[10], 0x40);
    EXPECT_EQ(generated[11], 0x41);
    // Eight bits wide on purpose: the sum wraps modulo 256, which is how the EDID checksum is
    // defined.
    uint8_t sum = 0;
    for (const uint8_t byte : generated)
        sum = static_cast<uint8_t>(sum + byte);
    EXPECT_EQ(sum, 0) << "the checksum makes the block sum to zero";

    const auto twin = EdidOf(world->monitors[1]);
    // 4660 is 0x1234, stored as 0x34 then 0x12. The shift binds tighter than the bitwise or, so
    // this reads 0x34 | 0x1200.
    EXPECT_EQ(twin[12] | twin[13] << 8, 4660);
    EXPECT_NE(twin, generated);
    // The third 18-byte descriptor starts at 54 + 2 * 18 = 90. Its text follows a five-byte
    // header, so bytes 95 up to 103 are the eight characters of the serial. Tag 0xFF at offset 3
    // marks a serial-number string.
    const std::string text(twin.begin() + 90 + 5, twin.begin() + 90 + 13);
    EXPECT_EQ(twin[90 + 3], 0xFF);
    EXPECT_EQ(text, "QLM-0002");

    // Given hex is kept byte for byte: ten bytes stay ten, with no padding and no checksum added.
    EXPECT_EQ(EdidOf(world->monitors[2]),
              (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x12, 0x34}));
    EXPECT_EQ(EdidOf(world->monitors[3]).size(), 100u);
    EXPECT_TRUE(EdidOf(world->monitors[4]).empty());
}

TEST(Scenarios, NumbersBeyondWhatADesktopHoldsAreRefusedWhereTheyStand) {
    struct Case {
        // An owning string, unlike in the test above, because companions() builds its text at run
        // time and a pointer into that temporary would dangle.
        std::string json;
        const char* message;
    };
    // Each entry gets its own key (C0, C1, ...), so that the count is what gets refused and not a
    // preset used twice.
    const auto companions = [](std::size_t count) {
        std::string list;
        for (std::size_t i = 0; i < count; ++i)
            list += std::string(i ? "," : "") + R"({"preset": "companion", "key": "C)" + std::to_string(i) +
                    "\"}";
        return R"({"monitors": [)" + list + "]}";
    };
    // Several values sit one past a bound: 65536, 16777217 (2^24 + 1) and 1025 monitors.
    // 4294967295 is 2^32 - 1, which would turn into -1 if narrowed to a signed 32-bit integer.
    // With both monitors off the desktop, the error names the first.
    const Case cases[] = {
        {R"({"monitors": [{"preset": "companion", "output": 4294967295}]})",
         "monitors[0].output: 4294967295 is out of range (0…1024)"},
        {R"({"adapter": {"outputCount": 4294967295}, "monitors": [{"preset": "companion"}]})",
         "adapter.outputCount: 4294967295 is out of range (0…1024)"},
        {R"({"monitors": [{"preset": "laptop-panel", "current": {"x": -2147483648}},
                          {"preset": "companion", "current": {"x": 2147483647}}]})",
         "monitors[0].current.x: -2147483648 is off the desktop"},
        {R"({"monitors": [{"preset": "companion", "current": {"y": 16777217}}]})",
         "monitors[0].current.y: 16777217 is off the desktop"},
        {R"({"monitors": [{"preset": "companion", "current": {"width": 4294967295}}]})",
         "monitors[0].current.width: 4294967295 is out of range (1…65535)"},
        {R"({"monitors": [{"preset": "companion", "current": {"frequency": 4294967295}}]})",
         "monitors[0].current.frequency: 4294967295 is out of range (0…1000)"},
        {R"({"monitors": [{"hardwareId": "ABC1234", "modes": ["4294967295x1080@60"]}]})",
         "monitors[0].modes[0]: \"4294967295x1080@60\" is out of range"},
        {R"({"monitors": [{"hardwareId": "ABC1234", "modes": [{"width": 1920, "height": 65536}]}]})",
         "monitors[0].modes[0].height: 65536 is out of range (1…65535)"},
        {companions(1025), "monitors: 1025 monitors, more than the 1024 outputs"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScenario(c.json, &error)) << c.json;
        // Cuts the printed input, since the case with 1025 monitors would flood the log.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json.substr(0, 200) << " → " << error;
    }

    // At the bounds a world loads and runs: the last output has its monitor.
    std::string error;
    auto world = ParseScenario(
        R"({"adapter": {"outputCount": 1024}, "monitors": [{"preset": "laptop-panel", "current": {"x": -16777216}},
            {"preset": "companion", "output": 1024, "current": {"x": 16777216, "y": 16777216}}]})",
        &error);
    ASSERT_TRUE(world) << error;
    SimulatedWindows windows(std::move(*world));
    DisplayDevice last;
    // Device indexes count from zero and output names from one, so index 1023 is DISPLAY1024.
    ASSERT_TRUE(windows.displayConfig().EnumDisplayDevicesW(nullptr, 1023, &last, 0));
    EXPECT_EQ(last.DeviceName, u"\\\\.\\DISPLAY1024");
    // Compares the whole value, so any further flag, such as primary, would fail too.
    EXPECT_EQ(last.StateFlags, kDisplayDeviceAttachedToDesktop);
    DisplayDevice none;
    // One past the last output returns false, which is how a caller enumerating devices knows to
    // stop.
    EXPECT_FALSE(windows.displayConfig().EnumDisplayDevicesW(nullptr, 1024, &none, 0));
}

TEST(Scenarios, ResolveTakesANameOrAFileAndNamesTheShippedOnesWhenNeither) {
    const auto file = std::filesystem::temp_directory_path() / "qelmor-scenario-test.json";
    {
        // The inner scope closes the stream, so the text is flushed to disk before ResolveScenario
        // reads the file.
        std::ofstream out(file);
        out << R"({"monitors": [{"preset": "laptop-panel"}], "registry": {"HKCU\\Software\\QELMOR": {"x": {"type": "REG_DWORD", "data": -2}}}})";
    }
    std::string error;
    auto world = ResolveScenario(file.string(), &error);
    // Removed before the assertion, so a failed load does not leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(world) << error;
    // The JSON gives no name, so the world takes the file name without its extension.
    EXPECT_EQ(world->name, "qelmor-scenario-test");
    SimulatedWindows windows(std::move(*world));
    // -2 as a 32-bit two's complement value is 0xFFFFFFFE, stored low byte first.
    EXPECT_EQ(windows.registryValue(u"HKCU\\Software\\QELMOR", u"x")->data,
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));

    EXPECT_FALSE(ResolveScenario("laptop+nothing", &error));
    // The rejected name does not contain "laptop+companion", so a match has to come from the
    // listed names and not from an echo of the input.
    EXPECT_NE(error.find("laptop+companion"), std::string::npos) << error;
}

} // namespace
} // namespace qelmor::platform::windows::sim
