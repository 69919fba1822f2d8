// What only the Win32 backend does: its own guards around the real calls,
// the process and version forwarders against a real child program, and the
// display set-up of the Wine lane's X servers. Runs in Windows builds only
// (under Wine in the lane).
#include "platform/windows/display_config_packets.h"
#include "platform/windows/text.h"
#include "platform/windows/win32/conversions.h"
#include "platform/windows/windows_api.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qelmor::platform::windows;
// <windows.h> declares the real GetLastError/SetLastError too.
namespace seam = qelmor::platform::windows;

// Wine's ntdll.dll exports wine_get_version and the one in Windows does not, so finding the symbol
// is enough; it is never called. Tests use the answer to choose between two expected error codes.
bool RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// How many displays the lane's X server offers (unset outside the lane).
int ExpectedDisplays() {
    // Unset or non-numeric text gives 0, which callers take as "count unknown", not as "no
    // displays".
    const char* value = std::getenv("QELMOR_WINE_DISPLAYS");
    return value ? std::atoi(value) : 0;
}

// Gives each test a backend of its own and a last error of 0, so an error code read later comes
// from the calls of that test.
class Win32BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        api_ = CreateWindowsApi(Backend::win32);
        // The ASSERT stops the test body from running with a null api_, which the tests use
        // without checking.
        ASSERT_NE(api_, nullptr);
        seam::SetLastError(0);
    }

    // Walks the device indexes from 0 until the call returns false and keeps the devices that are
    // part of the desktop. The same device record is filled again in each round; push_back stores
    // a copy.
    std::vector<DisplayDevice> attachedOutputs() {
        std::vector<DisplayDevice> outputs;
        DisplayDevice device;
        for (uint32_t i = 0; api_->displayConfig().EnumDisplayDevicesW(nullptr, i, &device, 0); ++i)
            if (device.StateFlags & kDisplayDeviceAttachedToDesktop) outputs.push_back(device);
        return outputs;
    }

    // Keeps the path up to and including the last backslash and appends the name: C:\t\a.exe with
    // b.exe gives C:\t\b.exe. Without a backslash npos + 1 wraps to 0, and the bare name is
    // returned.
    std::u16string besideThisProgram(const std::u16string& name) {
        std::u16string path;
        EXPECT_TRUE(api_->processes().GetModuleFileNameW(&path));
        return path.substr(0, path.find_last_of(u'\\') + 1) + name;
    }

    std::unique_ptr<WindowsApi> api_;
};

TEST_F(Win32BackendTest, IsTheDefaultOnWindows) {
    EXPECT_EQ(api_->backend(), Backend::win32);
    // The environment variable can steer the choice, so the default is only checked when it is
    // unset.
    if (!std::getenv(kBackendEnvironmentVariable)) {
        EXPECT_EQ(ChooseBackend(), Backend::win32);
    }
}

