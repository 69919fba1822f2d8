// Forwarders of RegistryApi to advapi32. The registry functions report their
// error as the result and leave the last error alone.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

namespace qelmor::platform::windows::win32 {
namespace {

// The seam's predefined roots carry winreg.h's 32-bit values; the real
// predefined keys are those values sign-extended to a pointer.
HKEY ToHkey(RegistryKey key) {
    if (key == kHkeyClassesRoot) return HKEY_CLASSES_ROOT;
    if (key == kHkeyCurrentUser) return HKEY_CURRENT_USER;
    if (key == kHkeyLocalMachine) return HKEY_LOCAL_MACHINE;
    if (key == kHkeyUsers) return HKEY_USERS;
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key));
}
RegistryKey FromHkey(HKEY key) {
    return static_cast<RegistryKey>(reinterpret_cast<std::uintptr_t>(key));
}

class Win32RegistryApi final : public RegistryApi {
public:
    int32_t RegCreateKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t dwOptions,
                            uint32_t samDesired, RegistryKey* phkResult, uint32_t* lpdwDisposition) override {
        HKEY result = nullptr;
        DWORD disposition = 0;
        const LSTATUS status =
            ::RegCreateKeyExW(ToHkey(hKey), Wide(lpSubKey), 0, nullptr, dwOptions, samDesired, nullptr,
                              phkResult ? &result : nullptr, &disposition);
        if (status == ERROR_SUCCESS) {
            if (phkResult) *phkResult = FromHkey(result);
            if (lpdwDisposition) *lpdwDisposition = disposition;
        }
        return status;
    }

    int32_t RegOpenKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t ulOptions, uint32_t samDesired,
                          RegistryKey* phkResult) override {
        HKEY result = nullptr;
        const LSTATUS status = ::RegOpenKeyExW(ToHkey(hKey), Wide(lpSubKey), ulOptions, samDesired,
                                               phkResult ? &result : nullptr);
        if (status == ERROR_SUCCESS && phkResult) *phkResult = FromHkey(result);
        return status;
    }

    int32_t RegGetValueW(RegistryKey hkey, const char16_t* lpSubKey, const char16_t* lpValue,
                         uint32_t dwFlags, uint32_t* pdwType, void* pvData, uint32_t* pcbData) override {
        DWORD type = pdwType ? *pdwType : 0;
        DWORD size = pcbData ? *pcbData : 0;
        const LSTATUS status = ::RegGetValueW(ToHkey(hkey), Wide(lpSubKey), Wide(lpValue), dwFlags,
                                              pdwType ? &type : nullptr, pvData, pcbData ? &size : nullptr);
        if (pdwType) *pdwType = type;
        if (pcbData) *pcbData = size;
        return status;
    }

    int32_t RegQueryValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t* lpType, void* lpData,
                             uint32_t* lpcbData) override {
        DWORD type = lpType ? *lpType : 0;
        DWORD size = lpcbData ? *lpcbData : 0;
        const LSTATUS status =
            ::RegQueryValueExW(ToHkey(hKey), Wide(lpValueName), nullptr, lpType ? &type : nullptr,
                               static_cast<BYTE*>(lpData), lpcbData ? &size : nullptr);
        if (lpType) *lpType = type;
        if (lpcbData) *lpcbData = size;
        return status;
    }

    int32_t RegSetValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t dwType, const void* lpData,
                           uint32_t cbData) override {
        return ::RegSetValueExW(ToHkey(hKey), Wide(lpValueName), 0, dwType, static_cast<const BYTE*>(lpData),
                                cbData);
    }

    int32_t RegDeleteValueW(RegistryKey hKey, const char16_t* lpValueName) override {
        return ::RegDeleteValueW(ToHkey(hKey), Wide(lpValueName));
    }

    int32_t RegFlushKey(RegistryKey hKey) override { return ::RegFlushKey(ToHkey(hKey)); }

    int32_t RegCloseKey(RegistryKey hKey) override { return ::RegCloseKey(ToHkey(hKey)); }
};

} // namespace

std::unique_ptr<RegistryApi> CreateWin32RegistryApi() {
    return std::make_unique<Win32RegistryApi>();
}

} // namespace qelmor::platform::windows::win32
