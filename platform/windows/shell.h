#pragma once

// Windows shell and environment: known folders (shell32), environment
// variables (kernel32) and shell links (IShellLinkW + IPersistFile).

#include "platform/windows/types.h"

#include <cstdint>
#include <string>

namespace qelmor::platform::windows {

// FOLDERID_Documents {FDD39AD0-238F-46AF-ADB4-6C85480369C7} (KnownFolders.h).
inline constexpr Guid kFolderIdDocuments{
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

// The parts of a shell link the app writes and reads back.
struct ShellLink {
    std::u16string path; // IShellLinkW::SetPath: the target
    std::u16string arguments;
    std::u16string workingDirectory;
    std::u16string description;
};

class ShellApi {
public:
    virtual ~ShellApi() = default;

    // SHGetKnownFolderPath(rfid, KF_FLAG_DEFAULT, no token): the folder's
    // path, without a trailing separator.
    virtual HResult SHGetKnownFolderPath(const Guid& rfid, std::u16string* path) = 0;

    // nSize: capacity in units, NUL included. Returns the units copied (NUL
    // excluded); when the buffer is too small, the size needed (NUL included)
    // and nothing copied; 0 with kErrorEnvvarNotFound when unset.
    virtual uint32_t GetEnvironmentVariableW(const char16_t* lpName, char16_t* lpBuffer, uint32_t nSize) = 0;
    // lpValue nullptr deletes the variable.
    virtual bool SetEnvironmentVariableW(const char16_t* lpName, const char16_t* lpValue) = 0;

    // CoCreateInstance(CLSID_ShellLink) → IShellLinkW setters →
    // IPersistFile::Save(linkPath, TRUE). COM is initialised by the caller's
    // thread setup on Win32; the backend does nothing about it.
    virtual HResult CreateShellLinkW(const char16_t* linkPath, const ShellLink& link) = 0;
    // IPersistFile::Load + the IShellLinkW getters.
    virtual HResult LoadShellLinkW(const char16_t* linkPath, ShellLink* link) = 0;
};

} // namespace qelmor::platform::windows