// Collects the display names by three independent routes (devices, monitors, active paths) and
// expects the same set from each. Sets are used because the routes may differ in order, and
// because two active paths can share one source, whose name then counts once.
TEST_F(Win32BackendTest, DisplaysAgreeAcrossTheThreeEnumerationsAndMatchTheXServer) {
    const std::vector<DisplayDevice> outputs = attachedOutputs();
    // Outside the lane the number of displays is unknown, so only the checks that hold for any
    // desktop remain.
    if (ExpectedDisplays() > 0) {
        EXPECT_EQ(outputs.size(), static_cast<std::size_t>(ExpectedDisplays()));
    }
    ASSERT_FALSE(outputs.empty());
    // A desktop has exactly one primary display, however many outputs are attached.
    EXPECT_EQ(
        std::count_if(outputs.begin(), outputs.end(),
                      [](const DisplayDevice& d) { return d.StateFlags & kDisplayDevicePrimaryDevice; }),
        1);

    std::set<std::u16string> gdiNames;
    for (const DisplayDevice& output : outputs)
        gdiNames.insert(output.DeviceName);

    std::set<std::u16string> monitorNames;
    // The callback returns true to go on to the next monitor; false would end the enumeration
    // early and leave names out of the set.
    ASSERT_TRUE(api_->displayConfig().EnumDisplayMonitors([&](MonitorHandle monitor, const RectL&) {
        MonitorInfoEx info;
        // EXPECT is needed here: ASSERT leaves through a plain return, which does not compile in a
        // lambda that returns bool.
        EXPECT_TRUE(api_->displayConfig().GetMonitorInfoW(monitor, &info));
        monitorNames.insert(info.szDevice);
        return true;
    }));
    EXPECT_EQ(monitorNames, gdiNames);

    uint32_t pathCount = 0, modeCount = 0;
    // The first call only says how large the two arrays must be; the query after it fills them.
    ASSERT_EQ(api_->displayConfig().GetDisplayConfigBufferSizes(kQdcOnlyActivePaths, &pathCount, &modeCount),
              0);
    std::vector<DisplayConfigPathInfo> paths(pathCount);
    std::vector<DisplayConfigModeInfo> modes(modeCount);
    // The counts go in as capacities and come back as the numbers actually filled, which may be
    // smaller. The loop below therefore runs to pathCount and not to paths.size().
    ASSERT_EQ(api_->displayConfig().QueryDisplayConfig(kQdcOnlyActivePaths, &pathCount, paths.data(),
                                                       &modeCount, modes.data(), nullptr),
              0);
    std::set<std::u16string> sourceNames;
    for (uint32_t i = 0; i < pathCount; ++i) {
        std::u16string name;
        // A path holds only an adapter and a source id, so the name that can be compared with the
        // other two sets has to be asked for separately.
        ASSERT_EQ(GetSourceDeviceName(api_->displayConfig(), paths[i].sourceInfo.adapterId,
                                      paths[i].sourceInfo.id, &name),
                  0);
        sourceNames.insert(name);
    }
    EXPECT_EQ(sourceNames, gdiNames);
}

// The secondary output takes a listed mode and gives it back when restored.
TEST_F(Win32BackendTest, SecondaryDisplayTakesAListedModeAndIsRestored) {
    const std::vector<DisplayDevice> outputs = attachedOutputs();
    auto secondary = std::find_if(outputs.begin(), outputs.end(), [](const DisplayDevice& d) {
        return !(d.StateFlags & kDisplayDevicePrimaryDevice);
    });
    // Skipping is right on a one-display machine, but the EXPECT before it turns the skip into a
    // failure where the lane promised two displays.
    if (secondary == outputs.end()) {
        EXPECT_LT(ExpectedDisplays(), 2) << "the two-display X server must give a secondary output";
        GTEST_SKIP() << "one display only";
    }
    DisplayConfigApi& displays = api_->displayConfig();
    // Points into the string held by outputs, which stays unchanged until the test ends.
    const char16_t* name = secondary->DeviceName.c_str();
    DevMode original;
    // Read before anything is changed, as it is the only record of what to restore.
    ASSERT_TRUE(displays.EnumDisplaySettingsExW(name, kEnumCurrentSettings, &original, 0));

    DevMode other;
    bool found = false;
    // The test of found comes before the call, so once a mode matches, the next entry is not read
    // over it. The width must differ for the change to be visible, and the colour depth must match
    // so that restoring the size is enough.
    for (uint32_t i = 0; !found && displays.EnumDisplaySettingsExW(name, i, &other, 0); ++i)
        found = other.dmPelsWidth != original.dmPelsWidth && other.dmBitsPerPel == original.dmBitsPerPel;
    ASSERT_TRUE(found) << "no second size listed";

    DevMode request;
    // dmFields tells Windows which members to apply; members not named here are left out of the
    // request.
    request.dmFields = kDmPelsWidth | kDmPelsHeight | kDmBitsPerPel;
    request.dmPelsWidth = other.dmPelsWidth;
    request.dmPelsHeight = other.dmPelsHeight;
    request.dmBitsPerPel = other.dmBitsPerPel;
    EXPECT_EQ(displays.ChangeDisplaySettingsExW(name, &request, 0), kDispChangeSuccessful);
    DevMode changed;
    ASSERT_TRUE(displays.EnumDisplaySettingsExW(name, kEnumCurrentSettings, &changed, 0));
    // A wrong size is only an EXPECT failure, so the test still goes on to the restoring call.
    EXPECT_EQ(changed.dmPelsWidth, other.dmPelsWidth);
    EXPECT_EQ(changed.dmPelsHeight, other.dmPelsHeight);

    // Only the size is put back into the request. Its dmBitsPerPel can stay, because the chosen
    // mode had the same depth as the original.
    request.dmPelsWidth = original.dmPelsWidth;
    request.dmPelsHeight = original.dmPelsHeight;
    EXPECT_EQ(displays.ChangeDisplaySettingsExW(name, &request, 0), kDispChangeSuccessful);
    DevMode restored;
    ASSERT_TRUE(displays.EnumDisplaySettingsExW(name, kEnumCurrentSettings, &restored, 0));
    EXPECT_EQ(restored.dmPelsWidth, original.dmPelsWidth);
    EXPECT_EQ(restored.dmPelsHeight, original.dmPelsHeight);
}

