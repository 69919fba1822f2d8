// qelmorctl against the simulated laptop+companion+portrait world: each
// invocation runs the tool in-process, over the plug-ins registered through
// their exports on the process-wide (simulated) Windows, as the binary does.
#include "tools/qelmorctl/qelmorctl.h"

#include "platform/windows/default_windows_api_test_api.h"
#include "platform/windows/sim/control.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace sim = qelmor::platform::windows::sim;
namespace win = qelmor::platform::windows;
using qelmor::ctl::RunQelmorctl;

namespace {

// The same number stands as plain text in the table below, in the row "list" prints and in "scale
// 24903871 175", so the constant and those strings have to change together.
constexpr int64_t kCompanionId = 24903871;  // \\.\DISPLAY2
constexpr int64_t kPortraitId = 1534690902; // \\.\DISPLAY3
// These serve two purposes: as the key that finds a monitor in the simulated world, and as the
// model name that --model accepts.
constexpr const char* kCompanion = "GWD4140";
constexpr const char* kPortrait = "XXX0003";

// The exit code starts at -1, which no test expects, so a result that was never filled in cannot
// pass for a success.
struct CtlRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Parses stdout anew on each call and returns the document by value. Stray text around the
    // JSON makes the parser throw, which fails the test.
    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// Splits at whitespace only, with no quoting, so an argument containing a space cannot be written
// in a test line. An empty line gives an empty argument list, which is how the call without
// arguments is tested.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Each test gets a fresh three-display world installed as the process-wide Windows. Commands go in
// through run(), while vcp() and monitor() look at the world directly, so a change is confirmed
// without relying on the tool's own reading of it.
class Qelmorctl : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable would otherwise carry over from the shell, or from a test that set it and
        // stopped before unsetting it, and could select another world.
        unsetenv(sim::kScenarioEnvironmentVariable);
        std::string error;
        auto world = sim::BuiltInScenario("laptop+companion+portrait", &error);
        ASSERT_TRUE(world) << error;
        auto simulation = std::make_unique<sim::SimulatedWindows>(std::move(*world));
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        // Ownership goes to the process-wide default; this member only borrows the world and is
        // renewed by every SetUp().
        windows = simulation.get();
        win::SetDefaultWindowsApi(std::move(simulation));
    }

    CtlRun run(const std::string& line) {
        std::ostringstream out, err;
        const auto outcome = RunQelmorctl(Words(line), out, err);
        // Checked for every invocation, so each test also requires that the tool did not give up
        // on its work, whatever its exit code.
        EXPECT_FALSE(outcome.abandoned);
        return {outcome.exitCode, out.str(), err.str()};
    }

    // Reads one physical panel's current value from a snapshot. The physical index matters only
    // for a display with several panels; a code or index the monitor lacks makes at() throw and
    // fails the test.
    uint32_t vcp(const std::string& monitor, uint8_t code, std::size_t physical = 0) {
        for (const auto& spec : windows->snapshot().monitors)
            if (spec.key == monitor) return spec.physicalMonitors.at(physical).vcp.at(code).current;
        // A mistyped key is recorded as a failure, because the 0 returned here is also a
        // legitimate reading.
        ADD_FAILURE() << "no monitor " << monitor;
        return 0;
    }
    // An unknown key gives an empty spec and records no failure, unlike vcp(), so pass a key that
    // the world holds.
    const sim::MonitorSpec monitor(const std::string& key) {
        for (const auto& spec : windows->snapshot().monitors)
            if (spec.key == key) return spec;
        return {};
    }

    sim::SimulatedWindows* windows = nullptr;
};

// One invocation, its exit code, the text it prints (stdout, or stderr on
// failure) and, with --json, values at JSON pointers.
struct Case {
    // Split by Words(), so the arguments are separated by plain spaces.
    const char* line;
    int exitCode;
    std::vector<std::string> text = {};
    // When this is empty, stdout is not parsed at all. A --json row needs at least one entry for
    // the general JSON checks in the loop to run.
    std::vector<std::pair<const char*, nlohmann::json>> json = {};
};

