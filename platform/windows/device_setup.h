#pragma once

// Windows device installation (setupapi): the device-interface lists the
// monitor class publishes and the registry key of a device, from which a
// monitor's EDID is read ("Device Parameters", value "EDID"). Method names
// and argument order follow the Win32 functions; the window handle of
// SetupDiGetClassDevsW is always NULL and left out. Every failing call sets
// the last error.

#include "platform/windows/types.h"

#include <cstdint>
#include <string>

namespace qelmor::platform::windows {

// HDEVINFO; INVALID_HANDLE_VALUE on failure.
enum class DeviceInfoSet : std::uintptr_t {};
inline constexpr DeviceInfoSet kInvalidDeviceInfoSet{~std::uintptr_t{0}};
// What SetupDiOpenDevRegKey returns on failure (INVALID_HANDLE_VALUE as an HKEY).
inline constexpr RegistryKey kInvalidRegistryKey{~std::uintptr_t{0}};

// SP_DEVINFO_DATA (cbSize implied).
struct DeviceInfoData {
    Guid ClassGuid;
    uint32_t DevInst = 0;
    std::uintptr_t Reserved = 0;
};

// SP_DEVICE_INTERFACE_DATA (cbSize implied).
struct DeviceInterfaceData {
    Guid InterfaceClassGuid;
    uint32_t Flags = 0;
    std::uintptr_t Reserved = 0;
};

// GUID_DEVINTERFACE_MONITOR {e6f07b5f-ee97-4a90-b076-33f57bf4eaa7} (ntddvdeo.h):
// the interface every monitor device exposes; its paths are the device
// paths EnumDisplayDevicesW reports with EDD_GET_DEVICE_INTERFACE_NAME.
inline constexpr Guid kGuidDevinterfaceMonitor{
    0xE6F07B5Fu, 0xEE97, 0x4A90, {0xB0, 0x76, 0x33, 0xF5, 0x7B, 0xF4, 0xEA, 0xA7}};

// SetupDiGetClassDevsW Flags (setupapi.h DIGCF_*).
inline constexpr uint32_t kDigcfPresent = 0x00000002;         // DIGCF_PRESENT
inline constexpr uint32_t kDigcfDeviceInterface = 0x00000010; // DIGCF_DEVICEINTERFACE
// SetupDiOpenDevRegKey Scope and KeyType (setupapi.h).
inline constexpr uint32_t kDicsFlagGlobal = 0x00000001; // DICS_FLAG_GLOBAL
inline constexpr uint32_t kDiregDev = 0x00000001;       // DIREG_DEV: the hardware key, "Device Parameters"

// The value of the hardware key that holds the monitor's EDID as read at
// its arrival (REG_BINARY, 128 bytes per block).
inline constexpr const char16_t* kEdidValueName = u"EDID";

class DeviceSetupApi {
public:
    virtual ~DeviceSetupApi() = default;

    // ClassGuid nullptr with kDigcfDeviceInterface lists every interface
    // class, which no caller here wants. kInvalidDeviceInfoSet on failure.
    virtual DeviceInfoSet SetupDiGetClassDevsW(const Guid* ClassGuid, const char16_t* Enumerator,
                                               uint32_t Flags) = 0;
    // DeviceInfoData nullptr: every device of the set. false with
    // ERROR_NO_MORE_ITEMS past the last one.
    virtual bool SetupDiEnumDeviceInterfaces(DeviceInfoSet DeviceInfoSet,
                                             const DeviceInfoData* DeviceInfoData,
                                             const Guid& InterfaceClassGuid, uint32_t MemberIndex,
                                             DeviceInterfaceData* DeviceInterfaceData) = 0;
    // The interface's DevicePath (the size protocol of the Win32 call is
    // the backend's); DeviceInfoData may be nullptr.
    virtual bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet DeviceInfoSet,
                                                  const DeviceInterfaceData& DeviceInterfaceData,
                                                  std::u16string* DevicePath,
                                                  DeviceInfoData* DeviceInfoData) = 0;
    // A key the caller closes with RegistryApi::RegCloseKey;
    // kInvalidRegistryKey on failure.
    virtual RegistryKey SetupDiOpenDevRegKey(DeviceInfoSet DeviceInfoSet,
                                             const DeviceInfoData& DeviceInfoData, uint32_t Scope,
                                             uint32_t HwProfile, uint32_t KeyType, uint32_t samDesired) = 0;
    virtual bool SetupDiDestroyDeviceInfoList(DeviceInfoSet DeviceInfoSet) = 0;
};

} // namespace qelmor::platform::windows
