// The simulation's monitors, colour profiles, registry, files and processes,
// and its failure injection.

#include "tests/platform/sim/sim_fixture.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace qelmor::platform::windows::sim {
namespace {

class SimulatedMonitors : public SimTest {
protected:
    // Opens the physical monitors behind an output, one for each that the HMONITOR reports. The
    // caller owns the handles and has to destroy them.
    std::vector<PhysicalMonitor> open(const std::u16string& output) {
        const MonitorHandle monitor = hmonitorOf(output);
        uint32_t count = 0;
        EXPECT_TRUE(dxva2().GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count));
        std::vector<PhysicalMonitor> physical(count);
        EXPECT_TRUE(dxva2().GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()));
        return physical;
    }
};

// Follows one handle from opening to release: it is counted while open, reads and writes work, and
// after its release both use and a second release are refused.
TEST_F(SimulatedMonitors, VcpValuesReadAndWriteAndHandlesAreCounted) {
    auto physical = open(kDisplay2);
    ASSERT_EQ(physical.size(), 1u);
    EXPECT_EQ(windows.openPhysicalMonitorHandles(), 1u);
    const auto handle = physical[0].hPhysicalMonitor;
    uint32_t current = 0, maximum = 0;
    McVcpCodeType type{};
    ASSERT_TRUE(dxva2().GetVCPFeatureAndVCPFeatureReply(handle, 0x10, &type, &current, &maximum));
    EXPECT_EQ(current, 80u);
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(type, McVcpCodeType::setParameter);
    // 300 is well above the maximum of 100 and is stored all the same, so limits are the business
    // of the calling code.
    ASSERT_TRUE(dxva2().SetVCPFeature(handle, 0x10, 300));
    // The type and maximum may be null when the caller wants just the current value.
    ASSERT_TRUE(dxva2().GetVCPFeatureAndVCPFeatureReply(handle, 0x10, nullptr, &current, nullptr));
    EXPECT_EQ(current, 300u) << "values are not clamped";

    // A code the monitor lacks gives its own error, different from the one for a monitor that does
    // not answer at all.
    EXPECT_FALSE(dxva2().GetVCPFeatureAndVCPFeatureReply(handle, 0xE0, nullptr, &current, nullptr));
    EXPECT_EQ(GetLastError(), kErrorGraphicsDdcciVcpNotSupported);

    ASSERT_TRUE(dxva2().DestroyPhysicalMonitors(1, physical.data()));
    EXPECT_EQ(windows.openPhysicalMonitorHandles(), 0u);
    EXPECT_FALSE(dxva2().GetVCPFeatureAndVCPFeatureReply(handle, 0x10, nullptr, &current, nullptr));
    EXPECT_EQ(GetLastError(), kErrorGraphicsInvalidPhysicalMonitorHandle);
    EXPECT_FALSE(dxva2().DestroyPhysicalMonitors(1, physical.data())) << "released twice";
}

// Recorded calls take their time from a clock the test controls, so gaps between calls can be
// checked exactly and without waiting.
TEST_F(SimulatedMonitors, CallsAreStampedWithTheInjectedClock) {
    std::chrono::milliseconds now{1000};
    // The clock reads the variable by reference, so adding 120 to it below moves the time from
    // 1000 to 1120.
    windows.setClock([&now] { return now; });
    auto physical = open(kDisplay2);
    const auto handle = physical[0].hPhysicalMonitor;
    // Opening the monitor made calls of its own. They are cleared so that the two writes are
    // entries 0 and 1.
    windows.clearCalls();
    ASSERT_TRUE(dxva2().SetVCPFeature(handle, 0x10, 40));
    now += std::chrono::milliseconds(120);
    ASSERT_TRUE(dxva2().SetVCPFeature(handle, 0x62, 10));
    const auto calls = windows.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].time, std::chrono::milliseconds(1000));
    EXPECT_EQ(calls[1].time, std::chrono::milliseconds(1120));
    // The arguments begin with the handle, whose value the test does not fix. Cutting after the
    // first space leaves the code in hexadecimal and the value in decimal.
    EXPECT_EQ(calls[1].arguments.substr(calls[1].arguments.find(' ') + 1), "0x62 10");
    ASSERT_TRUE(dxva2().DestroyPhysicalMonitors(1, physical.data()));
}

