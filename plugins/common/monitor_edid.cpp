#include "plugins/common/monitor_edid.h"

#include "platform/windows/text.h"

#include <algorithm>

namespace qelmor::plugins {

namespace win = platform::windows;

namespace {

// Reads the EDID value of an open hardware key; empty when there is none
// or it is larger than any EDID.
std::vector<uint8_t> ReadEdidValue(win::RegistryApi& registry, win::RegistryKey key) {
    uint32_t type = 0;
    uint32_t size = 0;
    if (registry.RegQueryValueExW(key, win::kEdidValueName, &type, nullptr, &size) != 0) return {};
    if (type != win::kRegBinary || size == 0 || size > kMaxEdidBytes) return {};
    std::vector<uint8_t> edid(size);
    if (registry.RegQueryValueExW(key, win::kEdidValueName, &type, edid.data(), &size) != 0) return {};
    edid.resize(std::min<std::size_t>(size, edid.size()));
    return edid;
}

} // namespace

MonitorEdids ReadMonitorEdids(win::WindowsApi& windows) {
    MonitorEdids edids;
    win::DeviceSetupApi& setup = windows.deviceSetup();
    const win::DeviceInfoSet devices = setup.SetupDiGetClassDevsW(
        &win::kGuidDevinterfaceMonitor, nullptr, win::kDigcfPresent | win::kDigcfDeviceInterface);
    if (devices == win::kInvalidDeviceInfoSet) return edids;
    struct Release {
        win::DeviceSetupApi& setup;
        win::DeviceInfoSet devices;
        ~Release() { setup.SetupDiDestroyDeviceInfoList(devices); }
    } release{setup, devices};

    for (uint32_t index = 0;; ++index) {
        win::DeviceInterfaceData interfaceData;
        if (!setup.SetupDiEnumDeviceInterfaces(devices, nullptr, win::kGuidDevinterfaceMonitor, index,
                                               &interfaceData))
            break;
        std::u16string devicePath;
        win::DeviceInfoData deviceData;
        if (!setup.SetupDiGetDeviceInterfaceDetailW(devices, interfaceData, &devicePath, &deviceData))
            continue;
        const win::RegistryKey key = setup.SetupDiOpenDevRegKey(devices, deviceData, win::kDicsFlagGlobal, 0,
                                                                win::kDiregDev, win::kKeyRead);
        if (key == win::kInvalidRegistryKey) continue;
        auto edid = ReadEdidValue(windows.registry(), key);
        windows.registry().RegCloseKey(key);
        if (!edid.empty()) edids.emplace(win::AsciiLower(devicePath), std::move(edid));
    }
    return edids;
}

} // namespace qelmor::plugins