TEST_F(Qelmorctl, EachVerbAnswersAsDocumented) {
    using nlohmann::json;
    // Some expected numbers are derived. The vendor id 7908 is "GWD" in EDID packing, five bits a
    // letter: 7*1024 + 23*32 + 4; the product id 16704 is 0x4140. Sharpness runs from 0 to 4 over
    // a monitor range of 0 to 10, so a raw 5 shows as 2 and a step up to 3 writes 8. "brightness
    // -15" starts from 80 and writes 65, while "+50" would reach 130 and stops at the maximum of
    // 100.
    const Case cases[] = {
        {"list",
         0,
         {"ID          DEVICE",
          "24903871    \\\\.\\DISPLAY2  QELMOR Companion     1920,0    1920x1080  0         no    GWD4140  "
          "GWD:4140:723301A3:"}},
        {"list --json",
         0,
         {},
         {{"/ok", true},
          {"/displays/0/isMain", true},
          {"/displays/0/model", "LPN1A2B"},
          {"/displays/1/displayId", kCompanionId},
          {"/displays/1/vendorId", 7908},
          {"/displays/1/productId", 16704},
          {"/displays/2/deviceName", "\\\\.\\DISPLAY3"},
          {"/displays/2/model", kPortrait},
          {"/displays/2/width", 1920},
          {"/displays/2/rotation", 0},
          {"/displays/1/identity", "GWD:4140:723301A3:"}}},
        {"diagnose --json /nonexistent-log-folder",
         0,
         {},
         {{"/ok", true},
          {"/appVersion", QELMOR_VERSION_STRING},
          {"/windowsVersion", "Windows 11 Pro 23H2 (build 22631.2861)"},
          {"/displays/1/identity", "GWD:4140:723301A3:"},
          {"/displays/1/connection", "displayPort"},
          {"/displays/1/edid/manufacturer", "GWD"},
          {"/displays/1/edid/productCode", 16704},
          {"/displays/1/edid/checksumValid", true},
          {"/logLines", json::array()}}},
        {"diagnose",
         0,
         {"windows  Windows 11 Pro 23H2 (build 22631.2861)", "identity    GWD:4140:723301A3:"}},
        {"diagnose a b", 2, {"too many arguments"}},
        {"get brightness", 0, {"setting  brightness", "value    80", "vcp      0x10 = 80 (maximum 100)"}},
        {"get 0x12 --json --model portrait",
         0,
         {},
         {{"/vcpCode", 18}, {"/currentValue", 50}, {"/display/displayId", kPortraitId}}},
        {"get sharpness --json", 0, {}, {{"/setting", "sharpness"}, {"/currentValue", 5}, {"/value", 2}}},
        {"capabilities --json",
         0,
         {},
         {{"/display/displayId", kCompanionId},
          {"/mccsVersion", "2.2"},
          {"/model", "QELMOR Companion"},
          {"/vcpListed", true},
          {"/vcpFeatures/1/code", 16},
          {"/problems", json::array()}}},
        {"capabilities --model portrait", 0, {"model         QELMOR Portrait", "vcp           10 12"}},
        {"get preset --json", 0, {}, {{"/value", "warm"}}},
        {"dual-mode --json", 0, {}, {{"/setting", "dual-mode"}, {"/vcpCode", 171}, {"/value", "cascade"}}},
        {"set brightness 30 --json",
         0,
         {},
         {{"/written", 30}, {"/readBack", 30}, {"/verified", true}, {"/display/displayId", kCompanionId}}},
        {"set brightness -15", 0, {"vcp       0x10 = 65 (was 80)", "verified  read back"}},
        {"set brightness +50 --json", 0, {}, {{"/previous", 80}, {"/written", 100}, {"/value", 100}}},
        {"set volume 150 --json --no-verify",
         0,
         {},
         {{"/written", 100}, {"/readBack", nullptr}, {"/verified", false}}},
        {"set red 40 --json", 0, {}, {{"/vcpCode", 22}, {"/written", 40}, {"/userPresetSelected", true}}},
        // Scaled to the monitor's maximum, as the reading is: 3 of 4 is 8 of 10.
        {"set sharpness 3 --json",
         0,
         {},
         {{"/written", 8}, {"/readBack", 8}, {"/value", 3}, {"/verified", true}}},
        {"set sharpness +1 --json", 0, {}, {{"/previous", 5}, {"/written", 8}, {"/value", 3}}},
        {"set preset srgb --json", 0, {}, {{"/written", 1}, {"/value", "srgb"}}},
        {"set mute on --json", 0, {}, {{"/written", 1}}},
        {"dual-mode extend --json", 0, {}, {{"/written", 2}, {"/verified", true}}},
        {"top-rotation 180 --json", 0, {}, {{"/vcpCode", 170}, {"/written", 1}, {"/value", "180"}}},
        {"rotate DISPLAY3 90 --json", 0, {}, {{"/displayId", kPortraitId}, {"/rotation", 90}}},
        {"scale 24903871 175", 0, {"displayId 24903871 scaled to 175 %"}},
        // The companion's 0xAA is its top-screen rotation setting, not an orientation.
        {"sync-rotation --json", 3, {}, {{"/error", "display_not_found"}}},
        {"sync-rotation --json --model companion",
         2,
         {},
         {{"/error", "no_orientation"},
          {"/message", "VCP 0xAA of this monitor is its top-screen rotation setting, not its orientation"}}},
        {"modes DISPLAY2 --json",
         0,
         {},
         {{"/current", json{{"width", 1920}, {"height", 1080}, {"refreshRate", 60}}},
          {"/modes/1", json{{"width", 1920}, {"height", 1080}, {"refreshRate", 50}}}}},
        {"modes DISPLAY2",
         0,
         {"WIDTH  HEIGHT  REFRESH  CURRENT\n1920   1080    60       *\n1920   1080    50"}},
        {"mode DISPLAY2 1280x720@60 --json",
         0,
         {},
         {{"/width", 1280},
          {"/refreshRate", 60.0},
          {"/current", json{{"width", 1280}, {"height", 720}, {"refreshRate", 60}}}}},
        {"profile DISPLAY2 --json",
         0,
         {},
         {{"/profile/name", "QELMOR Companion"},
          {"/profile/isWideGamut", true},
          {"/profile/deviceClass", "Display"}}},
        {"profile DISPLAY2", 0, {"description         QELMOR Companion Display P3"}},
        {"topology --json", 0, {}, {{"/mode", "extend"}}},
        {"mirror --json", 0, {}, {{"/mode", "mirror"}, {"/portraitRotation", "rotated"}}},
        {"extend", 0, {"topology now extend"}},
        // Errors: each class has its code, and --json says it on stdout.
        {"bogus", 2, {"unknown verb \"bogus\"", "qelmorctl --help"}},
        {"get", 2, {"missing arguments", "Usage: qelmorctl get"}},
        {"get loudness", 2, {"neither a VCP code nor a setting"}},
        {"set mute +1", 2, {"is no value for mute (on|off)"}},
        {"set preset vivid --json", 2, {}, {{"/ok", false}, {"/exitCode", 2}, {"/error", "bad_args"}}},
        {"rotate DISPLAY3 45 --json",
         2,
         {},
         {{"/error", "rotation_failed"}, {"/message", "Rotation must be one of 0, 90, 180, or 270"}}},
        {"scale DISPLAY2 110", 2, {"Unsupported display scale percentage"}},
        {"mode DISPLAY2 1920by1080", 2, {"WIDTHxHEIGHT"}},
        {"get brightness --model LPN1A2B", 3, {"no secondary display is of model LPN1A2B", "qelmorctl list"}},
        {"get brightness --display 12345 --json", 3, {}, {{"/exitCode", 3}, {"/error", "display_not_found"}}},
        {"rotate 12345 90 --json",
         3,
         {},
         {{"/error", "display_not_found"}, {"/message", "No matching Windows display found"}}},
        {"modes DISPLAY9", 3, {"no attached display is DISPLAY9"}},
        {"get brightness --display DISPLAY1 --json",
         4,
         {},
         {{"/error", "ddc_ci_read_failed"},
          {"/message", "Unable to read DDC/CI VCP feature (Win32 error 3223725442)"}}},
        {"mode DISPLAY2 1281x720 --json",
         5,
         {},
         {{"/error", "resolution_failed"}, {"/message", "ChangeDisplaySettingsEx failed with code -2"}}},
        {"scale DISPLAY2 300", 5, {"Requested display scale is outside the supported range"}},
        // A bad option still answers in JSON when --json comes after it.
        {"list --bogus --json", 2, {}, {{"/error", "bad_args"}, {"/message", "unknown option --bogus"}}},
        // A value wrong for any monitor is a bad argument, even for an absent display.
        {"set preset vivid --display 12345 --json", 2, {}, {{"/error", "bad_args"}}},
        {"set 0x10 ten --display 12345 --json", 2, {}, {{"/error", "bad_args"}}},
        {"rotate 12345 ninety --json", 2, {}, {{"/error", "bad_args"}}},
        {"scale 12345 big --json", 2, {}, {{"/error", "bad_args"}}},
        {"mode 12345 1920by1080 --json", 2, {}, {{"/error", "bad_args"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Rebuilds the world for each row, on top of the SetUp() the framework already ran. Rows
        // therefore do not see each other's writes: "set brightness -15" finds 80 even though an
        // earlier row wrote 30. It also lets a row be added or moved without touching the others.
        SetUp();
        const CtlRun result = run(c.line);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        // Plain text goes to stdout on success and to stderr on failure, so a row's text is looked
        // for in just one of them. A message printed to the wrong stream fails the row.
        const std::string& printed = c.exitCode == 0 ? result.out : result.err;
        for (const std::string& text : c.text)
            EXPECT_NE(printed.find(text), std::string::npos) << printed;
        if (c.json.empty()) continue;
        // With --json these rows must keep stderr empty even when the command fails, since the
        // error belongs in the object on stdout.
        EXPECT_TRUE(result.err.empty()) << result.err;
        const nlohmann::json object = result.json();
        // Holds for every JSON row, listed or not: "ok" has to agree with the exit code.
        EXPECT_EQ(object.at("ok"), c.exitCode == 0);
        // A missing member turns into the string "absent" instead of an exception, so the mismatch
        // is printed with the whole output. It also separates a missing member from a null one:
        // the expected null for "/readBack" passes only if the member is there.
        for (const auto& [pointer, value] : c.json)
            EXPECT_EQ(object.value(nlohmann::json::json_pointer(pointer), nlohmann::json("absent")), value)
                << pointer << " in " << result.out;
        // Every failure reported as JSON must carry a hint with some text in it, so a new error
        // class needs one too.
        if (c.exitCode != 0) {
            EXPECT_FALSE(object.at("hint").get<std::string>().empty());
        }
    }
}

// The commands run one after another in the same world, so later expectations build on earlier
// writes, up to the call count at the end.
TEST_F(Qelmorctl, VerbsChangeTheWorldTheyName) {
    EXPECT_EQ(run("set brightness 30 --model portrait").exitCode, 0);
    EXPECT_EQ(vcp(kPortrait, 0x10), 30u);
    // The companion is the display a command without --model goes to, so its unchanged value shows
    // that the option was honoured.
    EXPECT_EQ(vcp(kCompanion, 0x10), 80u);

    // A gain selects the user colour preset first, as the app does.
    EXPECT_EQ(run("set blue 20").exitCode, 0);
    EXPECT_EQ(vcp(kCompanion, 0x14), 11u);
    EXPECT_EQ(vcp(kCompanion, 0x1A), 20u);

    EXPECT_EQ(run("rotate DISPLAY3 90").exitCode, 0);
    // Orientation counts quarter turns as Windows does, so 90 degrees is 1 and 270 degrees is 3.
    EXPECT_EQ(monitor(kPortrait).current.orientation, 1u);
    EXPECT_EQ(run("mode DISPLAY2 1600x900").exitCode, 0);
    EXPECT_EQ(monitor(kCompanion).current.width, 1600u);

    // Nothing is written when the named monitor is not attached: the
    // plug-in would fall back to the first secondary display.
    windows->unplugMonitor(kPortrait);
    EXPECT_EQ(run("set brightness 5 --model portrait").exitCode, 3);
    EXPECT_EQ(vcp(kCompanion, 0x10), 80u);
    // Three writes in the whole test: one for the portrait brightness and two for blue, the preset
    // and then the gain. The refused command added none, which shows that it stopped before
    // writing and did not merely fail.
    EXPECT_EQ(windows->callCount("SetVCPFeature"), 3u);
}

// The sync follows a monitor whose 0xAA is its orientation; the companion's
// top-screen setting never turns Windows, named or not.
TEST_F(Qelmorctl, SyncRotationFollowsOnlyMonitorsThatReportTheirOrientation) {
    windows->setVcpValue(kCompanion, 0xAA, 2); // top screen "off"
    // With no display named, the companion is passed over and nothing eligible remains, hence 3
    // for not found. Naming it is a request that cannot be met, hence 2 for a bad argument.
    EXPECT_EQ(run("sync-rotation").exitCode, 3);
    EXPECT_EQ(run("sync-rotation --model companion").exitCode, 2);
    EXPECT_EQ(run("sync-rotation --display DISPLAY2").exitCode, 2);
    EXPECT_EQ(monitor(kCompanion).current.orientation, 0u);

    // An office monitor in the portrait panel's place, turned through its OSD (MCCS 8: 270 degrees).
    windows->mutate([](sim::World& world) {
        for (auto& spec : world.monitors)
            if (spec.key == kPortrait) {
                // Only the hardware identity changes. The spec keeps its key, so kPortrait still
                // addresses this monitor in the calls below.
                spec.hardwareId = u"QQQ2460";
                spec.deviceId.clear();
            }
    });
    windows->setVcpValue(kPortrait, 0xAA, 8);
    // No display is named here either. The companion comes first among the secondaries and holds a
    // 0xAA value of its own, so finding the other monitor shows that the choice goes by
    // eligibility and not by position.
    const CtlRun result = run("sync-rotation --json");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.json().at("displayId"), kPortraitId);
    EXPECT_EQ(result.json().at("rotation"), 270);
    EXPECT_EQ(monitor(kPortrait).current.orientation, 3u);
    EXPECT_EQ(monitor(kCompanion).current.orientation, 0u);
}

// Covers the two parts of mirroring separately: a missing portrait panel is reported but is no
// error, while a failing DisplaySwitch.exe is.
TEST_F(Qelmorctl, MirrorRunsDisplaySwitchThenTurnsThePortraitPanel) {
    windows->unplugMonitor(kPortrait);
    CtlRun result = run("mirror --json");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.json().at("portraitRotation"), "absent");
    EXPECT_EQ(result.json().at("mode"), "mirror");

    // Replaces the simulated program with one that exits with 1 and leaves the topology alone.
    // From here on, every switch fails.
    windows->registerProgram(u"C:\\WINDOWS\\System32\\DisplaySwitch.exe",
                             [](sim::SimulatedWindows&, const std::vector<std::u16string>&) {
                                 return win::ProcessResult{1, "", "no second display"};
                             });
    result = run("extend");
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_NE(result.err.find("DisplaySwitch.exe failed with exit code 1: no second display"),
              std::string::npos)
        << result.err;
    // The failed "extend" must leave the mirrored topology from the earlier command in place.
    EXPECT_EQ(run("topology --json").json().at("mode"), "mirror");
}

TEST_F(Qelmorctl, ReadBackReportsAMonitorThatIgnoredTheWrite) {
    // A dual-panel monitor whose first panel refuses the write: the second
    // takes it, while reads keep coming from the first, unchanged.
    windows->mutate([](sim::World& world) {
        // Copying the only panel gives the display a second one with the same values, so both
        // start at brightness 80.
        for (auto& spec : world.monitors)
            if (spec.key == kCompanion) spec.physicalMonitors.push_back(spec.physicalMonitors.front());
    });
    // Limited to the first panel. Without the index the second would refuse as well, and the
    // command would end in a write error before any read-back could disagree.
    windows->addFailure({.operation = "SetVCPFeature", .physicalMonitorIndex = 0});

    // One panel accepted 30, so the write counts as done. The read-back then finds 80 on the first
    // panel, and that difference alone makes the command fail.
    const CtlRun result = run("set brightness 30 --json");
    EXPECT_EQ(result.exitCode, 4);
    const auto object = result.json();
    EXPECT_EQ(object.at("error"), "readback_mismatch");
    EXPECT_EQ(object.at("message"), "VCP 0x10 reads 80 after 30 was written");
    EXPECT_EQ(object.at("written"), 30);
    EXPECT_EQ(object.at("readBack"), 80);
    EXPECT_NE(object.at("hint").get<std::string>().find("--no-verify"), std::string::npos);

    // The failure is still in place. Without the read-back nothing compares 30 with 80, so the
    // same partial write ends in success.
    EXPECT_EQ(run("set brightness 30 --no-verify").exitCode, 0);
    // A monitor that answers the top rotation in degrees reads as "180" too.
    windows->clearFailures();
    // The table above shows "top-rotation 180" writing 1, and that value reading back as "180". A
    // raw 180 must lead to the same name.
    windows->setVcpValue(kCompanion, 0xAA, 180);
    EXPECT_EQ(run("get top-rotation --json").json().at("value"), "180");
}

TEST_F(Qelmorctl, FailingDdcCiHasItsOwnExitCode) {
    // The error number set here has to show up again in the message, which proves that the cause
    // from Windows is passed through.
    windows->addFailure({.operation = "SetVCPFeature", .lastError = 31});
    CtlRun result = run("set contrast 10");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find("Unable to set DDC/CI VCP feature (Win32 error 31)"), std::string::npos);
    EXPECT_NE(result.err.find("DDC/CI is switched on"), std::string::npos);

    // A maximum that cannot be read leaves the value unscaled, as in the
    // app: the write's own failure is what the command reports.
    windows->clearFailures();
    // Both failures are needed: the first makes the maximum unreadable, the second makes the write
    // that still follows fail. With only the first, the command would not end in a write error.
    windows->addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply"});
    windows->addFailure({.operation = "SetVCPFeature", .lastError = 31});
    result = run("set brightness 50 --json");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.json().at("error"), "ddc_ci_write_failed");
    // The note about scaling goes to stderr even with --json, which leaves stdout a single
    // parsable object.
    EXPECT_NE(result.err.find("writing the value unscaled"), std::string::npos) << result.err;

    windows->clearFailures();
    windows->addFailure({.operation = "CapabilitiesRequestAndCapabilitiesReply", .lastError = 1460});
    result = run("capabilities --json");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.json().at("error"), "ddc_ci_capabilities_failed");

    windows->clearFailures();
    windows->addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply"});
    // Put into the world directly, because the reads that the tool makes are failing at this
    // point. The monitor is named and attached, so the outcome is 4 for DDC/CI and not 2 or 3.
    windows->setVcpValue(kPortrait, 0xAA, 1);
    result = run("sync-rotation --json --model portrait");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.json().at("error"), "ddc_ci_read_failed");
    // The commands above failed at different stages. A count of zero shows that each closed the
    // physical monitor handles it had opened.
    EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);
}