// The journal is bounded and drops its oldest entries, while the count for each operation goes on
// over the whole run.
TEST_F(SimulatedMonitors, ALongRunKeepsTheLatestCallsOnlyAndStillCountsEveryOne) {
    // A running app's display check on every change of the world: the
    // journal must stay at its length however long the app runs.
    std::chrono::milliseconds now{0};
    windows.setClock([&now] { return now; });
    windows.clearCalls();
    constexpr std::size_t kCallsPerCheck = 2; // the buffer sizes, then the paths
    // Enough checks to fill the journal three times. If it held 1000 calls, this would be 3 × 1000
    // / 2 = 1500 checks, and the length would be noted after checks 500, 1000 and 1500.
    constexpr std::size_t kChecks = 3 * SimulatedWindows::kRecentCalls / kCallsPerCheck;
    std::vector<std::size_t> lengths;
    for (std::size_t check = 1; check <= kChecks; ++check) {
        now = std::chrono::milliseconds(check);
        // Odd checks unplug and even ones plug in again, so each step is a real change and must
        // succeed.
        ASSERT_TRUE(check % 2 ? windows.unplugMonitor("GWD4140") : windows.plugMonitor("GWD4140"));
        query(kQdcOnlyActivePaths);
        if (check % (SimulatedWindows::kRecentCalls / kCallsPerCheck) == 0)
            lengths.push_back(windows.calls().size());
    }
    EXPECT_EQ(lengths, std::vector<std::size_t>(3, SimulatedWindows::kRecentCalls));
    const auto calls = windows.calls();
    ASSERT_EQ(calls.size(), SimulatedWindows::kRecentCalls);
    EXPECT_EQ(calls.back().operation, "QueryDisplayConfig");
    EXPECT_EQ(calls.back().time, std::chrono::milliseconds(kChecks));
    EXPECT_EQ(calls.front().operation, "GetDisplayConfigBufferSizes");
    // The clock equals the number of the check. With a journal of 1000 after 1500 checks, the last
    // 500 checks are kept, so the oldest time is 1500 - 500 + 1 = 1001.
    EXPECT_EQ(calls.front().time, std::chrono::milliseconds(kChecks - calls.size() / kCallsPerCheck + 1))
        << "the oldest kept call is the one just inside the journal's length";
    // All the checks are counted, including those whose entries have left the journal.
    EXPECT_EQ(windows.callCount("QueryDisplayConfig"), kChecks);
}

// A handle can be opened even where DDC/CI does not work, so failure shows on the first read or
// write and not on opening. The built-in panel and an unplugged monitor give the same error.
TEST_F(SimulatedMonitors, TheLaptopPanelHasNoDdcciAndAnUnpluggedMonitorStopsAnswering) {
    auto laptop = open(kDisplay1);
    uint32_t current = 0;
    EXPECT_FALSE(dxva2().GetVCPFeatureAndVCPFeatureReply(laptop[0].hPhysicalMonitor, 0x10, nullptr, &current,
                                                         nullptr));
    EXPECT_EQ(GetLastError(), kErrorGraphicsI2cErrorTransmittingData);

    auto companion = open(kDisplay2);
    ASSERT_TRUE(windows.unplugMonitor("GWD4140"));
    EXPECT_FALSE(dxva2().SetVCPFeature(companion[0].hPhysicalMonitor, 0x10, 1));
    EXPECT_EQ(GetLastError(), kErrorGraphicsI2cErrorTransmittingData);
    // A handle whose monitor has gone still has to be released, and releasing it succeeds.
    EXPECT_TRUE(dxva2().DestroyPhysicalMonitors(1, companion.data()));
    EXPECT_TRUE(dxva2().DestroyPhysicalMonitors(1, laptop.data()));
}

