#pragma once

// Processes: starting a program and waiting for it (CreateProcessW with
// redirected standard handles, WaitForSingleObject, GetExitCodeProcess), the
// running executable's path (GetModuleFileNameW) and version resource
// (GetFileVersionInfoW / VerQueryValueW).

#include "platform/windows/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelmor::platform::windows {

struct ProcessResult {
    uint32_t exitCode = 0;
    std::string standardOutput; // bytes as the child wrote them
    std::string standardError;
};

// The StringFileInfo entries of the first translation and the fixed file
// info's version numbers (VS_FIXEDFILEINFO, high/low 32-bit halves).
struct FileVersionInfo {
    std::u16string CompanyName;
    std::u16string FileDescription;
    std::u16string FileVersion;
    std::u16string InternalName;
    std::u16string OriginalFilename;
    std::u16string ProductName;
    std::u16string ProductVersion;
    uint32_t dwFileVersionMS = 0;
    uint32_t dwFileVersionLS = 0;
    uint32_t dwProductVersionMS = 0;
    uint32_t dwProductVersionLS = 0;
};

class ProcessApi {
public:
    virtual ~ProcessApi() = default;

    // Starts program with the arguments (each quoted so that the child's
    // CommandLineToArgvW gives them back unchanged), no window, standard
    // input empty, and waits for it to exit, capturing its output. false
    // (last error set, e.g. kErrorFileNotFound) when it cannot be started.
    virtual bool RunProcess(const std::u16string& program, const std::vector<std::u16string>& arguments,
                            ProcessResult* result) = 0;

    // GetModuleFileNameW(NULL): the full path of the running executable.
    virtual bool GetModuleFileNameW(std::u16string* path) = 0;

    // false (last error set) when the file has no version resource.
    virtual bool GetFileVersionInfoW(const char16_t* lptstrFilename, FileVersionInfo* info) = 0;
};

} // namespace qelmor::platform::windows
