#pragma once

// Windows registry (advapi32). Every function returns a Win32 error code
// (LSTATUS) and leaves the last error alone, as Windows does. Value data is
// raw bytes in the registry's own encoding: REG_SZ is UTF-16LE with its
// terminating NUL counted in the size, REG_DWORD 4 little-endian bytes.

#include "platform/windows/types.h"

#include <cstdint>

namespace qelmor::platform::windows {

// Value types (winnt.h REG_*).
inline constexpr uint32_t kRegNone = 0;     // REG_NONE
inline constexpr uint32_t kRegSz = 1;       // REG_SZ
inline constexpr uint32_t kRegExpandSz = 2; // REG_EXPAND_SZ
inline constexpr uint32_t kRegBinary = 3;   // REG_BINARY
inline constexpr uint32_t kRegDword = 4;    // REG_DWORD
inline constexpr uint32_t kRegMultiSz = 7;  // REG_MULTI_SZ
inline constexpr uint32_t kRegQword = 11;   // REG_QWORD

// Access rights (winnt.h KEY_*).
inline constexpr uint32_t kKeyQueryValue = 0x0001;       // KEY_QUERY_VALUE
inline constexpr uint32_t kKeySetValue = 0x0002;         // KEY_SET_VALUE
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;     // KEY_CREATE_SUB_KEY
inline constexpr uint32_t kKeyEnumerateSubKeys = 0x0008; // KEY_ENUMERATE_SUB_KEYS
inline constexpr uint32_t kKeyRead = 0x20019;            // KEY_READ
inline constexpr uint32_t kKeyWrite = 0x20006;           // KEY_WRITE
inline constexpr uint32_t kKeyAllAccess = 0xF003F;       // KEY_ALL_ACCESS

// RegCreateKeyExW dwOptions and lpdwDisposition.
inline constexpr uint32_t kRegOptionNonVolatile = 0x0; // REG_OPTION_NON_VOLATILE
inline constexpr uint32_t kRegOptionVolatile = 0x1;    // REG_OPTION_VOLATILE
inline constexpr uint32_t kRegCreatedNewKey = 1;       // REG_CREATED_NEW_KEY
inline constexpr uint32_t kRegOpenedExistingKey = 2;   // REG_OPENED_EXISTING_KEY

// RegGetValueW dwFlags (winreg.h RRF_*).
inline constexpr uint32_t kRrfRtRegNone = 0x00000001;     // RRF_RT_REG_NONE
inline constexpr uint32_t kRrfRtRegSz = 0x00000002;       // RRF_RT_REG_SZ
inline constexpr uint32_t kRrfRtRegExpandSz = 0x00000004; // RRF_RT_REG_EXPAND_SZ
inline constexpr uint32_t kRrfRtRegBinary = 0x00000008;   // RRF_RT_REG_BINARY
inline constexpr uint32_t kRrfRtRegDword = 0x00000010;    // RRF_RT_REG_DWORD
inline constexpr uint32_t kRrfRtRegMultiSz = 0x00000020;  // RRF_RT_REG_MULTI_SZ
inline constexpr uint32_t kRrfRtRegQword = 0x00000040;    // RRF_RT_REG_QWORD
inline constexpr uint32_t kRrfRtAny = 0x0000FFFF;         // RRF_RT_ANY
inline constexpr uint32_t kRrfNoExpand = 0x10000000;      // RRF_NOEXPAND
inline constexpr uint32_t kRrfZeroOnFailure = 0x20000000; // RRF_ZEROONFAILURE

class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    // No class, no security attributes. lpdwDisposition may be nullptr.
    virtual int32_t RegCreateKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t dwOptions,
                                    uint32_t samDesired, RegistryKey* phkResult,
                                    uint32_t* lpdwDisposition) = 0;
    // kErrorFileNotFound when the key does not exist.
    virtual int32_t RegOpenKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t ulOptions,
                                  uint32_t samDesired, RegistryKey* phkResult) = 0;
    // lpSubKey nullptr: the value is in hkey itself. dwFlags restricts the
    // accepted types (kRrfRt*); a value of another type gives
    // kErrorUnsupportedType. pvData nullptr: only the size. Too small:
    // kErrorMoreData with *pcbData set to the size needed.
    virtual int32_t RegGetValueW(RegistryKey hkey, const char16_t* lpSubKey, const char16_t* lpValue,
                                 uint32_t dwFlags, uint32_t* pdwType, void* pvData, uint32_t* pcbData) = 0;
    // RegQueryValueExW: the value as stored, same size protocol.
    virtual int32_t RegQueryValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t* lpType,
                                     void* lpData, uint32_t* lpcbData) = 0;
    virtual int32_t RegSetValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t dwType,
                                   const void* lpData, uint32_t cbData) = 0;
    // kErrorFileNotFound when the value does not exist.
    virtual int32_t RegDeleteValueW(RegistryKey hKey, const char16_t* lpValueName) = 0;
    virtual int32_t RegFlushKey(RegistryKey hKey) = 0;
    virtual int32_t RegCloseKey(RegistryKey hKey) = 0;
};

} // namespace qelmor::platform::windows
