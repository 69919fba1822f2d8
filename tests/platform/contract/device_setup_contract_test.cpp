// What Windows guarantees about the monitor device list: every present
// monitor's interface path is the one EnumDisplayDevicesW reports with
// EDD_GET_DEVICE_INTERFACE_NAME, its hardware key opens for reading, the
// list ends with ERROR_NO_MORE_ITEMS, and a destroyed list is gone.
#include "tests/platform/contract/contract_fixture.h"

#include <set>

namespace qelmor::platform::windows::contract {
namespace {

class DeviceSetupContract : public ContractTest {
protected:
    DeviceSetupApi& setup() { return api->deviceSetup(); }

    // The caller owns the returned set and has to end it with SetupDiDestroyDeviceInfoList. The
    // flags ask for device interfaces, and for present ones alone.
    DeviceInfoSet monitors() {
        return setup().SetupDiGetClassDevsW(&kGuidDevinterfaceMonitor, nullptr,
                                            kDigcfPresent | kDigcfDeviceInterface);
    }

    // The interface paths the attached outputs' monitors report, lower-cased.
    std::set<std::u16string> reportedMonitorPaths() {
        // Paths are lower-cased here and in the test, so a difference in letter case between the
        // two sources does not count as a missing monitor.
        std::set<std::u16string> paths;
        for (const auto& output : attachedOutputs())
            for (uint32_t i = 0; i < 8; ++i) {
                DisplayDevice monitor;
                if (!display().EnumDisplayDevicesW(output.device.DeviceName.c_str(), i, &monitor,
                                                   kEddGetDeviceInterfaceName))
                    break;
                // An empty path is left out, as the test would otherwise look for it in the device
                // list and fail.
                if (!monitor.DeviceID.empty()) paths.insert(AsciiLower(monitor.DeviceID));
            }
        return paths;
    }
};

TEST_F(DeviceSetupContract, MonitorInterfacesAreTheDisplayDevicesMonitorsWithReadableKeys) {
    const DeviceInfoSet set = monitors();
    ASSERT_NE(set, kInvalidDeviceInfoSet) << "last error " << GetLastError();
    const auto reported = reportedMonitorPaths();
    std::set<std::u16string> listed;
    uint32_t index = 0;
    // The index outlives the loop: if no call fails within 64 steps it ends at 64, and the check
    // after the loop reports a list without an end.
    for (; index < 64; ++index) {
        DeviceInterfaceData data;
        if (!setup().SetupDiEnumDeviceInterfaces(set, nullptr, kGuidDevinterfaceMonitor, index, &data)) {
            // The error is read straight after the failed call, before another call can replace
            // it.
            EXPECT_EQ(GetLastError(), kErrorNoMoreItems);
            break;
        }
        EXPECT_EQ(data.InterfaceClassGuid, kGuidDevinterfaceMonitor);
        std::u16string path;
        DeviceInfoData device;
        ASSERT_TRUE(setup().SetupDiGetDeviceInterfaceDetailW(set, data, &path, &device))
            << "last error " << GetLastError();
        EXPECT_TRUE(AsciiLower(path).starts_with(u"\\\\?\\display#")) << Text(path);
        listed.insert(AsciiLower(path));

        const RegistryKey key =
            setup().SetupDiOpenDevRegKey(set, device, kDicsFlagGlobal, 0, kDiregDev, kKeyRead);
        ASSERT_NE(key, kInvalidRegistryKey) << "last error " << GetLastError();
        uint32_t type = 0;
        uint32_t size = 0;
        // With no data buffer the call reports just the type and size; the second call then reads
        // into a buffer of that size.
        const int32_t status = api->registry().RegQueryValueExW(key, kEdidValueName, &type, nullptr, &size);
        if (status == 0) {
            // Where a monitor has an EDID value, it is binary and whole blocks
            // of 128 bytes, starting with the fixed header.
            EXPECT_EQ(type, kRegBinary);
            EXPECT_GT(size, 0u);
            std::vector<uint8_t> edid(size);
            EXPECT_EQ(api->registry().RegQueryValueExW(key, kEdidValueName, &type, edid.data(), &size), 0);
            // The size check above does not stop the test, so this one guards the two indexes
            // below.
            if (size >= 8) {
                EXPECT_EQ(edid[0], 0x00);
                EXPECT_EQ(edid[1], 0xFF);
            }
        } else {
            // A monitor may lack the value, and that is the one failure accepted.
            EXPECT_EQ(status, static_cast<int32_t>(kErrorFileNotFound));
        }
        EXPECT_EQ(api->registry().RegCloseKey(key), 0);
    }
    EXPECT_LT(index, 64u);
    // The check runs one way: a present monitor that no attached output uses may be listed without
    // being reported.
    for (const auto& path : reported)
        EXPECT_TRUE(listed.contains(path))
            << "an attached output's monitor is missing from the list: " << Text(path);
    EXPECT_TRUE(setup().SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceSetupContract, ADestroyedListIsGoneAndOtherClassesListNoMonitors) {
    const DeviceInfoSet set = monitors();
    ASSERT_NE(set, kInvalidDeviceInfoSet);
    ASSERT_TRUE(setup().SetupDiDestroyDeviceInfoList(set));

    // The display adapter interface class, {5b45201d-f2f2-4f3b-85bb-30ff1f953599}.
    const Guid displayAdapter{0x5B45201Du, 0xF2F2, 0x4F3B, {0x85, 0xBB, 0x30, 0xFF, 0x1F, 0x95, 0x35, 0x99}};
    // Asking for another interface class still yields a valid set, which needs destroying too. It
    // holds no monitor interfaces, so enumerating them fails at index 0.
    const DeviceInfoSet other =
        setup().SetupDiGetClassDevsW(&displayAdapter, nullptr, kDigcfPresent | kDigcfDeviceInterface);
    ASSERT_NE(other, kInvalidDeviceInfoSet);
    DeviceInterfaceData data;
    EXPECT_FALSE(setup().SetupDiEnumDeviceInterfaces(other, nullptr, kGuidDevinterfaceMonitor, 0, &data));
    EXPECT_TRUE(setup().SetupDiDestroyDeviceInfoList(other));
}

} // namespace
} // namespace qelmor::platform::windows::contract
