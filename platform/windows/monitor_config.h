#pragma once

// Windows monitor configuration (dxva2): the physical monitors behind an
// HMONITOR and their DDC/CI Virtual Control Panel (VESA MCCS VCP codes).
// Every failing call returns false and sets the last error.

#include "platform/windows/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelmor::platform::windows {

// PHYSICAL_MONITOR: the handle and its description (128 WCHAR in Windows).
struct PhysicalMonitor {
    PhysicalMonitorHandle hPhysicalMonitor{};
    std::u16string szPhysicalMonitorDescription;
};
inline constexpr std::size_t kPhysicalMonitorDescriptionSize = 128; // PHYSICAL_MONITOR_DESCRIPTION_SIZE

// MC_VCP_CODE_TYPE.
enum class McVcpCodeType : uint32_t {
    momentary = 0,    // MC_MOMENTARY
    setParameter = 1, // MC_SET_PARAMETER
};

class MonitorConfigApi {
public:
    virtual ~MonitorConfigApi() = default;

    virtual bool GetNumberOfPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor,
                                                         uint32_t* pdwNumberOfPhysicalMonitors) = 0;
    // Fills dwPhysicalMonitorArraySize entries; the caller owns the handles
    // until DestroyPhysicalMonitors.
    virtual bool GetPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor, uint32_t dwPhysicalMonitorArraySize,
                                                 PhysicalMonitor* pPhysicalMonitorArray) = 0;
    // pvct may be nullptr. bVCPCode is the VCP code's low byte.
    virtual bool GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode,
                                                 McVcpCodeType* pvct, uint32_t* pdwCurrentValue,
                                                 uint32_t* pdwMaximumValue) = 0;
    virtual bool SetVCPFeature(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode, uint32_t dwNewValue) = 0;
    virtual bool DestroyPhysicalMonitors(uint32_t dwPhysicalMonitorArraySize,
                                         const PhysicalMonitor* pPhysicalMonitorArray) = 0;
    // The length of the monitor's MCCS capabilities string in characters,
    // its terminating NUL included.
    virtual bool GetCapabilitiesStringLength(PhysicalMonitorHandle hMonitor,
                                             uint32_t* pdwCapabilitiesStringLengthInCharacters) = 0;
    // Fills pszASCIICapabilitiesString (dwCapabilitiesStringLengthInCharacters
    // characters, the NUL included) with the capabilities string. The DDC/CI
    // capabilities reply comes in fragments, so this takes a while.
    virtual bool CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle hMonitor,
                                                         char* pszASCIICapabilitiesString,
                                                         uint32_t dwCapabilitiesStringLengthInCharacters) = 0;
};

} // namespace qelmor::platform::windows