TEST_F(Win32BackendTest, PacketWhoseSizeFieldDisagreesNeverReachesWindows) {
    // Windows would read 84 bytes from a 24-byte buffer.
    std::vector<std::byte> packet = MakeDeviceInfoPacket({kDisplayConfigDeviceInfoGetSourceName, 24, {}, 0});
    // Offset 4 is the size field of the packet header, after the four-byte type. The buffer keeps
    // its 24 bytes while the field now claims the full source name packet.
    WritePacketU32(packet, 4, kSourceDeviceNamePacketSize);
    EXPECT_EQ(api_->displayConfig().DisplayConfigGetDeviceInfo(packet),
              static_cast<int32_t>(kErrorInvalidParameter));
    // Under Wine the answer is 127 even for this bad packet: the missing export is reported ahead
    // of the size mismatch.
    EXPECT_EQ(api_->displayConfig().DisplayConfigSetDeviceInfo(packet),
              RunningUnderWine() ? 127 : static_cast<int32_t>(kErrorInvalidParameter));
    // Eight zero bytes hold the type and size fields but not the adapter and id that complete the
    // header, and the size they state is 0.
    std::vector<std::byte> tooShort(8);
    EXPECT_EQ(api_->displayConfig().DisplayConfigGetDeviceInfo(tooShort),
              static_cast<int32_t>(kErrorInvalidParameter));
}

TEST_F(Win32BackendTest, DisplayConfigSetDeviceInfoIsResolvedAtRunTime) {
    // The packet is built with the size its type calls for, so on Windows the refusal should come
    // from the zero adapter and not from the size guard.
    std::vector<std::byte> packet =
        MakeDeviceInfoPacket({kDisplayConfigDeviceInfoSetDpiScale, kSetDpiScalePacketSize, {}, 0});
    const int32_t result = api_->displayConfig().DisplayConfigSetDeviceInfo(packet);
    if (RunningUnderWine()) {
        // Wine 8 does not export the function: the lookup fails, nothing aborts.
        EXPECT_EQ(result, 127) << "ERROR_PROC_NOT_FOUND";
    } else {
        EXPECT_NE(result, 0) << "no adapter has a zero LUID";
    }
}

