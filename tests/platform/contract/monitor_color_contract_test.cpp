// What Windows guarantees about monitor configuration (dxva2), display
// colour profiles and reading files.

#include "tests/platform/contract/contract_fixture.h"

#include <cstdlib>
#include <string>

namespace qelmor::platform::windows::contract {
namespace {

using MonitorConfigContract = ContractTest;

// Exercises monitor configuration, device contexts with their colour profiles, and plain file
// calls through the fixture's api object. The monitor tests take an HMONITOR from the display
// enumeration, ask how many physical monitors it has, open that many handles and give them back.
// The colour tests go from the primary output's name to a device context, then to the profile
// path, and one of them opens and reads the file at that path. Where Wine behaves differently from
// Windows, the tests branch on RunningUnderWine and Dxva2StandInLoaded, so a changed expectation
// may be needed in both branches.
MonitorHandle FirstMonitor(DisplayConfigApi& display) {
    MonitorHandle first{};
    display.EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
        first = handle;
        // Returning false ends the enumeration, so the first handle reported is kept; going on
        // would leave the last one. If the callback is not called at all, a null handle comes
        // back.
        return false;
    });
    return first;
}

TEST_F(MonitorConfigContract, VcpCallsOnAnInvalidHandleFailAndSetTheLastError) {
    // Zeroing the last error before a call that should fail shows that the non-zero value read
    // afterwards was set by that call and is not left over from an earlier one.
    SetLastError(0);
    uint32_t current = 0, maximum = 0;
    McVcpCodeType type{};
    EXPECT_FALSE(api->monitorConfig().GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle{0xDEAD}, 0x10,
                                                                      &type, &current, &maximum));
    // Kept in a variable because the next SetLastError(0) wipes it, and the Wine branch below
    // still has to compare it.
    const uint32_t readError = GetLastError();
    EXPECT_NE(readError, 0u);
    SetLastError(0);
    EXPECT_FALSE(api->monitorConfig().SetVCPFeature(PhysicalMonitorHandle{0xDEAD}, 0x10, 50));
    EXPECT_NE(GetLastError(), 0u);
    if (RunningUnderWine() && !Dxva2StandInLoaded()) {
        EXPECT_EQ(readError, kErrorCallNotImplemented);
    }
    SetLastError(0);
    uint32_t length = 0;
    EXPECT_FALSE(api->monitorConfig().GetCapabilitiesStringLength(PhysicalMonitorHandle{0xDEAD}, &length));
    EXPECT_NE(GetLastError(), 0u);
    char text[8] = {};
    SetLastError(0);
    EXPECT_FALSE(api->monitorConfig().CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle{0xDEAD},
                                                                              text, sizeof text));
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(MonitorConfigContract, PhysicalMonitorsOfAnHmonitorOpenAndRelease) {
    const MonitorHandle monitor = FirstMonitor(display());
    SetLastError(0);
    uint32_t count = 0;
    const bool counted = api->monitorConfig().GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count);
    if (RunningUnderWine() && !Dxva2StandInLoaded()) {
        // Wine has no monitor-configuration driver.
        EXPECT_FALSE(counted);
        EXPECT_EQ(GetLastError(), kErrorCallNotImplemented);
        return;
    }
    ASSERT_TRUE(counted) << GetLastError();
    ASSERT_GT(count, 0u);
    // The count sizes the array and is passed again to the open and release calls, so all three
    // must agree on it.
    std::vector<PhysicalMonitor> physical(count);
    ASSERT_TRUE(api->monitorConfig().GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()));
    for (const auto& entry : physical)
        EXPECT_NE(entry.hPhysicalMonitor, PhysicalMonitorHandle{});
    EXPECT_TRUE(api->monitorConfig().DestroyPhysicalMonitors(count, physical.data()));
}

TEST_F(MonitorConfigContract, TheWineLanesStandInIsLoadedWhereTheLaneSaysSo) {
    // The lane's other DDC/CI tests rely on this variable.
    const char* standIn = std::getenv("QELMOR_DXVA2_STAND_IN");
    EXPECT_EQ(Dxva2StandInLoaded(), standIn != nullptr && std::string(standIn) == "1");
}