// The value has one bit for each quarter turn: 1 shifted left by degrees / 90, so 270 gives 1
// shifted by 3, which is 8.
TEST_F(SimulatedMonitors, RotatingThroughTheOsdChangesVcpAa) {
    struct Case {
        uint32_t degrees, value;
    };
    // Zero comes last so that it is reached from 270 and is a real change, not the value the
    // monitor may have begun with.
    for (const auto& c : {Case{90, 2}, Case{180, 4}, Case{270, 8}, Case{0, 1}}) {
        ASSERT_TRUE(windows.rotateThroughOsd("GWD4140", c.degrees));
        auto physical = open(kDisplay2);
        uint32_t current = 0;
        ASSERT_TRUE(dxva2().GetVCPFeatureAndVCPFeatureReply(physical[0].hPhysicalMonitor, 0xAA, nullptr,
                                                            &current, nullptr));
        EXPECT_EQ(current, c.value) << c.degrees;
        dxva2().DestroyPhysicalMonitors(1, physical.data());
    }
    std::string error;
    // Anything but a quarter turn is refused, and the message lists the angles that are allowed.
    EXPECT_FALSE(windows.rotateThroughOsd("GWD4140", 45, &error));
    EXPECT_NE(error.find("0, 90, 180 or 270"), std::string::npos);
}

// Goes through three ways of choosing which calls fail: by physical monitor, by every nth matching
// call for one VCP code, and by a single nth call.
TEST_F(SimulatedMonitors, InjectedFailuresHitTheChosenCallsWithTheChosenError) {
    // Two physical monitors behind the companion; the first fails every read.
    windows.mutate([](World& world) {
        // Appending a copy of an element of the same vector is allowed by the standard, even when
        // the vector has to grow.
        world.monitors[1].physicalMonitors.push_back(world.monitors[1].physicalMonitors[0]);
    });
    windows.addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply",
                        .lastError = kErrorGraphicsI2cErrorReceivingData,
                        .physicalMonitorIndex = 0});
    auto physical = open(kDisplay2);
    ASSERT_EQ(physical.size(), 2u);
    uint32_t current = 0;
    EXPECT_FALSE(dxva2().GetVCPFeatureAndVCPFeatureReply(physical[0].hPhysicalMonitor, 0x10, nullptr,
                                                         &current, nullptr));
    EXPECT_EQ(GetLastError(), kErrorGraphicsI2cErrorReceivingData);
    // The second monitor behind the same HMONITOR still answers, so the index in the rule picks
    // out one monitor and not the whole output.
    EXPECT_TRUE(dxva2().GetVCPFeatureAndVCPFeatureReply(physical[1].hPhysicalMonitor, 0x10, nullptr, &current,
                                                        nullptr));
    dxva2().DestroyPhysicalMonitors(2, physical.data());
    // Without this the first rule would stay in force for the rest of the test.
    windows.clearFailures();

    // Every second write of VCP 0x12 fails; other codes are untouched.
    windows.addFailure({.operation = "SetVCPFeature",
                        .when = FailureRule::When::everyNth,
                        .n = 2,
                        .lastError = 31,
                        .vcpCode = 0x12});
    physical = open(kDisplay2);
    const auto handle = physical[0].hPhysicalMonitor;
    // The rule counts matching calls alone. The writes to 0x12 go pass, fail, pass, fail, and the
    // write to 0x10 in between does not advance the count; if it did, the next 0x12 write would be
    // the third and would pass.
    EXPECT_TRUE(dxva2().SetVCPFeature(handle, 0x12, 1));
    EXPECT_TRUE(dxva2().SetVCPFeature(handle, 0x10, 1));
    EXPECT_FALSE(dxva2().SetVCPFeature(handle, 0x12, 1));
    EXPECT_TRUE(dxva2().SetVCPFeature(handle, 0x12, 1));
    EXPECT_FALSE(dxva2().SetVCPFeature(handle, 0x12, 1));
    dxva2().DestroyPhysicalMonitors(2, physical.data());

    // Only the third topology query fails, with the code asked for.
    windows.addFailure({.operation = "QueryDisplayConfig",
                        .when = FailureRule::When::nth,
                        .n = 3,
                        .lastError = kErrorGenFailure,
                        .returnCode = 1610});
    for (int i = 1; i <= 4; ++i) {
        // The sizes are set again on each round because the call writes the real counts back into
        // them. Room for 8 paths and 16 modes is plenty for the two displays here.
        uint32_t paths = 8, modes = 16;
        std::vector<DisplayConfigPathInfo> p(8);
        std::vector<DisplayConfigModeInfo> m(16);
        EXPECT_EQ(
            display().QueryDisplayConfig(kQdcOnlyActivePaths, &paths, p.data(), &modes, m.data(), nullptr),
            i == 3 ? 1610 : 0)
            << i;
    }
    // The failed third call is counted like the others.
    EXPECT_EQ(windows.callCount("QueryDisplayConfig"), 4u);
}