// A C++ exception must not unwind through the system's enumeration frames, so the backend has to
// keep it and throw it again once the enumeration has returned.
TEST_F(Win32BackendTest, ExceptionFromAMonitorCallbackArrivesAfterTheEnumeration) {
    int calls = 0;
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    EXPECT_THROW(api_->displayConfig().EnumDisplayMonitors([&](MonitorHandle, const RectL&) -> bool {
        ++calls;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // The count shows that the enumeration stops at the throw; with two displays, a callback that
    // was called again would give 2.
    EXPECT_EQ(calls, 1);
}

TEST_F(Win32BackendTest, ChildGetsEveryArgumentUnchangedAndItsOutputIsCaptured) {
    // These are the cases where quoting goes wrong: an empty argument vanishes unless quoted, and
    // backslashes count as escapes only before a quote. The two backslashes and quote in the sixth
    // argument must be written as five backslashes and a quote to arrive as they were.
    const std::vector<std::u16string> arguments = {u"plain",      u"with space",
                                                   u"",           u"quote\"inside",
                                                   u"trailing\\", u"slashes\\\\\"and quote",
                                                   u"tab\there",  u"\u00e9t\u00e9 \u4e2d\u6587"};
    ProcessResult result;
    ASSERT_TRUE(api_->processes().RunProcess(besideThisProgram(u"win32_echo_args.exe"), arguments, &result))
        << seam::GetLastError();
    // The child writes a bare line feed, but its stdout is in text mode, where the Windows C
    // runtime turns it into \r\n. The captured bytes are compared without undoing that.
    std::string expected;
    for (const std::u16string& argument : arguments)
        expected += "[" + Utf16ToUtf8(argument) + "]\r\n";
    EXPECT_EQ(result.standardOutput, expected);
    EXPECT_EQ(result.standardError, "to stderr\r\n");
    // The child ends with 7 only after printing everything; 1 would mean it could not split its
    // command line.
    EXPECT_EQ(result.exitCode, 7u);
}

TEST_F(Win32BackendTest, MissingProgramFailsWithFileNotFound) {
    ProcessResult result;
    EXPECT_FALSE(
        api_->processes().RunProcess(besideThisProgram(u"no_such_program.exe"), {u"/clone"}, &result));
    // The code must outlast whatever RunProcess does between the failed start and its return.
    EXPECT_EQ(seam::GetLastError(), kErrorFileNotFound);
}

TEST_F(Win32BackendTest, VersionResourceIsReadFromTheFile) {
    FileVersionInfo info;
    ASSERT_TRUE(
        api_->processes().GetFileVersionInfoW(besideThisProgram(u"win32_echo_args.exe").c_str(), &info));
    EXPECT_EQ(info.CompanyName, u"Qelmor test");
    EXPECT_EQ(info.FileDescription, u"argument echo");
    EXPECT_EQ(info.FileVersion, u"1.2.3.4");
    EXPECT_EQ(info.OriginalFilename, u"win32_echo_args.exe");
    EXPECT_EQ(info.ProductName, u"QELMOR");
    // The text differs in form from the numbers below (5.6.7+8 against 5, 6, 7, 8), so it must
    // come from the string table and cannot be put together from the numeric version.
    EXPECT_EQ(info.ProductVersion, u"5.6.7+8");
    // Each 32-bit value packs two parts, the first in the high word: 0x00010002 is 1.2 and
    // 0x00030004 is 3.4, together 1.2.3.4.
    EXPECT_EQ(info.dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(info.dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(info.dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(info.dwProductVersionLS, 0x00070008u);

    // This test program has no version resource.
    std::u16string self;
    ASSERT_TRUE(api_->processes().GetModuleFileNameW(&self));
    // Cleared again so that the non-zero code checked below can only come from the failing call.
    seam::SetLastError(0);
    EXPECT_FALSE(api_->processes().GetFileVersionInfoW(self.c_str(), &info));
    EXPECT_NE(seam::GetLastError(), 0u);
}

// The order of the calls matters: the two failures leave different codes, so the second shows that
// the first was replaced, and the successful call comes last to show that this code stays.
TEST_F(Win32BackendTest, FailedForwarderLeavesTheWin32ErrorAndSuccessLeavesItAlone) {
    FileApi& files = api_->files();
    EXPECT_EQ(files.GetFileAttributesW(u"C:\\windows\\no-such-file.txt"), kInvalidFileAttributes);
    EXPECT_EQ(seam::GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(files.CreateFileW(u"C:\\no-such-folder\\x.txt", kGenericRead, kFileShareRead, kOpenExisting,
                                kFileAttributeNormal),
              kInvalidHandleValue);
    EXPECT_EQ(seam::GetLastError(), kErrorPathNotFound);
    EXPECT_NE(files.GetFileAttributesW(u"C:\\windows"), kInvalidFileAttributes);
    EXPECT_EQ(seam::GetLastError(), kErrorPathNotFound);
}

// Every field survives the trip to the SDK structure and back (Wine's
// SetDisplayConfig ignores what it is given, so only this shows a swapped or
// dropped field on the way in).
TEST(Win32Conversions, RecordsSurviveTheTripThroughTheSdkStructures) {
    using namespace qelmor::platform::windows::win32;
    DisplayConfigPathInfo path;
    // Neighbouring fields get different values so that a swap shows, and the negative high parts
    // of the adapter ids show a lost sign.
    path.sourceInfo = {{0x11, -2}, 3, 4, 5};
    path.targetInfo.adapterId = {0x21, -3};
    path.targetInfo.id = 6;
    path.targetInfo.modeInfoIdx = 7;
    path.targetInfo.outputTechnology = kOutputTechnologyHdmi;
    path.targetInfo.rotation = kDisplayConfigRotationRotate270;
    path.targetInfo.scaling = 2;
    // A true fraction, about 59.94 Hz, which would not survive being reduced to a whole number.
    path.targetInfo.refreshRate = {60000, 1001};
    path.targetInfo.scanLineOrdering = 2;
    path.targetInfo.targetAvailable = 1;
    path.targetInfo.statusFlags = 3;
    path.flags = kDisplayConfigPathActive;
    EXPECT_EQ(FromPath(ToPath(path)), path);

    // The SDK structure keeps the source, target and desktop image data in one union chosen by
    // infoType, so each kind needs a record and a round trip of its own.
    DisplayConfigModeInfo source;
    source.infoType = kDisplayConfigModeInfoTypeSource;
    source.id = 1;
    source.adapterId = {0x31, 4};
    source.sourceMode = {1280, 1024, kDisplayConfigPixelFormat32Bpp, {1920, -8}};
    EXPECT_EQ(FromModeInfo(ToModeInfo(source)), source);

    DisplayConfigModeInfo target;
    target.infoType = kDisplayConfigModeInfoTypeTarget;
    target.id = 2;
    // The timing is consistent: 148500000 / 2200 gives the 67500 Hz line rate, and 67500 / 1125
    // gives 60 Hz.
    target.targetMode.targetVideoSignalInfo = {148500000,    {67500, 1}, {60, 1}, {1920, 1080},
                                               {2200, 1125}, 255,        1};
    EXPECT_EQ(FromModeInfo(ToModeInfo(target)), target);

    DisplayConfigModeInfo image;
    image.infoType = kDisplayConfigModeInfoTypeDesktopImage;
    image.desktopImageInfo = {{1920, 1080}, {0, 0, 3840, 2160}, {1, 2, 3, 4}};
    EXPECT_EQ(FromModeInfo(ToModeInfo(image)), image);

    DevMode mode;
    mode.dmDeviceName = u"\\\\.\\DISPLAY2";
    // Fixed output, colour depth and display flags are left out of dmFields although they are set
    // below; they must come back all the same, so the conversion may not copy only the flagged
    // members.
    mode.dmFields = kDmPosition | kDmPelsWidth | kDmPelsHeight | kDmDisplayOrientation | kDmDisplayFrequency;
    mode.dmPosition = {-1080, 200};
    mode.dmDisplayOrientation = kDmdo90;
    mode.dmDisplayFixedOutput = 2;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = 1080;
    mode.dmPelsHeight = 1920;
    mode.dmDisplayFlags = 4;
    mode.dmDisplayFrequency = 75;
    const DevMode back = FromDevMode(ToDevMode(mode));
    EXPECT_EQ(back.dmDeviceName, mode.dmDeviceName);
    // Compared with the constant because the test never sets dmSize itself.
    EXPECT_EQ(back.dmSize, kDevModeSize);
    EXPECT_EQ(back.dmFields, mode.dmFields);
    EXPECT_EQ(back.dmPosition, mode.dmPosition);
    EXPECT_EQ(back.dmDisplayOrientation, mode.dmDisplayOrientation);
    EXPECT_EQ(back.dmDisplayFixedOutput, mode.dmDisplayFixedOutput);
    EXPECT_EQ(back.dmBitsPerPel, mode.dmBitsPerPel);
    EXPECT_EQ(back.dmPelsWidth, mode.dmPelsWidth);
    EXPECT_EQ(back.dmPelsHeight, mode.dmPelsHeight);
    EXPECT_EQ(back.dmDisplayFlags, mode.dmDisplayFlags);
    EXPECT_EQ(back.dmDisplayFrequency, mode.dmDisplayFrequency);
}

} // namespace
