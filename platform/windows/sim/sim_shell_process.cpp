// The simulated shell, environment and processes.

#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <algorithm>

namespace qelmor::platform::windows::sim {

namespace {

// The variable named without case, or end().
template <typename Environment> auto FindVariable(Environment& environment, std::u16string_view name) {
    // Being a template, the search serves both the const environment of a read and the mutable one
    // of a write, whose iterator can then be erased or assigned through.
    const auto wanted = AsciiLower(name);
    return std::find_if(environment.begin(), environment.end(),
                        [&](const auto& variable) { return AsciiLower(variable.first) == wanted; });
}

// "C:\Tools\a.exe" gives "a.exe". A path without a separator comes back whole, and one that ends
// in a separator gives an empty name.
std::u16string FileName(std::u16string_view path) {
    const auto slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// A shell link's bytes on the simulated disk: the .lnk header's size and
// class id, so the file looks like a link to anything reading it.
std::vector<uint8_t> LinkBytes() {
    return {0x4C, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
            0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
}

} // namespace

HResult SimShell::SHGetKnownFolderPath(const Guid& rfid, std::u16string* path) {
    // The folder is fetched before CallScope opens, because the scope holds the state's mutex
    // until the method returns and documentsFolder needs the same one. The folder is therefore
    // created even when a failure rule then fails the call.
    const bool documents = rfid == kFolderIdDocuments;
    std::filesystem::path folder;
    if (documents) folder = windows_.documentsFolder(); // takes the lock itself
    CallScope call(state_, "SHGetKnownFolderPath", documents ? "FOLDERID_Documents" : "other");
    // A rule's own return code wins when it is not zero; otherwise its last error is turned into
    // an HRESULT.
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : HResultFromWin32(failure->lastError);
    if (!path) return kEInvalidArg;
    // The folder is empty when no temporary folder could be created, which callers see as a
    // missing file.
    if (!documents || folder.empty()) return HResultFromWin32(kErrorFileNotFound);
    *path = Widen(folder.string());
    return kSOk;
}

// Returns two kinds of length. For the value "abc", a size of 4 copies it and returns 3, while a
// size of 3 copies nothing and returns 4. A result below the passed size therefore means the value
// was copied.
uint32_t SimShell::GetEnvironmentVariableW(const char16_t* lpName, char16_t* lpBuffer, uint32_t nSize) {
    CallScope call(state_, "GetEnvironmentVariableW", lpName ? Narrow(lpName) : std::string("NULL"));
    if (call.failsWithLastError()) return 0;
    const auto& environment = call.world().environment;
    // A null name is treated as a variable that does not exist.
    const auto found = lpName ? FindVariable(environment, lpName) : environment.end();
    const auto* value = found == environment.end() ? nullptr : &found->second;
    if (!value) {
        SetLastError(kErrorEnvvarNotFound);
        return 0;
    }
    const auto needed = static_cast<uint32_t>(value->size() + 1);
    if (!lpBuffer || nSize < needed) return needed;
    std::copy(value->begin(), value->end(), lpBuffer);
    lpBuffer[value->size()] = u'\0';
    return needed - 1;
}

bool SimShell::SetEnvironmentVariableW(const char16_t* lpName, const char16_t* lpValue) {
    CallScope call(state_, "SetEnvironmentVariableW", lpName ? Narrow(lpName) : std::string("NULL"));
    if (call.failsWithLastError()) return false;
    // An equals sign separates name and value in an environment block, so it cannot be part of a
    // name.
    if (!lpName || !*lpName || std::u16string_view(lpName).find(u'=') != std::u16string_view::npos) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    auto& environment = call.editWorld().environment;
    // An existing variable keeps its spelling: setting "PATH" where "Path" exists changes the
    // value of "Path" and adds no second entry.
    const auto existing = FindVariable(environment, lpName);
    // A null value deletes the variable, while an empty string is stored as its value.
    if (!lpValue) {
        if (existing == environment.end()) {
            SetLastError(kErrorEnvvarNotFound);
            return false;
        }
        environment.erase(existing);
        return true;
    }
    if (existing != environment.end())
        existing->second = lpValue;
    else
        environment[lpName] = lpValue;
    return true;
}

HResult SimShell::CreateShellLinkW(const char16_t* linkPath, const ShellLink& link) {
    CallScope call(state_, "CreateShellLinkW",
                   (linkPath ? Narrow(linkPath) : std::string("NULL")) + " -> " + Narrow(link.path));
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : HResultFromWin32(failure->lastError);
    if (!linkPath || !*linkPath || link.path.empty()) return kEInvalidArg;
    auto& world = call.editWorld();
    const auto canonical = CanonicalFilePath(linkPath);
    // Files are compared by canonical path, so a file already there under another spelling keeps
    // its name and gets the link's bytes. Only a path that matches none adds a file.
    bool replaced = false;
    for (auto& [name, bytes] : world.files)
        if (CanonicalFilePath(name) == canonical) bytes = LinkBytes(), replaced = true;
    if (!replaced) world.files[linkPath] = LinkBytes();
    // The link's contents live in this table. LoadShellLinkW reads them from here and not from the
    // bytes on the simulated disk.
    world.shellLinks[canonical] = link;
    return kSOk;
}

HResult SimShell::LoadShellLinkW(const char16_t* linkPath, ShellLink* link) {
    CallScope call(state_, "LoadShellLinkW", linkPath ? Narrow(linkPath) : std::string("NULL"));
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : HResultFromWin32(failure->lastError);
    if (!linkPath || !link) return kEInvalidArg;
    // Uses the same canonical form as CreateShellLinkW, so a link is found under any spelling that
    // reduces to it.
    const auto it = call.world().shellLinks.find(CanonicalFilePath(linkPath));
    if (it == call.world().shellLinks.end()) return HResultFromWin32(kErrorFileNotFound);
    *link = it->second;
    return kSOk;
}

bool SimProcesses::RunProcess(const std::u16string& program, const std::vector<std::u16string>& arguments,
                              ProcessResult* result) {
    // Copied out of the table so that it can run after the scope below has closed. A handler
    // receives the whole machine and may call methods that take the state's mutex, as
    // RunDisplaySwitch does with setTopology.
    ProgramHandler handler;
    {
        std::string described = Narrow(program);
        for (const auto& argument : arguments)
            described += " \"" + Narrow(argument) + "\"";
        CallScope call(state_, "RunProcess", std::move(described));
        if (call.failsWithLastError()) return false;
        if (!result) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        const auto& programs = call.state().programs;
        // registerProgram stores its names in lower case, so the lookup has to use lower case too.
        const auto wanted = AsciiLower(program);
        if (auto it = programs.find(wanted); it != programs.end()) {
            handler = it->second;
        } else if (wanted.find_first_of(u"\\/") == std::u16string::npos) {
            // A bare name is searched for like CreateProcess does, with ".exe"
            // added when it has no extension.
            const auto withExe = wanted.find(u'.') == std::u16string::npos ? wanted + u".exe" : wanted;
            // "cmd" becomes "cmd.exe", which matches the file name of a registered
            // "c:\windows\system32\cmd.exe". The first match in the table's order wins.
            for (const auto& [path, candidate] : programs)
                if (FileName(path) == wanted || FileName(path) == withExe) {
                    handler = candidate;
                    break;
                }
        }
        // Also reached for a full path that is not registered, since only bare names are searched
        // for.
        if (!handler) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
    }
    *result = handler(windows_, arguments);
    return true;
}

bool SimProcesses::GetModuleFileNameW(std::u16string* path) {
    CallScope call(state_, "GetModuleFileNameW", "");
    if (call.failsWithLastError()) return false;
    if (!path) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    *path = call.world().executablePath;
    return true;
}

// Version information exists for the running executable alone. Another file on the simulated disk
// fails as having no such resource, and a path that is not there fails as not found.
bool SimProcesses::GetFileVersionInfoW(const char16_t* lptstrFilename, FileVersionInfo* info) {
    CallScope call(state_, "GetFileVersionInfoW",
                   lptstrFilename ? Narrow(lptstrFilename) : std::string("NULL"));
    if (call.failsWithLastError()) return false;
    if (!lptstrFilename || !info) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const auto& world = call.world();
    if (CanonicalFilePath(lptstrFilename) != CanonicalFilePath(world.executablePath)) {
        // File names keep the spelling they were created with, so both sides are made canonical
        // instead of looking the name up directly.
        const bool exists = std::any_of(world.files.begin(), world.files.end(), [&](const auto& file) {
            return CanonicalFilePath(file.first) == CanonicalFilePath(lptstrFilename);
        });
        SetLastError(exists ? kErrorResourceTypeNotFound : kErrorFileNotFound);
        return false;
    }
    *info = world.executableVersion;
    return true;
}

} // namespace qelmor::platform::windows::sim