using SimulatedColor = SimTest;

// Follows a profile from the output to its bytes: a device context for the output gives the path,
// and the simulated disk opens the file under that same path.
TEST_F(SimulatedColor, ProfilesComeFromTheMonitorsAssociationAndTheSimulatedDisk) {
    auto& color = windows.colorProfile();
    const auto dc = color.CreateDCW(u"DISPLAY", kDisplay2.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, DeviceContextHandle{});
    EXPECT_EQ(windows.openDeviceContexts(), 1u);
    char16_t path[kMaxPath + 1];
    // The size is passed in as the room available in the buffer, which has one more element than
    // this.
    uint32_t size = kMaxPath;
    ASSERT_TRUE(color.GetICMProfileW(dc, &size, path));
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\QELMOR Companion.icm");
    ASSERT_TRUE(color.DeleteDC(dc));
    EXPECT_EQ(windows.openDeviceContexts(), 0u);

    const auto file = windows.files().CreateFileW(path, kGenericRead, kFileShareRead, kOpenExisting, 0);
    ASSERT_NE(file, kInvalidHandleValue);
    EXPECT_EQ(windows.openFileHandles(), 1u);
    // An ICC profile starts with a 128-byte header. Byte 8 is the major version, and bytes 12 to
    // 15 name the device class, "mntr" for a display.
    uint8_t header[128];
    uint32_t read = 0;
    ASSERT_TRUE(windows.files().ReadFile(file, header, 128, &read));
    EXPECT_EQ(header[8], 4) << "a version-4 profile";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 12, 4), "mntr");
    windows.files().CloseHandle(file);
    EXPECT_EQ(windows.openFileHandles(), 0u);

    // A monitor without an association.
    windows.mutate([](World& world) { world.monitors[1].iccProfile.reset(); });
    // A new context is made after the change, as the first one has been deleted. The size is set
    // back to the full room as well, because the earlier call may have changed it.
    const auto bare = color.CreateDCW(u"DISPLAY", kDisplay2.c_str(), nullptr, nullptr);
    size = kMaxPath;
    EXPECT_FALSE(color.GetICMProfileW(bare, &size, path));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    color.DeleteDC(bare);
}

using SimulatedRegistry = SimTest;

