// Forwarders of MonitorConfigApi to dxva2.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

#include <vector>

namespace qelmor::platform::windows::win32 {
namespace {

HANDLE ToHandle(PhysicalMonitorHandle handle) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
}
HMONITOR ToHmonitor(MonitorHandle handle) {
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(handle));
}

class Win32MonitorConfigApi final : public MonitorConfigApi {
public:
    bool GetNumberOfPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor,
                                                 uint32_t* pdwNumberOfPhysicalMonitors) override {
        DWORD count = 0;
        if (!::GetNumberOfPhysicalMonitorsFromHMONITOR(ToHmonitor(hMonitor), &count)) {
            KeepLastError();
            return false;
        }
        if (pdwNumberOfPhysicalMonitors) *pdwNumberOfPhysicalMonitors = count;
        return true;
    }

    bool GetPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor, uint32_t dwPhysicalMonitorArraySize,
                                         PhysicalMonitor* pPhysicalMonitorArray) override {
        std::vector<PHYSICAL_MONITOR> monitors(pPhysicalMonitorArray ? dwPhysicalMonitorArraySize : 0);
        if (!::GetPhysicalMonitorsFromHMONITOR(ToHmonitor(hMonitor), dwPhysicalMonitorArraySize,
                                               pPhysicalMonitorArray ? monitors.data() : nullptr)) {
            KeepLastError();
            return false;
        }
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            pPhysicalMonitorArray[i].hPhysicalMonitor = static_cast<PhysicalMonitorHandle>(
                reinterpret_cast<std::uintptr_t>(monitors[i].hPhysicalMonitor));
            pPhysicalMonitorArray[i].szPhysicalMonitorDescription =
                FromField(monitors[i].szPhysicalMonitorDescription);
        }
        return true;
    }

    bool GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode,
                                         McVcpCodeType* pvct, uint32_t* pdwCurrentValue,
                                         uint32_t* pdwMaximumValue) override {
        MC_VCP_CODE_TYPE type = MC_MOMENTARY;
        DWORD current = 0;
        DWORD maximum = 0;
        if (!::GetVCPFeatureAndVCPFeatureReply(ToHandle(hMonitor), bVCPCode, pvct ? &type : nullptr,
                                               pdwCurrentValue ? &current : nullptr,
                                               pdwMaximumValue ? &maximum : nullptr)) {
            KeepLastError();
            return false;
        }
        if (pvct) *pvct = static_cast<McVcpCodeType>(type);
        if (pdwCurrentValue) *pdwCurrentValue = current;
        if (pdwMaximumValue) *pdwMaximumValue = maximum;
        return true;
    }

    bool SetVCPFeature(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode, uint32_t dwNewValue) override {
        if (!::SetVCPFeature(ToHandle(hMonitor), bVCPCode, dwNewValue)) {
            KeepLastError();
            return false;
        }
        return true;
    }

    bool DestroyPhysicalMonitors(uint32_t dwPhysicalMonitorArraySize,
                                 const PhysicalMonitor* pPhysicalMonitorArray) override {
        std::vector<PHYSICAL_MONITOR> monitors(pPhysicalMonitorArray ? dwPhysicalMonitorArraySize : 0);
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            monitors[i].hPhysicalMonitor = ToHandle(pPhysicalMonitorArray[i].hPhysicalMonitor);
            ToField(monitors[i].szPhysicalMonitorDescription,
                    pPhysicalMonitorArray[i].szPhysicalMonitorDescription);
        }
        if (!::DestroyPhysicalMonitors(dwPhysicalMonitorArraySize,
                                       pPhysicalMonitorArray ? monitors.data() : nullptr)) {
            KeepLastError();
            return false;
        }
        return true;
    }

    bool GetCapabilitiesStringLength(PhysicalMonitorHandle hMonitor,
                                     uint32_t* pdwCapabilitiesStringLengthInCharacters) override {
        DWORD length = 0;
        if (!::GetCapabilitiesStringLength(ToHandle(hMonitor),
                                           pdwCapabilitiesStringLengthInCharacters ? &length : nullptr)) {
            KeepLastError();
            return false;
        }
        if (pdwCapabilitiesStringLengthInCharacters) *pdwCapabilitiesStringLengthInCharacters = length;
        return true;
    }

    bool CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle hMonitor,
                                                 char* pszASCIICapabilitiesString,
                                                 uint32_t dwCapabilitiesStringLengthInCharacters) override {
        if (!::CapabilitiesRequestAndCapabilitiesReply(ToHandle(hMonitor), pszASCIICapabilitiesString,
                                                       dwCapabilitiesStringLengthInCharacters)) {
            KeepLastError();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<MonitorConfigApi> CreateWin32MonitorConfigApi() {
    return std::make_unique<Win32MonitorConfigApi>();
}

} // namespace qelmor::platform::windows::win32
