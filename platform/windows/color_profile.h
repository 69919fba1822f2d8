#pragma once

// Windows colour management (gdi32/mscms) and the kernel32 file calls used to
// read a profile: CreateDCW, GetICMProfileW, DeleteDC, CreateFileW,
// GetFileSizeEx, ReadFile, CloseHandle; plus file existence and deletion.

#include "platform/windows/display_config.h"
#include "platform/windows/types.h"

#include <cstdint>

namespace qelmor::platform::windows {

// The longest path GetICMProfileW fills without asking for more (MAX_PATH).
inline constexpr uint32_t kMaxPath = 260; // MAX_PATH

class ColorProfileApi {
public:
    virtual ~ColorProfileApi() = default;

    // pwszDriver "DISPLAY" and pwszDevice an output's GDI name give that
    // output's DC. Zero on failure (last error set).
    virtual DeviceContextHandle CreateDCW(const char16_t* pwszDriver, const char16_t* pwszDevice,
                                          const char16_t* pszPort, const DevMode* pdm) = 0;
    // pBufSize: capacity of pszFilename in UTF-16 units, NUL included. When
    // it is too small: false, kErrorInsufficientBuffer, and *pBufSize set to
    // the size needed (NUL included). No profile associated: false.
    virtual bool GetICMProfileW(DeviceContextHandle hdc, uint32_t* pBufSize, char16_t* pszFilename) = 0;
    virtual bool DeleteDC(DeviceContextHandle hdc) = 0;
};

// CreateFileW dwDesiredAccess, dwShareMode, dwCreationDisposition and
// dwFlagsAndAttributes (winnt.h / fileapi.h).
inline constexpr uint32_t kGenericRead = 0x80000000u;           // GENERIC_READ
inline constexpr uint32_t kGenericWrite = 0x40000000u;          // GENERIC_WRITE
inline constexpr uint32_t kFileShareRead = 0x00000001;          // FILE_SHARE_READ
inline constexpr uint32_t kFileShareWrite = 0x00000002;         // FILE_SHARE_WRITE
inline constexpr uint32_t kFileShareDelete = 0x00000004;        // FILE_SHARE_DELETE
inline constexpr uint32_t kCreateNew = 1;                       // CREATE_NEW
inline constexpr uint32_t kCreateAlways = 2;                    // CREATE_ALWAYS
inline constexpr uint32_t kOpenExisting = 3;                    // OPEN_EXISTING
inline constexpr uint32_t kOpenAlways = 4;                      // OPEN_ALWAYS
inline constexpr uint32_t kTruncateExisting = 5;                // TRUNCATE_EXISTING
inline constexpr uint32_t kFileAttributeReadonly = 0x00000001;  // FILE_ATTRIBUTE_READONLY
inline constexpr uint32_t kFileAttributeDirectory = 0x00000010; // FILE_ATTRIBUTE_DIRECTORY
inline constexpr uint32_t kFileAttributeNormal = 0x00000080;    // FILE_ATTRIBUTE_NORMAL
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu; // INVALID_FILE_ATTRIBUTES

class FileApi {
public:
    virtual ~FileApi() = default;

    // No security attributes and no template file. kInvalidHandleValue on
    // failure (last error set).
    virtual FileHandle CreateFileW(const char16_t* lpFileName, uint32_t dwDesiredAccess, uint32_t dwShareMode,
                                   uint32_t dwCreationDisposition, uint32_t dwFlagsAndAttributes) = 0;
    virtual bool GetFileSizeEx(FileHandle hFile, int64_t* lpFileSize) = 0;
    // Synchronous read (no OVERLAPPED). At the end of the file: true with
    // *lpNumberOfBytesRead 0.
    virtual bool ReadFile(FileHandle hFile, void* lpBuffer, uint32_t nNumberOfBytesToRead,
                          uint32_t* lpNumberOfBytesRead) = 0;
    virtual bool WriteFile(FileHandle hFile, const void* lpBuffer, uint32_t nNumberOfBytesToWrite,
                           uint32_t* lpNumberOfBytesWritten) = 0;
    virtual bool CloseHandle(FileHandle hObject) = 0;
    // kInvalidFileAttributes when the file does not exist (last error set).
    virtual uint32_t GetFileAttributesW(const char16_t* lpFileName) = 0;
    virtual bool DeleteFileW(const char16_t* lpFileName) = 0;
};

} // namespace qelmor::platform::windows