TEST_F(Qelmorctl, BrightnessOfEveryMonitorGoesToEachOneThatAnswers) {
    CtlRun result = run("brightness --all --json");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The copy is needed: json() returns a temporary, and a reference into it would dangle after
    // this statement.
    auto displays = result.json().at("displays");
    ASSERT_EQ(displays.size(), 2u) << "the laptop's own panel has no DDC/CI";
    EXPECT_EQ(displays[0].at("display").at("displayId"), kCompanionId);
    EXPECT_EQ(displays[0].at("value"), 80);
    EXPECT_EQ(displays[1].at("display").at("displayId"), kPortraitId);
    EXPECT_EQ(displays[1].at("value"), 70);

    // Relative steps start from each monitor's own value and stop at the ends.
    EXPECT_EQ(run("brightness +25 --all").exitCode, 0);
    EXPECT_EQ(vcp(kCompanion, 0x10), 100u);
    EXPECT_EQ(vcp(kPortrait, 0x10), 95u);
    EXPECT_EQ(run("brightness -200 --all").exitCode, 0);
    EXPECT_EQ(vcp(kCompanion, 0x10), 0u);
    EXPECT_EQ(vcp(kPortrait, 0x10), 0u);

    // One monitor that does not answer: the other still gets the value, and
    // the run says which failed.
    windows->addFailure({.operation = "SetVCPFeature", .lastError = 31, .monitor = kPortrait});
    result = run("brightness 40 --all --json");
    EXPECT_EQ(result.exitCode, 4);
    const auto object = result.json();
    EXPECT_EQ(object.at("error"), "ddc_ci_write_failed");
    displays = object.at("displays");
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].at("ok"), true);
    // The earlier "-200" brought both monitors to 0, which is what this run finds before it writes
    // 40.
    EXPECT_EQ(displays[0].at("previous"), 0);
    EXPECT_EQ(displays[1].at("ok"), false);
    EXPECT_EQ(displays[1].at("error"), "ddc_ci_write_failed");
    EXPECT_EQ(vcp(kCompanion, 0x10), 40u);
    EXPECT_EQ(vcp(kPortrait, 0x10), 0u);
    EXPECT_EQ(windows->openPhysicalMonitorHandles(), 0u);

    // In text mode the monitors that answered are listed before the failure.
    result = run("brightness 50 --all");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.out.find("QELMOR Companion"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("not every monitor answered"), std::string::npos) << result.err;

    // Refused for three reasons: --all contradicts naming a model, "bright" is no number, and
    // "list" does not take --all.
    for (const char* refused :
         {"brightness --all --model companion", "brightness bright --all", "list --all"})
        EXPECT_EQ(run(refused).exitCode, 2) << refused;
}