// Tries the physical monitors of all displays, since a single one may not speak DDC/CI. Those that
// give no length are passed over; one that does must return its string complete, repeatably, and
// refuse a buffer one byte too short.
TEST_F(MonitorConfigContract, CapabilitiesStringComesWhole) {
    if (RunningUnderWine() && !Dxva2StandInLoaded()) GTEST_SKIP() << "Wine serves no physical monitor";
    std::vector<MonitorHandle> monitors;
    display().EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
        monitors.push_back(handle);
        return true;
    });
    MonitorConfigApi& dxva2 = api->monitorConfig();
    bool answered = false;
    for (MonitorHandle monitor : monitors) {
        uint32_t count = 0;
        if (!dxva2.GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count) || count == 0) continue;
        std::vector<PhysicalMonitor> physical(count);
        ASSERT_TRUE(dxva2.GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()));
        for (const auto& entry : physical) {
            uint32_t length = 0;
            // A monitor without DDC/CI (a laptop's panel) fails here.
            if (!dxva2.GetCapabilitiesStringLength(entry.hPhysicalMonitor, &length)) continue;
            answered = true;
            // The length counts the terminating NUL.
            ASSERT_GT(length, 1u);
            // Filled with a byte other than NUL, so that a NUL found afterwards must have been
            // written by the call.
            std::string text(length, '\x7F');
            ASSERT_TRUE(
                dxva2.CapabilitiesRequestAndCapabilitiesReply(entry.hPhysicalMonitor, text.data(), length))
                << GetLastError();
            // The first NUL has to be the last byte: for a length of 20 it sits at index 19. An
            // earlier one would mean a string shorter than announced.
            EXPECT_EQ(text.find('\0'), length - 1u);
            EXPECT_EQ(text.front(), '(');
            // Filled differently from the first buffer, so equal contents cannot come from bytes
            // that the call left untouched.
            std::string again(length, '\0');
            ASSERT_TRUE(
                dxva2.CapabilitiesRequestAndCapabilitiesReply(entry.hPhysicalMonitor, again.data(), length));
            EXPECT_EQ(again, text);
            SetLastError(0);
            // One byte short has to be a failure, not a string silently cut off.
            std::string shorter(length - 1, '\0');
            EXPECT_FALSE(dxva2.CapabilitiesRequestAndCapabilitiesReply(entry.hPhysicalMonitor, shorter.data(),
                                                                       length - 1));
            EXPECT_NE(GetLastError(), 0u);
        }
        EXPECT_TRUE(dxva2.DestroyPhysicalMonitors(count, physical.data()));
    }
    // Without this check the test would pass having verified nothing when no monitor gave a
    // length.
    EXPECT_TRUE(answered) << "no physical monitor answered the capabilities request";
}

class ColorProfileContract : public ContractTest {
protected:
    // Gives the device name of the first attached output marked primary, or an empty string if
    // there is none.
    std::u16string primaryName() {
        for (const auto& output : attachedOutputs())
            if (output.primary()) return output.device.DeviceName;
        return {};
    }
};

TEST_F(ColorProfileContract, ProfilePathFollowsTheBufferSizeProtocol) {
    const auto name = primaryName();
    ASSERT_FALSE(name.empty());
    const DeviceContextHandle dc = api->colorProfile().CreateDCW(u"DISPLAY", name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, DeviceContextHandle{}) << GetLastError();

    char16_t tiny[2] = {};
    // Says one unit, which cannot hold even a one-character path and its NUL. The failing call
    // must replace this value with the size needed.
    uint32_t size = 1;
    SetLastError(0);
    EXPECT_FALSE(api->colorProfile().GetICMProfileW(dc, &size, tiny));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    ASSERT_GT(size, 1u) << "the size needed, NUL included";

    std::u16string path(size, u'\0');
    // The call takes its size by pointer and may change it, so it gets a copy; `size` keeps the
    // first answer for the comparison below.
    uint32_t room = size;
    ASSERT_TRUE(api->colorProfile().GetICMProfileW(dc, &room, path.data())) << GetLastError();
    // The string's own size() would count its padding, so it is rebuilt up to the first NUL. A
    // path of 10 characters must have been announced as 11.
    EXPECT_EQ(std::u16string(path.c_str()).size() + 1, size);
    EXPECT_TRUE(api->colorProfile().DeleteDC(dc));
}

