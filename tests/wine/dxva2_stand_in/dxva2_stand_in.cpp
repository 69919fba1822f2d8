// The Wine lane's stand-in of the monitor configuration API (dxva2): one
// physical monitor behind every HMONITOR, a VESA DDC/CI monitor as the host
// sees it. Its timings are the DDC/CI ones a host must keep: 40 ms between a
// Get VCP Feature request and reading the reply, 50 ms after a Set VCP
// Feature, and the capabilities reply read in 32-byte fragments with 50 ms
// before each (VESA DDC/CI 1.1, 4.3 and 4.6).
//
// Environment (the failures at every call, the rest once, at the first):
//   QELMOR_DXVA2_STAND_IN_CAPABILITIES  the capabilities string it reports
//   QELMOR_DXVA2_STAND_IN_FAIL          calls that fail: Function[:code][=error], comma separated,
//                                       e.g. "SetVCPFeature:0x12,GetCapabilitiesStringLength=1460"
//   QELMOR_DXVA2_STAND_IN_TIMING        "fast": no DDC/CI delays
#include <windows.h>

#include <physicalmonitorenumerationapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// winerror.h's monitor-configuration errors, which MinGW-w64 10 lacks.
constexpr DWORD kI2cErrorTransmittingData = 0xC0262582u;     // ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA
constexpr DWORD kDdcciVcpNotSupported = 0xC0262584u;         // ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED
constexpr DWORD kInvalidPhysicalMonitorHandle = 0xC026258Cu; // ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE

constexpr DWORD kGetReplyDelayMs = 40;
constexpr DWORD kSetDelayMs = 50;
constexpr DWORD kCapabilitiesFragmentDelayMs = 50;
constexpr std::size_t kCapabilitiesFragment = 32;

// MCCS 0x04 (restore factory defaults): write-only.
constexpr BYTE kRestoreFactoryDefaults = 0x04;

struct Feature {
    DWORD current;
    DWORD maximum;
    DWORD factory;
};

struct Failure {
    std::string function;
    int code = -1; // -1: every code
    DWORD error = kI2cErrorTransmittingData;
};

// A Windows lock, so the DLL needs no thread library of the toolchain.
class Lock {
public:
    explicit Lock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Lock() { ReleaseSRWLockExclusive(&lock_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SRWLOCK& lock_;
};

struct Monitor {
    SRWLOCK mutex = SRWLOCK_INIT;
    bool configured = false;
    bool fast = false;
    std::string capabilities;
    std::map<BYTE, Feature> vcp;
    std::map<uintptr_t, HMONITOR> handles;
    uintptr_t nextHandle = 0x5100;

    void configure() {
        if (configured) return;
        configured = true;
        // A portable monitor's OSD settings, at their factory values.
        vcp = {{kRestoreFactoryDefaults, {0, 1, 0}},
               {0x10, {80, 100, 80}},
               {0x12, {50, 100, 50}},
               {0x14, {5, 11, 5}},
               {0x16, {50, 100, 50}},
               {0x18, {50, 100, 50}},
               {0x1A, {50, 100, 50}},
               {0x62, {30, 100, 30}},
               {0x87, {5, 10, 5}},
               {0x8D, {0, 1, 0}},
               {0xAA, {1, 8, 1}},
               {0xAB, {1, 3, 1}}};
        const char* text = std::getenv("QELMOR_DXVA2_STAND_IN_CAPABILITIES");
        capabilities = text ? text
                            : "(prot(monitor)type(lcd)model(Stand-in)cmds(01 02 03 07 0C E3 F3)vcp(04 10 12 "
                              "14(01 05 08 0B) 16 18 1A 62 87 8D(00 01) AA(01 02 04 08) AB(01 02 03))"
                              "mccs_ver(2.2))";
        const char* timing = std::getenv("QELMOR_DXVA2_STAND_IN_TIMING");
        fast = timing && std::strcmp(timing, "fast") == 0;
    }

    // The failures QELMOR_DXVA2_STAND_IN_FAIL names now, so a test can
    // change them between calls.
    static std::vector<Failure> Failures() {
        std::vector<Failure> failures;
        const char* fail = std::getenv("QELMOR_DXVA2_STAND_IN_FAIL");
        const std::string list = fail ? fail : "";
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::string entry = list.substr(start, end - start);
            Failure failure;
            if (const auto equals = entry.find('='); equals != std::string::npos) {
                failure.error = static_cast<DWORD>(std::strtoul(entry.c_str() + equals + 1, nullptr, 0));
                entry.resize(equals);
            }
            if (const auto colon = entry.find(':'); colon != std::string::npos) {
                failure.code = static_cast<int>(std::strtol(entry.c_str() + colon + 1, nullptr, 0));
                entry.resize(colon);
            }
            failure.function = entry;
            if (!failure.function.empty()) failures.push_back(failure);
            start = end + 1;
        }
        return failures;
    }

    // Whether the call fails by the environment's rules; sets the error then.
    bool injected(const char* function, int code = -1) {
        for (const Failure& failure : Failures())
            if (failure.function == function && (failure.code < 0 || failure.code == code)) {
                SetLastError(failure.error);
                return true;
            }
        return false;
    }

    bool known(HANDLE handle) {
        if (handles.count(reinterpret_cast<uintptr_t>(handle))) return true;
        SetLastError(kInvalidPhysicalMonitorHandle);
        return false;
    }

    void wait(DWORD milliseconds) const {
        if (!fast) Sleep(milliseconds);
    }

    // The capabilities request of either call: the reply read fragment by
    // fragment, as dxva2 does for both; false with the error set when it fails.
    bool capabilitiesReply(HANDLE handle, const char* function) {
        configure();
        if (!known(handle)) return false;
        for (std::size_t read = 0; read <= capabilities.size(); read += kCapabilitiesFragment)
            wait(kCapabilitiesFragmentDelayMs);
        return !injected(function);
    }
};

Monitor& TheMonitor() {
    static Monitor monitor;
    return monitor;
}

bool IsMonitor(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    return monitor && GetMonitorInfoW(monitor, &info);
}

} // namespace