TEST_F(Qelmorctl, WorldIsChosenAsTheAppChoosesIt) {
    setenv(sim::kScenarioEnvironmentVariable, "laptop-only", 1);
    EXPECT_EQ(run("get brightness").exitCode, 3); // only the main display
    // The option outranks the variable, which still says "laptop-only": three displays are listed
    // where that world has just the main one.
    EXPECT_EQ(run("list --json --world two-secondaries").json().at("displays").size(), 3u);
    // A bad variable keeps the default world, as for the app; a bad option is an error.
    SetUp();
    // Has to follow SetUp(), which unsets the variable. The rebuilt world is the default that a
    // bad name must leave in place.
    setenv(sim::kScenarioEnvironmentVariable, "no-such-world", 1);
    CtlRun result = run("list --json");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find("keeping the default world"), std::string::npos);
    result = run("list --world no-such-world");
    EXPECT_EQ(result.exitCode, 2);
    // The message for a bad option names the worlds that do exist.
    EXPECT_NE(result.err.find("laptop+companion+portrait"), std::string::npos) << result.err;
    // The environment belongs to the whole process, so suites that do not use this fixture would
    // see the value too.
    unsetenv(sim::kScenarioEnvironmentVariable);
}

TEST_F(Qelmorctl, HelpForTheToolAndEachVerb) {
    CtlRun result = run("--help");
    EXPECT_EQ(result.exitCode, 0);
    for (const char* verb :
         {"list", "get", "set", "capabilities", "brightness", "dual-mode", "top-rotation", "rotate", "scale",
          "sync-rotation", "modes", "mode", "profile", "topology", "mirror", "extend"}) {
        // The two leading spaces match the verb as an entry in the indented list, not as a word
        // within a sentence.
        EXPECT_NE(result.out.find(std::string("  ") + verb), std::string::npos) << verb;
        const CtlRun verbHelp = run(std::string(verb) + " --help");
        EXPECT_EQ(verbHelp.exitCode, 0);
        // rfind with position 0 can only match at the very start, so the result 0 means that the
        // help begins with the usage line.
        EXPECT_EQ(verbHelp.out.rfind(std::string("usage: qelmorctl ") + verb, 0), 0u) << verbHelp.out;
        EXPECT_NE(verbHelp.out.find("JSON: {"), std::string::npos) << verb;
    }
    EXPECT_NE(result.out.find("5 Windows refused"), std::string::npos);
    // No arguments at all is a usage error, unlike --help, which succeeds.
    EXPECT_EQ(run("").exitCode, 2);
    EXPECT_EQ(run("list --frobnicate").exitCode, 2);
}