TEST_F(ColorProfileContract, TheProfileFileReadsWholeAndEndsWithAnEmptyRead) {
    const auto name = primaryName();
    const DeviceContextHandle dc = api->colorProfile().CreateDCW(u"DISPLAY", name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, DeviceContextHandle{});
    // One unit longer than the size passed to the call, and filled with NULs, so the text is
    // terminated even if the call uses all the room it was told of.
    std::u16string path(kMaxPath + 1, u'\0');
    uint32_t size = kMaxPath;
    ASSERT_TRUE(api->colorProfile().GetICMProfileW(dc, &size, path.data()));
    path.resize(std::u16string(path.c_str()).size());
    api->colorProfile().DeleteDC(dc);

    auto& files = api->files();
    const FileHandle file =
        files.CreateFileW(path.c_str(), kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal);
    ASSERT_NE(file, kInvalidHandleValue) << Text(path) << " error " << GetLastError();
    int64_t fileSize = 0;
    ASSERT_TRUE(files.GetFileSizeEx(file, &fileSize));
    // Has to stop the test here, because the signature check further down reads bytes 36 to 39.
    ASSERT_GE(fileSize, 128) << "an ICC profile has a 128-byte header";
    // The 16 spare bytes make the request larger than the file: for 1000 bytes, 1016 are asked for
    // and 1000 must be reported.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(fileSize) + 16);
    uint32_t read = 0;
    ASSERT_TRUE(files.ReadFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &read));
    EXPECT_EQ(read, static_cast<uint32_t>(fileSize));
    // The ICC header carries the signature "acsp" at offset 36, which shows that the path led to a
    // real profile and that the bytes landed in order.
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "acsp");
    // At the end of the file ReadFile succeeds with a count of zero, so a read loop has to stop on
    // the count and not wait for a failure.
    ASSERT_TRUE(files.ReadFile(file, bytes.data(), 16, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(files.CloseHandle(file));
    // A handle is good for one close; the second must fail with the invalid-handle error.
    EXPECT_FALSE(files.CloseHandle(file));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(ColorProfileContract, DeviceContextOfAnUnknownDeviceFails) {
    const DeviceContextHandle dc =
        api->colorProfile().CreateDCW(u"DISPLAY", u"\\\\.\\DISPLAY99", nullptr, nullptr);
    if (RunningUnderWine()) {
        // Wine 8 hands out a screen DC for any device name.
        EXPECT_NE(dc, DeviceContextHandle{});
        EXPECT_TRUE(api->colorProfile().DeleteDC(dc));
        return;
    }
    EXPECT_EQ(dc, DeviceContextHandle{});
}

using FileContract = ContractTest;

TEST_F(FileContract, OpeningAMissingFileFailsWithFileNotFound) {
    SetLastError(0);
    // CreateFileW reports failure with kInvalidHandleValue and not with a null handle, so callers
    // must compare against that value.
    EXPECT_EQ(api->files().CreateFileW(u"C:\\Windows\\qelmor-contract-missing.icm", kGenericRead,
                                       kFileShareRead, kOpenExisting, kFileAttributeNormal),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // Asked after the last error has been checked, since this call fails as well and could
    // overwrite it.
    EXPECT_EQ(api->files().GetFileAttributesW(u"C:\\Windows\\qelmor-contract-missing.icm"),
              kInvalidFileAttributes);
}

} // namespace
} // namespace qelmor::platform::windows::contract