extern "C" {

// Tells a test that this, not Wine's, is the dxva2 it runs on.
__declspec(dllexport) DWORD WINAPI QelmorDxva2StandIn() {
    return 1;
}

BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, LPDWORD pdwNumberOfPhysicalMonitors) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    m.configure();
    if (m.injected("GetNumberOfPhysicalMonitorsFromHMONITOR")) return FALSE;
    if (!IsMonitor(hMonitor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!pdwNumberOfPhysicalMonitors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pdwNumberOfPhysicalMonitors = 1;
    return TRUE;
}

BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, DWORD dwPhysicalMonitorArraySize,
                                            LPPHYSICAL_MONITOR pPhysicalMonitorArray) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    m.configure();
    if (m.injected("GetPhysicalMonitorsFromHMONITOR")) return FALSE;
    if (!IsMonitor(hMonitor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!pPhysicalMonitorArray || dwPhysicalMonitorArraySize < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uintptr_t handle = m.nextHandle++;
    m.handles[handle] = hMonitor;
    pPhysicalMonitorArray[0].hPhysicalMonitor = reinterpret_cast<HANDLE>(handle);
    const wchar_t description[] = L"Stand-in DDC/CI Monitor";
    std::memset(pPhysicalMonitorArray[0].szPhysicalMonitorDescription, 0,
                sizeof pPhysicalMonitorArray[0].szPhysicalMonitorDescription);
    std::memcpy(pPhysicalMonitorArray[0].szPhysicalMonitorDescription, description, sizeof description);
    return TRUE;
}

BOOL WINAPI DestroyPhysicalMonitor(HANDLE hMonitor) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    if (!m.known(hMonitor)) return FALSE;
    m.handles.erase(reinterpret_cast<uintptr_t>(hMonitor));
    return TRUE;
}

BOOL WINAPI DestroyPhysicalMonitors(DWORD dwPhysicalMonitorArraySize,
                                    LPPHYSICAL_MONITOR pPhysicalMonitorArray) {
    if (dwPhysicalMonitorArraySize > 0 && !pPhysicalMonitorArray) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL all = TRUE;
    for (DWORD i = 0; i < dwPhysicalMonitorArraySize; ++i)
        all &= DestroyPhysicalMonitor(pPhysicalMonitorArray[i].hPhysicalMonitor);
    return all;
}

BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE hMonitor, BYTE bVCPCode, LPDWORD pvct,
                                            LPDWORD pdwCurrentValue, LPDWORD pdwMaximumValue) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    m.configure();
    if (!m.known(hMonitor)) return FALSE;
    m.wait(kGetReplyDelayMs);
    if (m.injected("GetVCPFeatureAndVCPFeatureReply", bVCPCode)) return FALSE;
    if (!pdwCurrentValue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto feature = m.vcp.find(bVCPCode);
    if (feature == m.vcp.end() || bVCPCode == kRestoreFactoryDefaults) {
        SetLastError(kDdcciVcpNotSupported);
        return FALSE;
    }
    *pdwCurrentValue = feature->second.current;
    if (pdwMaximumValue) *pdwMaximumValue = feature->second.maximum;
    if (pvct) *pvct = 1; // MC_SET_PARAMETER
    return TRUE;
}

BOOL WINAPI SetVCPFeature(HANDLE hMonitor, BYTE bVCPCode, DWORD dwNewValue) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    m.configure();
    if (!m.known(hMonitor)) return FALSE;
    m.wait(kSetDelayMs);
    if (m.injected("SetVCPFeature", bVCPCode)) return FALSE;
    const auto feature = m.vcp.find(bVCPCode);
    if (feature == m.vcp.end()) {
        SetLastError(kDdcciVcpNotSupported);
        return FALSE;
    }
    if (bVCPCode == kRestoreFactoryDefaults) {
        if (dwNewValue != 0)
            for (auto& [code, value] : m.vcp)
                value.current = value.factory;
        return TRUE;
    }
    feature->second.current = dwNewValue;
    return TRUE;
}

BOOL WINAPI GetCapabilitiesStringLength(HANDLE hMonitor, LPDWORD pdwCapabilitiesStringLengthInCharacters) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    if (!m.capabilitiesReply(hMonitor, "GetCapabilitiesStringLength")) return FALSE;
    if (!pdwCapabilitiesStringLengthInCharacters) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pdwCapabilitiesStringLengthInCharacters = static_cast<DWORD>(m.capabilities.size() + 1);
    return TRUE;
}

BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE hMonitor, LPSTR pszASCIICapabilitiesString,
                                                    DWORD dwCapabilitiesStringLengthInCharacters) {
    Monitor& m = TheMonitor();
    Lock lock(m.mutex);
    if (!m.capabilitiesReply(hMonitor, "CapabilitiesRequestAndCapabilitiesReply")) return FALSE;
    if (!pszASCIICapabilitiesString || dwCapabilitiesStringLengthInCharacters < m.capabilities.size() + 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(pszASCIICapabilitiesString, m.capabilities.c_str(), m.capabilities.size() + 1);
    return TRUE;
}

} // extern "C"