// Holds two worlds at once: the three-display one inside the process, from the base class, and a
// second one served over a control socket as the running app would serve it. Tests can then tell
// which of the two a command reached.
class QelmorctlRunningWorld : public Qelmorctl {
protected:
    void SetUp() override {
        Qelmorctl::SetUp();
        // The process id in the name keeps test processes that run at the same time from sharing a
        // socket.
        socket =
            std::filesystem::temp_directory_path() / ("qelmorctl-test-" + std::to_string(getpid()) + ".sock");
        std::string error;
        server = sim::ControlServer::Start(running, socket, &error);
        ASSERT_NE(server, nullptr) << error;
    }
    // The path goes through Words() like the rest of the line, so the temporary directory's path
    // must not contain a space.
    CtlRun runRunning(const std::string& line) {
        return run(line + " --world running --socket " + socket.string());
    }

    sim::SimulatedWindows running; // the app's world: laptop+companion
    std::filesystem::path socket;
    // Declared after the world it serves, so it is destroyed first and never outlives it. A test
    // may also reset it to play an app that has quit.
    std::unique_ptr<sim::ControlServer> server;
};

TEST_F(QelmorctlRunningWorld, ForwardsWhatTheControlSocketServes) {
    CtlRun result = runRunning("list --json");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json().at("description").at(0), "world=laptop+companion topology=extend");
    EXPECT_EQ(runRunning("topology --json").json().at("mode"), "extend");

    EXPECT_EQ(runRunning("set brightness 150 --model GWD4140").exitCode, 0);
    // Index 0 is the laptop's own panel, so the companion is at 1. The 150 asked for arrives as
    // 100, the top of the range.
    EXPECT_EQ(running.snapshot().monitors.at(1).physicalMonitors.at(0).vcp.at(0x10).current, 100u);
    EXPECT_EQ(runRunning("dual-mode mirror").exitCode, 0);
    EXPECT_EQ(running.snapshot().monitors.at(1).physicalMonitors.at(0).vcp.at(0xAB).current, 0u);
    EXPECT_EQ(runRunning("mirror --json").json().at("mode"), "mirror");
    // The in-process world is untouched.
    EXPECT_EQ(vcp(kCompanion, 0x10), 80u);

    EXPECT_EQ(runRunning("set brightness 5 --model NOPE000").exitCode, 3);
    // Reads come from the running world, as the monitor holds them.
    result = runRunning("set brightness 40 --model GWD4140 --json");
    EXPECT_EQ(result.json().at("verified"), true);
    // Changed behind the tool's back after it wrote 40. A read that repeated the last written
    // value would show 40 instead of 33.
    running.setVcpValue("GWD4140", 0x10, 33);
    result = runRunning("get brightness --model GWD4140 --json");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json().at("currentValue"), 33);
    EXPECT_EQ(result.json().at("maximumValue"), 100);
    EXPECT_EQ(result.json().at("value"), 33);
    EXPECT_EQ(runRunning("dual-mode --json").json().at("value"), "mirror");
    // In its own world the tool falls back to the first secondary display; over the socket it must
    // be told which monitor is meant.
    EXPECT_EQ(runRunning("get brightness").exitCode, 2); // which monitor?
    EXPECT_EQ(runRunning("get 0x04 --model GWD4140").exitCode, 1);
    result = runRunning("rotate 1 90");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("not available with --world running"), std::string::npos);
    // Relative steps work in the tool's own world but are refused here, as is rotating above.
    EXPECT_EQ(runRunning("set brightness +5 --model GWD4140").exitCode, 2);

    // The shortcuts the running app holds, by the action each id stands for.
    running.hotkeys().RegisterHotKey(qelmor::platform::windows::WindowHandle{1}, 1, 0x3,
                                     0x28); // Ctrl+Alt+Down
    running.hotkeys().RegisterHotKey(qelmor::platform::windows::WindowHandle{1}, 4, 0x3, 'M');
    result = runRunning("shortcuts list --json");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Kept in a variable because the reference below points into it.
    const auto listed = result.json();
    const auto& shortcuts = listed.at("shortcuts");
    // All five actions are listed whether or not they are registered; those without a hotkey have
    // null keys. Only two were registered here.
    ASSERT_EQ(shortcuts.size(), 5u);
    EXPECT_EQ(shortcuts.at(0).at("action"), "brightness-up");
    EXPECT_TRUE(shortcuts.at(0).at("keys").is_null());
    EXPECT_EQ(shortcuts.at(1).at("action"), "brightness-down");
    EXPECT_EQ(shortcuts.at(1).at("keys"), "Ctrl+Alt+Down");
    EXPECT_EQ(shortcuts.at(4).at("action"), "mute");
    EXPECT_EQ(shortcuts.at(4).at("keys"), "Ctrl+Alt+M");
    EXPECT_NE(runRunning("shortcuts list").out.find("brightness-down  Ctrl+Alt+Down"), std::string::npos);
    // A world of its own holds none.
    EXPECT_TRUE(run("shortcuts list --json").json().at("shortcuts").at(1).at("keys").is_null());
    EXPECT_EQ(run("shortcuts show").exitCode, 2);

    // With the server gone the socket no longer answers, which is its own failure, exit code 1,
    // with advice to start the app.
    server.reset();
    result = runRunning("list");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Start QELMOR"), std::string::npos);
}

} // namespace
