#pragma once

// Basic types of the Windows seam: handles, geometry, identifiers and the
// result codes shared by every area. Our own declarations with the values the
// Windows SDK documentation gives; no Windows header is included, so all of it
// compiles on Linux. Constants are spelled kCamelCase after their Win32 name
// (written beside each) because <windows.h> defines the Win32 names as macros
// and the Win32 backend includes both.

#include <array>
#include <cstdint>

namespace qelmor::platform::windows {

// Opaque handles. Integer-like so a backend maps them to whatever it holds (a
// real handle on Win32, a table key in the simulation). Zero is "no handle",
// except for FileHandle, whose failure value is kInvalidHandleValue.
enum class MonitorHandle : std::uintptr_t {};         // HMONITOR
enum class PhysicalMonitorHandle : std::uintptr_t {}; // HANDLE from dxva2
enum class DeviceContextHandle : std::uintptr_t {};   // HDC
enum class FileHandle : std::uintptr_t {};            // HANDLE from CreateFileW
enum class RegistryKey : std::uintptr_t {};           // HKEY
enum class WindowHandle : std::uintptr_t {};          // HWND; 0 is the calling thread's queue

inline constexpr FileHandle kInvalidHandleValue{~std::uintptr_t{0}}; // INVALID_HANDLE_VALUE

// Predefined registry roots (winreg.h: sign-extended on 64-bit Windows; the
// Win32 backend maps these four values to the real predefined keys).
inline constexpr RegistryKey kHkeyClassesRoot{0x80000000u};  // HKEY_CLASSES_ROOT
inline constexpr RegistryKey kHkeyCurrentUser{0x80000001u};  // HKEY_CURRENT_USER
inline constexpr RegistryKey kHkeyLocalMachine{0x80000002u}; // HKEY_LOCAL_MACHINE
inline constexpr RegistryKey kHkeyUsers{0x80000003u};        // HKEY_USERS

struct PointL { // POINTL
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PointL&, const PointL&) = default;
};

struct RectL { // RECT
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RectL&, const RectL&) = default;
};

struct Luid { // LUID: the adapter identifier of display-configuration paths
    uint32_t LowPart = 0;
    int32_t HighPart = 0;
    friend bool operator==(const Luid&, const Luid&) = default;
};

struct Guid { // GUID
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// Win32 error codes (winerror.h): what GetLastError and the registry
// functions report.
inline constexpr uint32_t kErrorSuccess = 0;                 // ERROR_SUCCESS
inline constexpr uint32_t kErrorFileNotFound = 2;            // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t kErrorPathNotFound = 3;            // ERROR_PATH_NOT_FOUND
inline constexpr uint32_t kErrorAccessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr uint32_t kErrorInvalidHandle = 6;           // ERROR_INVALID_HANDLE
inline constexpr uint32_t kErrorNotEnoughMemory = 8;         // ERROR_NOT_ENOUGH_MEMORY
inline constexpr uint32_t kErrorGenFailure = 31;             // ERROR_GEN_FAILURE
inline constexpr uint32_t kErrorSharingViolation = 32;       // ERROR_SHARING_VIOLATION
inline constexpr uint32_t kErrorHandleEof = 38;              // ERROR_HANDLE_EOF
inline constexpr uint32_t kErrorNotSupported = 50;           // ERROR_NOT_SUPPORTED
inline constexpr uint32_t kErrorFileExists = 80;             // ERROR_FILE_EXISTS
inline constexpr uint32_t kErrorInvalidParameter = 87;       // ERROR_INVALID_PARAMETER
inline constexpr uint32_t kErrorInvalidData = 13;            // ERROR_INVALID_DATA
inline constexpr uint32_t kErrorAlreadyExists = 183;         // ERROR_ALREADY_EXISTS
inline constexpr uint32_t kErrorCallNotImplemented = 120;    // ERROR_CALL_NOT_IMPLEMENTED
inline constexpr uint32_t kErrorInsufficientBuffer = 122;    // ERROR_INSUFFICIENT_BUFFER
inline constexpr uint32_t kErrorInvalidName = 123;           // ERROR_INVALID_NAME
inline constexpr uint32_t kErrorEnvvarNotFound = 203;        // ERROR_ENVVAR_NOT_FOUND
inline constexpr uint32_t kErrorMoreData = 234;              // ERROR_MORE_DATA
inline constexpr uint32_t kErrorNoMoreItems = 259;           // ERROR_NO_MORE_ITEMS
inline constexpr uint32_t kErrorTimeout = 1460;              // ERROR_TIMEOUT
inline constexpr uint32_t kErrorInvalidMonitorHandle = 1461; // ERROR_INVALID_MONITOR_HANDLE
inline constexpr uint32_t kErrorBadConfiguration = 1610;     // ERROR_BAD_CONFIGURATION
inline constexpr uint32_t kErrorUnsupportedType = 1630;      // ERROR_UNSUPPORTED_TYPE
inline constexpr uint32_t kErrorResourceTypeNotFound = 1813; // ERROR_RESOURCE_TYPE_NOT_FOUND
// Monitor-configuration (DDC/CI over I2C) errors that dxva2 leaves in the
// last error (winerror.h, the graphics-kernel range 0xC0262580…).
inline constexpr uint32_t kErrorGraphicsI2cNotSupported = 0xC0262580u; // ERROR_GRAPHICS_I2C_NOT_SUPPORTED
inline constexpr uint32_t kErrorGraphicsI2cErrorTransmittingData =
    0xC0262582u; // …_I2C_ERROR_TRANSMITTING_DATA
inline constexpr uint32_t kErrorGraphicsI2cErrorReceivingData = 0xC0262583u; // …_I2C_ERROR_RECEIVING_DATA
inline constexpr uint32_t kErrorGraphicsDdcciVcpNotSupported = 0xC0262584u;  // …_DDCCI_VCP_NOT_SUPPORTED
inline constexpr uint32_t kErrorGraphicsDdcciInvalidData = 0xC0262585u;      // …_DDCCI_INVALID_DATA
inline constexpr uint32_t kErrorGraphicsInvalidPhysicalMonitorHandle =
    0xC026258Cu; // …_INVALID_PHYSICAL_MONITOR_HANDLE

// COM result codes (HRESULT, signed 32-bit as Windows declares it).
using HResult = int32_t;
inline constexpr HResult kSOk = 0;                                          // S_OK
inline constexpr HResult kSFalse = 1;                                       // S_FALSE
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001u);     // E_NOTIMPL
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);        // E_FAIL
inline constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000Eu); // E_OUTOFMEMORY
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);  // E_INVALIDARG

// HRESULT_FROM_WIN32: the Win32 code in facility 7 (FACILITY_WIN32) with the
// failure bit; 0 stays S_OK.
constexpr HResult HResultFromWin32(uint32_t error) {
    return error == 0 ? kSOk : static_cast<HResult>((error & 0xFFFFu) | 0x80070000u);
}
// SUCCEEDED()
constexpr bool HResultSucceeded(HResult hr) {
    return hr >= 0;
}

} // namespace qelmor::platform::windows
