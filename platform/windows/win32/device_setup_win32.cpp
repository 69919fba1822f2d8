// Forwarders of DeviceSetupApi to setupapi. SetupDiGetDeviceInterfaceDetailW's
// two-call size protocol is kept inside: the seam hands back the path.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/conversions.h"
#include "platform/windows/win32/win32_headers.h"

#include <setupapi.h>

#include <cstddef>
#include <vector>

namespace qelmor::platform::windows::win32 {
namespace {

HDEVINFO ToHdevinfo(DeviceInfoSet set) {
    return reinterpret_cast<HDEVINFO>(static_cast<std::uintptr_t>(set));
}

SP_DEVINFO_DATA ToWin32(const DeviceInfoData& data) {
    SP_DEVINFO_DATA result{};
    result.cbSize = sizeof(result);
    result.ClassGuid = ToWin32Guid(data.ClassGuid);
    result.DevInst = data.DevInst;
    result.Reserved = static_cast<ULONG_PTR>(data.Reserved);
    return result;
}
DeviceInfoData FromWin32(const SP_DEVINFO_DATA& data) {
    return DeviceInfoData{FromWin32Guid(data.ClassGuid), static_cast<uint32_t>(data.DevInst),
                          static_cast<std::uintptr_t>(data.Reserved)};
}

SP_DEVICE_INTERFACE_DATA ToWin32(const DeviceInterfaceData& data) {
    SP_DEVICE_INTERFACE_DATA result{};
    result.cbSize = sizeof(result);
    result.InterfaceClassGuid = ToWin32Guid(data.InterfaceClassGuid);
    result.Flags = data.Flags;
    result.Reserved = static_cast<ULONG_PTR>(data.Reserved);
    return result;
}

class Win32DeviceSetupApi final : public DeviceSetupApi {
public:
    DeviceInfoSet SetupDiGetClassDevsW(const Guid* ClassGuid, const char16_t* Enumerator,
                                       uint32_t Flags) override {
        GUID guid{};
        if (ClassGuid) guid = ToWin32Guid(*ClassGuid);
        const HDEVINFO set =
            ::SetupDiGetClassDevsW(ClassGuid ? &guid : nullptr, Wide(Enumerator), nullptr, Flags);
        if (set == INVALID_HANDLE_VALUE) {
            KeepLastError();
            return kInvalidDeviceInfoSet;
        }
        return static_cast<DeviceInfoSet>(reinterpret_cast<std::uintptr_t>(set));
    }

    bool SetupDiEnumDeviceInterfaces(DeviceInfoSet DeviceInfoSet, const DeviceInfoData* DeviceInfoData,
                                     const Guid& InterfaceClassGuid, uint32_t MemberIndex,
                                     DeviceInterfaceData* DeviceInterfaceData) override {
        SP_DEVINFO_DATA device{};
        if (DeviceInfoData) device = ToWin32(*DeviceInfoData);
        const GUID guid = ToWin32Guid(InterfaceClassGuid);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof(data);
        if (!::SetupDiEnumDeviceInterfaces(ToHdevinfo(DeviceInfoSet), DeviceInfoData ? &device : nullptr,
                                           &guid, MemberIndex, DeviceInterfaceData ? &data : nullptr)) {
            KeepLastError();
            return false;
        }
        if (DeviceInterfaceData)
            *DeviceInterfaceData = {FromWin32Guid(data.InterfaceClassGuid), static_cast<uint32_t>(data.Flags),
                                    static_cast<std::uintptr_t>(data.Reserved)};
        return true;
    }

    bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet DeviceInfoSet,
                                          const DeviceInterfaceData& DeviceInterfaceData,
                                          std::u16string* DevicePath,
                                          DeviceInfoData* DeviceInfoData) override {
        if (!DevicePath) {
            windows::SetLastError(kErrorInvalidParameter);
            return false;
        }
        SP_DEVICE_INTERFACE_DATA data = ToWin32(DeviceInterfaceData);
        DWORD required = 0;
        // The first call only reports the size: it fails with ERROR_INSUFFICIENT_BUFFER.
        ::SetupDiGetDeviceInterfaceDetailW(ToHdevinfo(DeviceInfoSet), &data, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            KeepLastError();
            return false;
        }
        // DWORD-aligned storage for the variable-length record.
        std::vector<DWORD> buffer((required + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        if (!::SetupDiGetDeviceInterfaceDetailW(ToHdevinfo(DeviceInfoSet), &data, detail, required, nullptr,
                                                DeviceInfoData ? &device : nullptr)) {
            KeepLastError();
            return false;
        }
        *DevicePath = FromWide(detail->DevicePath);
        if (DeviceInfoData) *DeviceInfoData = FromWin32(device);
        return true;
    }

    RegistryKey SetupDiOpenDevRegKey(DeviceInfoSet DeviceInfoSet, const DeviceInfoData& DeviceInfoData,
                                     uint32_t Scope, uint32_t HwProfile, uint32_t KeyType,
                                     uint32_t samDesired) override {
        SP_DEVINFO_DATA device = ToWin32(DeviceInfoData);
        const HKEY key =
            ::SetupDiOpenDevRegKey(ToHdevinfo(DeviceInfoSet), &device, Scope, HwProfile, KeyType, samDesired);
        if (key == INVALID_HANDLE_VALUE) {
            KeepLastError();
            return kInvalidRegistryKey;
        }
        return static_cast<RegistryKey>(reinterpret_cast<std::uintptr_t>(key));
    }

    bool SetupDiDestroyDeviceInfoList(DeviceInfoSet DeviceInfoSet) override {
        if (!::SetupDiDestroyDeviceInfoList(ToHdevinfo(DeviceInfoSet))) {
            KeepLastError();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<DeviceSetupApi> CreateWin32DeviceSetupApi() {
    return std::make_unique<Win32DeviceSetupApi>();
}

} // namespace qelmor::platform::windows::win32
