// Forwarders of ColorProfileApi (gdi32) and FileApi (kernel32).

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/conversions.h"
#include "platform/windows/win32/win32_headers.h"

namespace qelmor::platform::windows::win32 {
namespace {

HDC ToHdc(DeviceContextHandle handle) {
    return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(handle));
}
HANDLE ToHandle(FileHandle handle) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
}

class Win32ColorProfileApi final : public ColorProfileApi {
public:
    DeviceContextHandle CreateDCW(const char16_t* pwszDriver, const char16_t* pwszDevice,
                                  const char16_t* pszPort, const DevMode* pdm) override {
        DEVMODEW mode{};
        if (pdm) mode = ToDevMode(*pdm);
        HDC dc = ::CreateDCW(Wide(pwszDriver), Wide(pwszDevice), Wide(pszPort), pdm ? &mode : nullptr);
        if (!dc) KeepLastError();
        return static_cast<DeviceContextHandle>(reinterpret_cast<std::uintptr_t>(dc));
    }

    bool GetICMProfileW(DeviceContextHandle hdc, uint32_t* pBufSize, char16_t* pszFilename) override {
        DWORD size = pBufSize ? *pBufSize : 0;
        const BOOL ok = ::GetICMProfileW(ToHdc(hdc), pBufSize ? &size : nullptr, Wide(pszFilename));
        if (!ok) KeepLastError();
        if (pBufSize) *pBufSize = size;
        return ok != FALSE;
    }

    bool DeleteDC(DeviceContextHandle hdc) override {
        if (!::DeleteDC(ToHdc(hdc))) {
            KeepLastError();
            return false;
        }
        return true;
    }
};

class Win32FileApi final : public FileApi {
public:
    FileHandle CreateFileW(const char16_t* lpFileName, uint32_t dwDesiredAccess, uint32_t dwShareMode,
                           uint32_t dwCreationDisposition, uint32_t dwFlagsAndAttributes) override {
        HANDLE file = ::CreateFileW(Wide(lpFileName), dwDesiredAccess, dwShareMode, nullptr,
                                    dwCreationDisposition, dwFlagsAndAttributes, nullptr);
        if (file == INVALID_HANDLE_VALUE) KeepLastError();
        return static_cast<FileHandle>(reinterpret_cast<std::uintptr_t>(file));
    }

    bool GetFileSizeEx(FileHandle hFile, int64_t* lpFileSize) override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(ToHandle(hFile), &size)) {
            KeepLastError();
            return false;
        }
        if (lpFileSize) *lpFileSize = size.QuadPart;
        return true;
    }

    bool ReadFile(FileHandle hFile, void* lpBuffer, uint32_t nNumberOfBytesToRead,
                  uint32_t* lpNumberOfBytesRead) override {
        DWORD read = 0;
        const BOOL ok = ::ReadFile(ToHandle(hFile), lpBuffer, nNumberOfBytesToRead, &read, nullptr);
        if (!ok) KeepLastError();
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = read;
        return ok != FALSE;
    }

    bool WriteFile(FileHandle hFile, const void* lpBuffer, uint32_t nNumberOfBytesToWrite,
                   uint32_t* lpNumberOfBytesWritten) override {
        DWORD written = 0;
        const BOOL ok = ::WriteFile(ToHandle(hFile), lpBuffer, nNumberOfBytesToWrite, &written, nullptr);
        if (!ok) KeepLastError();
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = written;
        return ok != FALSE;
    }

    bool CloseHandle(FileHandle hObject) override {
        if (!::CloseHandle(ToHandle(hObject))) {
            KeepLastError();
            return false;
        }
        return true;
    }

    uint32_t GetFileAttributesW(const char16_t* lpFileName) override {
        const DWORD attributes = ::GetFileAttributesW(Wide(lpFileName));
        if (attributes == INVALID_FILE_ATTRIBUTES) KeepLastError();
        return attributes;
    }

    bool DeleteFileW(const char16_t* lpFileName) override {
        if (!::DeleteFileW(Wide(lpFileName))) {
            KeepLastError();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<ColorProfileApi> CreateWin32ColorProfileApi() {
    return std::make_unique<Win32ColorProfileApi>();
}
std::unique_ptr<FileApi> CreateWin32FileApi() {
    return std::make_unique<Win32FileApi>();
}

} // namespace qelmor::platform::windows::win32