// A key opened for writing alone cannot be read through the same handle, and a closed handle is
// refused. Code that wants to read back what it wrote has to ask for both rights.
TEST_F(SimulatedRegistry, AccessRightsOfTheHandleAreEnforced) {
    auto& registry = windows.registry();
    RegistryKey key{};
    ASSERT_EQ(registry.RegCreateKeyExW(kHkeyCurrentUser, u"Control Panel\\Desktop\\PerMonitorSettings\\KEY1",
                                       0, kKeySetValue, &key, nullptr),
              0);
    // The value is little-endian, so these bytes are 0xFFFFFFFE, which is -2 as a signed number.
    const uint8_t step[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(registry.RegSetValueExW(key, u"DpiValue", kRegDword, step, 4), 0);
    uint32_t value = 0, size = 4;
    EXPECT_EQ(registry.RegQueryValueExW(key, u"DpiValue", nullptr, &value, &size),
              static_cast<int32_t>(kErrorAccessDenied));
    EXPECT_EQ(registry.RegCloseKey(key), 0);
    EXPECT_EQ(windows.openRegistryKeys(), 0u);
    EXPECT_EQ(registry.RegCloseKey(key), static_cast<int32_t>(kErrorInvalidHandle));

    // Looked up from outside with other letter case in the key and value names, and found all the
    // same, as registry names ignore case. The root is written out in full here, not given as a
    // handle.
    const auto stored = windows.registryValue(
        u"HKEY_CURRENT_USER\\Control Panel\\Desktop\\PerMonitorSettings\\key1", u"dpivalue");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, kRegDword);
    EXPECT_EQ(stored->data, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

// Shows that the default world has the theme value and that the keys on the way to it can be
// opened themselves.
TEST_F(SimulatedRegistry, TheThemeValueIsThereAndIntermediateKeysExist) {
    // Begins at 7 so that the 1 found afterwards must have come from the registry.
    uint32_t value = 7, size = 4;
    EXPECT_EQ(windows.registry().RegGetValueW(
                  kHkeyCurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                  u"AppsUseLightTheme", kRrfRtRegDword, nullptr, &value, &size),
              0);
    EXPECT_EQ(value, 1u);
    RegistryKey key{};
    EXPECT_EQ(windows.registry().RegOpenKeyExW(kHkeyCurrentUser, u"Software\\Microsoft", 0, kKeyRead, &key),
              0);
    windows.registry().RegCloseKey(key);
}

using SimulatedSystem = SimTest;

// Each simulation makes a real folder on the host and removes it when it is destroyed, so tests do
// not see each other's documents and leave none behind.
TEST_F(SimulatedSystem, DocumentsIsAFolderOfItsOwnThatGoesAwayWithTheSimulation) {
    // Declared outside the block, so the path is still known once the simulation that owned the
    // folder has gone.
    std::filesystem::path folder;
    {
        SimulatedWindows other;
        std::u16string path;
        ASSERT_EQ(other.shell().SHGetKnownFolderPath(kFolderIdDocuments, &path), kSOk);
        folder = Utf16ToUtf8(path);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_NE(folder, windows.documentsFolder());

        // Host files under it go through the simulated file calls.
        const std::u16string file = path + u"/public_key";
        const auto handle = other.files().CreateFileW(file.c_str(), kGenericWrite, 0, kCreateAlways, 0);
        ASSERT_NE(handle, kInvalidHandleValue);
        uint32_t written = 0;
        ASSERT_TRUE(other.files().WriteFile(handle, "key", 3, &written));
        ASSERT_TRUE(other.files().CloseHandle(handle));
        // Read with the host's own file functions, which shows that the three bytes written
        // through the simulated calls reached a real file.
        EXPECT_EQ(std::filesystem::file_size(Utf16ToUtf8(file)), 3u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A true result means that the program was found and run, not that it did its work. Callers must
// look at the exit code, and Explorer's is 1 even here.
TEST_F(SimulatedSystem, ProgramsAreFoundByPathOrBareNameAndExplorerExitsWithOne) {
    ProcessResult result;
    ASSERT_TRUE(windows.processes().RunProcess(u"explorer.exe", {u"ms-settings:display"}, &result));
    EXPECT_EQ(result.exitCode, 1u);
    ASSERT_TRUE(
        windows.processes().RunProcess(u"cmd", {u"/c", u"start", u"", u"ms-settings:display"}, &result));
    EXPECT_EQ(result.exitCode, 0u);
    // Registering under a path that is already known replaces the program there. The call below
    // spells the directory with other letter case and still reaches the replacement.
    windows.registerProgram(u"C:\\WINDOWS\\System32\\DisplaySwitch.exe",
                            [](SimulatedWindows&, const std::vector<std::u16string>&) {
                                return ProcessResult{5, "", "access denied"};
                            });
    ASSERT_TRUE(
        windows.processes().RunProcess(u"C:\\Windows\\System32\\DisplaySwitch.exe", {u"/clone"}, &result));
    EXPECT_EQ(result.exitCode, 5u);
    EXPECT_EQ(result.standardError, "access denied");
    // The replacement just reports a failure and leaves the display model alone, so the default
    // extended topology is still in place although "/clone" was asked for.
    EXPECT_EQ(windows.snapshot().topology, kDisplayConfigTopologyExtend);
}

// The module path is asked for first and then passed to the version query, the way a program reads
// its own version.
TEST_F(SimulatedSystem, TheExecutableCarriesTheProductVersionResource) {
    std::u16string path;
    ASSERT_TRUE(windows.processes().GetModuleFileNameW(&path));
    FileVersionInfo info;
    ASSERT_TRUE(windows.processes().GetFileVersionInfoW(path.c_str(), &info));
    EXPECT_EQ(info.ProductName, u"QELMOR");
    EXPECT_EQ(info.ProductVersion, u"1.1.3+100103");
    // The low 16 bits of this member hold the fourth part of the file version, so the mask cuts
    // off the third.
    EXPECT_EQ(info.dwFileVersionLS & 0xFFFF, 34567u);
}

} // namespace
} // namespace qelmor::platform::windows::sim

namespace qelmor::platform::windows {
namespace {

// Restores the backend variable when a test ends.
class BackendVariable {
public:
    // The text is copied, because the pointer from the environment may no longer be valid once the
    // variable is set again.
    BackendVariable() {
        if (const char* value = std::getenv(kBackendEnvironmentVariable)) saved_ = value;
    }
    // A variable that did not exist is removed again, not set to an empty string, which would be a
    // different state for later tests.
    ~BackendVariable() {
        if (saved_)
            setenv(kBackendEnvironmentVariable, saved_->c_str(), 1);
        else
            unsetenv(kBackendEnvironmentVariable);
    }
    // The last argument makes the call overwrite a value that is already there.
    void set(const char* value) { setenv(kBackendEnvironmentVariable, value, 1); }

private:
    // Empty when the variable was not set at all, which is kept apart from a variable set to an
    // empty text.
    std::optional<std::string> saved_;
};

// An explicit argument wins over the variable, and the variable wins over the platform's default.
// The variable says "win32" for the first check, so a simulated result there can only come from
// the argument.
TEST(BackendChoice, ExplicitChoiceThenTheVariableThenThePlatform) {
    BackendVariable variable;
    variable.set("win32");
    EXPECT_EQ(ChooseBackend(Backend::simulated), Backend::simulated);
    EXPECT_EQ(ChooseBackend(), Backend::win32);
    variable.set("sim");
    EXPECT_EQ(ChooseBackend(), Backend::simulated);
    variable.set("Win32"); // names are exact
    // The unknown spelling is passed over, and the choice falls to the platform default, which is
    // the simulation in this build.
    EXPECT_EQ(ChooseBackend(), Backend::simulated);
    EXPECT_EQ(ParseBackendName("wine"), std::nullopt);
}

// Asking for a backend that was not built gives null and a reason, so the caller has to check the
// pointer before using it.
TEST(BackendChoice, TheWin32BackendIsNotPartOfALinuxBuild) {
    std::string error;
    EXPECT_EQ(CreateWindowsApi(Backend::win32, &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto simulated = CreateWindowsApi(Backend::simulated);
    ASSERT_NE(simulated, nullptr);
    // The general interface can be turned back into the simulation, which gives a test the
    // controls that the interface itself does not offer.
    EXPECT_NE(sim::AsSimulated(*simulated), nullptr);
}

} // namespace
} // namespace qelmor::platform::windows
