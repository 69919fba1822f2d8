#pragma once

// The Windows SDK headers the Win32 backend uses, plus what MinGW-w64 10 does
// not declare. Include only from win32/ sources: <windows.h> defines macros
// (CreateFile, GetMonitorInfo, ...) that must not leak into the rest of the
// program.

#ifndef _WIN32
#error "the Win32 backend is compiled only for Windows"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#include <physicalmonitorenumerationapi.h>

#include <cstdint>
#include <string>

// lowlevelmonitorconfigurationapi.h (dxva2, Windows Vista and later) is
// missing from MinGW-w64; libdxva2.a exports the functions.
extern "C" {
typedef enum _MC_VCP_CODE_TYPE {
    MC_MOMENTARY = 0,
    MC_SET_PARAMETER = 1,
} MC_VCP_CODE_TYPE,
    *LPMC_VCP_CODE_TYPE;

BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE hMonitor, BYTE bVCPCode, LPMC_VCP_CODE_TYPE pvct,
                                            LPDWORD pdwCurrentValue, LPDWORD pdwMaximumValue);
BOOL WINAPI SetVCPFeature(HANDLE hMonitor, BYTE bVCPCode, DWORD dwNewValue);
BOOL WINAPI GetCapabilitiesStringLength(HANDLE hMonitor, LPDWORD pdwCapabilitiesStringLengthInCharacters);
BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE hMonitor, LPSTR pszASCIICapabilitiesString,
                                                    DWORD dwCapabilitiesStringLengthInCharacters);
}

namespace qelmor::platform::windows::win32 {

// DISPLAYCONFIG_DESKTOP_IMAGE_INFO (wingdi.h, Windows 10): the third member of
// DISPLAYCONFIG_MODE_INFO's union, which MinGW-w64 10 leaves out.
struct DesktopImageInfo {
    POINTL PathSourceSize;
    RECTL DesktopImageRegion;
    RECTL DesktopImageClip;
};

// ERROR_PROC_NOT_FOUND (winerror.h): what GetProcAddress reports for a
// function the DLL does not export.
inline constexpr DWORD kErrorProcNotFound = 127;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows WCHAR is UTF-16");

inline const wchar_t* Wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}
inline wchar_t* Wide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}

// A fixed-size WCHAR field of a Windows record: the text up to its first NUL.
template <std::size_t N> std::u16string FromField(const WCHAR (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return std::u16string(reinterpret_cast<const char16_t*>(field), length);
}
template <std::size_t N> void ToField(WCHAR (&field)[N], const std::u16string& text) {
    const std::size_t length = text.size() < N ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < length ? static_cast<WCHAR>(text[i]) : L'\0';
}
inline std::u16string FromWide(const wchar_t* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

// Copies the calling thread's Win32 last error into the seam's last error:
// every forwarder calls it right after a failed call.
void KeepLastError();

} // namespace qelmor::platform::windows::win32
