// The simulated disk (Windows paths in the world, host paths on the host) and
// registry.

#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace qelmor::platform::windows::sim {

// ---- Paths -----------------------------------------------------------------

bool IsHostPath(std::u16string_view path) {
    // A leading forward slash marks a path on the host, such as /tmp/a.bin. Anything else, such as
    // C:\a.bin or an empty string, is looked up in the simulated world.
    return !path.empty() && path.front() == u'/';
}

// Gives two spellings of one file the same comparison key: C:/Data/A.txt and c:\data\a.txt both
// become c:\data\a.txt. Dot segments, doubled separators and trailing backslashes stay as they
// are, so paths differing in those count as different files.
std::u16string CanonicalFilePath(std::u16string_view path) {
    std::u16string canonical = AsciiLower(path);
    std::replace(canonical.begin(), canonical.end(), u'/', u'\\');
    return canonical;
}

namespace {

std::filesystem::path HostPath(std::u16string_view path) {
    return std::filesystem::path(Narrow(path));
}

// Names in the world keep the spelling they were stored with, so a direct map lookup would miss
// other spellings. The scan canonicalizes each stored name instead. The result points into the
// world's own bytes and is null when nothing matches.
const std::vector<uint8_t>* FindFile(const World& world, std::u16string_view path) {
    const auto canonical = CanonicalFilePath(path);
    for (const auto& [name, bytes] : world.files)
        if (CanonicalFilePath(name) == canonical) return &bytes;
    return nullptr;
}

std::vector<uint8_t>* FindFile(World& world, std::u16string_view path) {
    // The cast is sound because the world passed in is itself non-const; it lets both overloads
    // share one search.
    return const_cast<std::vector<uint8_t>*>(FindFile(static_cast<const World&>(world), path));
}

bool EraseFile(World& world, std::u16string_view path) {
    const auto canonical = CanonicalFilePath(path);
    for (auto it = world.files.begin(); it != world.files.end(); ++it)
        if (CanonicalFilePath(it->first) == canonical) {
            world.files.erase(it);
            // Shell links are keyed by canonical path, unlike the files. Dropping the entry
            // together with the file keeps a later file at the same path from inheriting the old
            // link.
            world.shellLinks.erase(canonical);
            return true;
        }
    return false;
}

// The world stores no folders; one exists only as long as some file lies beneath it, so an empty
// folder cannot be represented.
bool IsFolderOfFiles(const World& world, std::u16string_view path) {
    auto prefix = CanonicalFilePath(path);
    if (prefix.empty()) return false;
    // The closing backslash keeps the match on a whole folder name: C:\Game becomes c:\game\,
    // which matches c:\game\a.txt but not c:\games\a.txt.
    if (prefix.back() != u'\\') prefix.push_back(u'\\');
    return std::any_of(world.files.begin(), world.files.end(),
                       [&](const auto& file) { return CanonicalFilePath(file.first).starts_with(prefix); });
}

std::string HandleText(FileHandle handle) {
    return Hex(static_cast<uint32_t>(static_cast<uintptr_t>(handle)));
}

// The preamble of the calls on an open file: the call's injected failure,
// then the handle. nullptr with the last error set when the call fails there.
SimulatedWindows::State::OpenFile* OpenFileOf(CallScope& call, FileHandle handle) {
    // The injected failure comes first, so a rule takes effect even when the handle is bad.
    if (call.failsWithLastError()) return nullptr;
    auto& files = call.state().files;
    const auto it = files.find(static_cast<uintptr_t>(handle));
    if (it == files.end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // The pointer refers into the table of open files, so it must not be used after the handle's
    // entry is erased.
    return &it->second;
}

} // namespace

// ---- Files -------------------------------------------------------------------

FileHandle SimFiles::CreateFileW(const char16_t* lpFileName, uint32_t dwDesiredAccess, uint32_t dwShareMode,
                                 uint32_t dwCreationDisposition, uint32_t dwFlagsAndAttributes) {
    (void)dwShareMode; // nothing else opens the simulated files
    (void)dwFlagsAndAttributes;
    CallScope call(state_, "CreateFileW",
                   (lpFileName ? Narrow(lpFileName) : std::string("NULL")) + " access=" +
                       Hex(dwDesiredAccess) + " disposition=" + std::to_string(dwCreationDisposition));
    auto& state = call.state();
    if (call.failsWithLastError()) return kInvalidHandleValue;
    // The creation dispositions are consecutive values from CREATE_NEW to TRUNCATE_EXISTING, so
    // two comparisons reject everything else, including zero.
    if (!lpFileName || !*lpFileName || dwCreationDisposition < kCreateNew ||
        dwCreationDisposition > kTruncateExisting) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidHandleValue;
    }
    const std::u16string path = lpFileName;
    SimulatedWindows::State::OpenFile file;
    file.path = path;
    file.host = IsHostPath(path);
    file.writable = (dwDesiredAccess & kGenericWrite) != 0;

    bool exists;
    std::vector<uint8_t> content;
    if (file.host) {
        // The error_code overloads make a failing host query return false instead of throwing out
        // of a simulated call.
        std::error_code error;
        const auto host = HostPath(path);
        exists = std::filesystem::is_regular_file(host, error);
        // A folder is not a regular file, so exists is false for it. Without this test, the
        // creating dispositions would take it for a free name.
        if (!exists && std::filesystem::is_directory(host, error)) {
            SetLastError(kErrorAccessDenied);
            return kInvalidHandleValue;
        }
        // The two emptying dispositions skip the load: content stays empty, and that becomes the
        // handle's buffer.
        if (exists && dwCreationDisposition != kCreateAlways && dwCreationDisposition != kTruncateExisting) {
            std::ifstream in(host, std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // A missing parent folder is reported here only for dispositions that could create the
        // file. OPEN_EXISTING and TRUNCATE_EXISTING go on to the switch and report file not found.
        if (!exists && !std::filesystem::is_directory(host.parent_path(), error) &&
            dwCreationDisposition != kOpenExisting && dwCreationDisposition != kTruncateExisting) {
            SetLastError(kErrorPathNotFound);
            return kInvalidHandleValue;
        }
    } else {
        const auto* bytes = FindFile(call.world(), path);
        exists = bytes != nullptr;
        if (exists && dwCreationDisposition != kCreateAlways && dwCreationDisposition != kTruncateExisting)
            content = *bytes;
    }
    // Only three dispositions depend on whether the file exists. CREATE_ALWAYS and OPEN_ALWAYS
    // accept both cases and take the default branch.
    switch (dwCreationDisposition) {
    case kCreateNew:
        if (exists) {
            SetLastError(kErrorFileExists);
            return kInvalidHandleValue;
        }
        break;
    case kOpenExisting:
    case kTruncateExisting:
        if (!exists) {
            SetLastError(kErrorFileNotFound);
            return kInvalidHandleValue;
        }
        break;
    default:
        break;
    }
    // True when the handle starts from a new or emptied file. OPEN_ALWAYS gives true for a missing
    // file and false for an existing one, whose content is then kept.
    const bool creates =
        !exists || dwCreationDisposition == kCreateAlways || dwCreationDisposition == kTruncateExisting;
    if (creates && !file.writable && dwCreationDisposition != kOpenExisting) {
        // Creating or truncating needs write access.
        SetLastError(kErrorAccessDenied);
        return kInvalidHandleValue;
    }
    file.data = std::move(content);
    // Marking a created or emptied file dirty makes CloseHandle store it even if nothing was ever
    // written, so a new host file of zero bytes still appears.
    file.dirty = creates;
    // A new world file is visible to other calls from here on, while a host file is not touched
    // until its handle is closed.
    if (!file.host && creates) call.editWorld().files[path] = {};
    // CREATE_ALWAYS / OPEN_ALWAYS on an existing file succeed and say so.
    if (exists && (dwCreationDisposition == kCreateAlways || dwCreationDisposition == kOpenAlways))
        SetLastError(kErrorAlreadyExists);
    const auto handle = state.newHandle();
    state.files[handle] = std::move(file);
    return FileHandle{handle};
}

// Reports the size of the handle's buffer, so it includes writes that have not been stored back
// yet.
bool SimFiles::GetFileSizeEx(FileHandle hFile, int64_t* lpFileSize) {
    CallScope call(state_, "GetFileSizeEx", HandleText(hFile));
    const auto* file = OpenFileOf(call, hFile);
    if (!file) return false;
    if (!lpFileSize) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    *lpFileSize = static_cast<int64_t>(file->data.size());
    return true;
}

bool SimFiles::ReadFile(FileHandle hFile, void* lpBuffer, uint32_t nNumberOfBytesToRead,
                        uint32_t* lpNumberOfBytesRead) {
    CallScope call(state_, "ReadFile", HandleText(hFile) + " " + std::to_string(nNumberOfBytesToRead));
    // Clearing the count before any check means a call that fails later still reports zero bytes.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto* open = OpenFileOf(call, hFile);
    if (!open) return false;
    // A null buffer is accepted for a request of zero bytes; the count pointer is required in
    // every case.
    if ((!lpBuffer && nNumberOfBytesToRead) || !lpNumberOfBytesRead) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    auto& file = *open;
    // The comparison keeps the unsigned subtraction from wrapping when the position is at or past
    // the end. With 10 bytes and position 8, a request for 4 finds 2 left, so 2 are read and the
    // position becomes 10. The next read succeeds with a count of 0, which is how the end of the
    // file shows.
    const uint64_t left = file.position < file.data.size() ? file.data.size() - file.position : 0;
    // The minimum can never exceed the 32-bit request, so the narrowing loses nothing.
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(left, nNumberOfBytesToRead));
    // The guard avoids handing memcpy a null pointer, which is not allowed even for a length of
    // zero.
    if (count) std::memcpy(lpBuffer, file.data.data() + file.position, count);
    file.position += count;
    *lpNumberOfBytesRead = count;
    return true;
}

bool SimFiles::WriteFile(FileHandle hFile, const void* lpBuffer, uint32_t nNumberOfBytesToWrite,
                         uint32_t* lpNumberOfBytesWritten) {
    CallScope call(state_, "WriteFile", HandleText(hFile) + " " + std::to_string(nNumberOfBytesToWrite));
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto* open = OpenFileOf(call, hFile);
    if (!open) return false;
    auto& file = *open;
    // Write access was fixed when the handle was opened and is tested before the arguments, so a
    // read-only handle gives access denied even with a bad buffer.
    if (!file.writable) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if ((!lpBuffer && nNumberOfBytesToWrite) || !lpNumberOfBytesWritten) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // Grows the buffer only when the write runs past its end. With 10 bytes and position 8,
    // writing 4 extends it to 12 and overwrites the last two old bytes; a write inside the old
    // range leaves the size alone.
    if (file.data.size() < file.position + nNumberOfBytesToWrite)
        file.data.resize(file.position + nNumberOfBytesToWrite);
    if (nNumberOfBytesToWrite) std::memcpy(file.data.data() + file.position, lpBuffer, nNumberOfBytesToWrite);
    file.position += nNumberOfBytesToWrite;
    // Without this mark CloseHandle would drop the changed buffer.
    file.dirty = true;
    *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
    return true;
}

// This is the point where buffered writes reach the host disk or the world. Handles that were not
// changed leave the stored file alone, so closing a reader cannot overwrite what another handle
// has stored since.
bool SimFiles::CloseHandle(FileHandle hObject) {
    CallScope call(state_, "CloseHandle", HandleText(hObject));
    auto* open = OpenFileOf(call, hObject);
    if (!open) return false;
    // The open file is moved out before the erase, because the erase destroys the object that open
    // points to and the path and data are still needed below.
    auto file = std::move(*open);
    call.state().files.erase(static_cast<uintptr_t>(hObject));
    if (file.dirty && file.writable) {
        if (file.host) {
            // The buffer holds the whole file, not just the changes, so the old host content is
            // truncated and replaced.
            std::ofstream out(HostPath(file.path), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data.data()),
                      static_cast<std::streamsize>(file.data.size()));
        } else if (auto* bytes = FindFile(call.editWorld(), file.path)) {
            *bytes = std::move(file.data);
        } else {
            // No entry matches any more, for example because DeleteFileW removed it while the
            // handle was open. Storing under the handle's own path brings the file back.
            call.editWorld().files[file.path] = std::move(file.data);
        }
    }
    return true;
}

uint32_t SimFiles::GetFileAttributesW(const char16_t* lpFileName) {
    CallScope call(state_, "GetFileAttributesW", lpFileName ? Narrow(lpFileName) : std::string("NULL"));
    if (call.failsWithLastError()) return kInvalidFileAttributes;
    if (!lpFileName) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidFileAttributes;
    }
    if (IsHostPath(lpFileName)) {
        std::error_code error;
        const auto host = HostPath(lpFileName);
        // Folders are tested first because exists is also true for them.
        if (std::filesystem::is_directory(host, error)) return kFileAttributeDirectory;
        if (std::filesystem::exists(host, error)) return 0x20; // FILE_ATTRIBUTE_ARCHIVE, as new files get
        // As in Windows, the error tells a missing name in an existing folder from a missing
        // folder.
        SetLastError(std::filesystem::is_directory(host.parent_path(), error) ? kErrorFileNotFound
                                                                              : kErrorPathNotFound);
        return kInvalidFileAttributes;
    }
    // An exact file match wins; only then is the path tried as a folder implied by other files.
    // The world has no separate path-not-found case.
    if (FindFile(call.world(), lpFileName)) return 0x20;
    if (IsFolderOfFiles(call.world(), lpFileName)) return kFileAttributeDirectory;
    SetLastError(kErrorFileNotFound);
    return kInvalidFileAttributes;
}

bool SimFiles::DeleteFileW(const char16_t* lpFileName) {
    CallScope call(state_, "DeleteFileW", lpFileName ? Narrow(lpFileName) : std::string("NULL"));
    if (call.failsWithLastError()) return false;
    if (!lpFileName) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (IsHostPath(lpFileName)) {
        std::error_code error;
        const auto host = HostPath(lpFileName);
        // std::filesystem::remove also deletes empty folders, which DeleteFileW must not do, so
        // folders are refused before it is reached.
        if (std::filesystem::is_directory(host, error)) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        // remove returns false without an error when there was nothing to delete, so the result
        // has to be tested rather than the error code.
        if (!std::filesystem::remove(host, error)) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
        return true;
    }
    if (!EraseFile(call.editWorld(), lpFileName)) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    return true;
}

// ---- Registry ----------------------------------------------------------------

std::u16string CanonicalRegistryPath(std::u16string_view path) {
    std::u16string canonical = AsciiLower(path);
    while (!canonical.empty() && canonical.back() == u'\\')
        canonical.pop_back();
    static const std::pair<std::u16string_view, std::u16string_view> kRoots[] = {
        {u"hkey_current_user", u"hkcu"},
        {u"hkey_local_machine", u"hklm"},
        {u"hkey_classes_root", u"hkcr"},
        {u"hkey_users", u"hku"},
    };
    // The character after the long name must be a backslash or the end, so hkey_users2 is not
    // taken for hkey_users. The short names match none of the long ones, so at most one
    // replacement happens.
    for (const auto& [longName, shortName] : kRoots)
        if (canonical.starts_with(longName) &&
            (canonical.size() == longName.size() || canonical[longName.size()] == u'\\'))
            canonical.replace(0, longName.size(), shortName);
    return canonical;
}

namespace {

// All bits set, so each access test passes on a predefined root, which was never opened with a
// particular access.
constexpr uint32_t kRootAccess = 0xFFFFFFFFu;

std::optional<std::u16string> RootName(RegistryKey key) {
    if (key == kHkeyCurrentUser) return u"HKCU";
    if (key == kHkeyLocalMachine) return u"HKLM";
    if (key == kHkeyClassesRoot) return u"HKCR";
    if (key == kHkeyUsers) return u"HKU";
    return std::nullopt;
}

// The key a handle names: its path as first written (for new keys) and the
// access it was opened with. nullopt for an unknown handle.
struct KeyRef {
    std::u16string path; // as written, with root
    uint32_t access = 0;
};

// Predefined roots are recognized by value and have no entry in the table of open keys, so they
// need no opening and cannot go stale.
std::optional<KeyRef> Resolve(const SimulatedWindows::State& state, RegistryKey key) {
    if (auto root = RootName(key)) return KeyRef{*root, kRootAccess};
    const auto it = state.keys.find(static_cast<uintptr_t>(key));
    if (it == state.keys.end()) return std::nullopt;
    return KeyRef{it->second.path, it->second.access};
}

// A null, empty or all-backslash subkey names the base key itself. Otherwise leading backslashes
// are dropped so that exactly one separates the parts: HKCU and \Software give HKCU\Software.
std::u16string Join(std::u16string base, const char16_t* subKey) {
    if (!subKey || !*subKey) return base;
    std::u16string_view sub = subKey;
    while (!sub.empty() && sub.front() == u'\\')
        sub.remove_prefix(1);
    if (sub.empty()) return base;
    return base + u"\\" + std::u16string(sub);
}

// A key exists if it has an entry of its own or if a stored key lies beneath it. With only
// hkcu\a\b stored, hkcu\a exists too, although a lookup of its entry finds nothing. Callers must
// allow for that difference.
bool KeyExists(const World& world, const std::u16string& path) {
    const auto canonical = CanonicalRegistryPath(path);
    if (canonical.find(u'\\') == std::u16string::npos) return true; // a root
    if (world.registry.count(canonical)) return true;
    // The separator keeps hkcu\ab from making hkcu\a exist.
    const auto prefix = canonical + u"\\";
    return std::any_of(world.registry.begin(), world.registry.end(),
                       [&](const auto& key) { return key.first.starts_with(prefix); });
}

// The result points into the world and is null both for a missing value and for a key that exists
// only as a parent. A null name means the default value, which is stored under the empty name.
const RegistryValue* FindValue(const World& world, const std::u16string& path, const char16_t* name) {
    const auto key = world.registry.find(CanonicalRegistryPath(path));
    if (key == world.registry.end()) return nullptr;
    const auto value = key->second.values.find(AsciiLower(name ? name : u""));
    return value == key->second.values.end() ? nullptr : &value->second.value;
}

int32_t Code(uint32_t error) {
    return static_cast<int32_t>(error);
}

// Registry calls return their error instead of setting the last error. A rule's own return code
// wins; when that is zero, its last-error value is returned.
int32_t Failed(const FailureRule& rule) {
    return rule.returnCode ? rule.returnCode : Code(rule.lastError);
}

// Copies a value out with the registry's size protocol.
int32_t CopyOut(const std::vector<uint8_t>& data, void* out, uint32_t* size) {
    // With neither buffer nor size the call is just a test that the value exists, and it succeeds.
    if (!size) return out ? Code(kErrorInvalidParameter) : 0;
    const auto needed = static_cast<uint32_t>(data.size());
    if (!out) {
        *size = needed;
        return 0;
    }
    // For 10 bytes of data, a null buffer yields size 10 and success, a 4-byte buffer yields size
    // 10 and ERROR_MORE_DATA with nothing copied, and a 16-byte buffer receives the data with size
    // set to 10.
    if (*size < needed) {
        *size = needed;
        return Code(kErrorMoreData);
    }
    if (needed) std::memcpy(out, data.data(), needed);
    *size = needed;
    return 0;
}

// Value types are plain numbers while RegGetValueW filters by a bit mask, so each type needs its
// own bit. An unlisted type gives 0, which matches no mask and is therefore refused as
// unsupported.
uint32_t TypeFlag(uint32_t type) {
    switch (type) {
    case kRegNone:
        return kRrfRtRegNone;
    case kRegSz:
        return kRrfRtRegSz;
    case kRegExpandSz:
        return kRrfRtRegExpandSz;
    case kRegBinary:
        return kRrfRtRegBinary;
    case kRegDword:
        return kRrfRtRegDword;
    case kRegMultiSz:
        return kRrfRtRegMultiSz;
    case kRegQword:
        return kRrfRtRegQword;
    default:
        return 0;
    }
}

} // namespace

int32_t SimRegistry::RegCreateKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t dwOptions,
                                     uint32_t samDesired, RegistryKey* phkResult, uint32_t* lpdwDisposition) {
    (void)dwOptions; // volatile keys last as long as the world here
    CallScope call(state_, "RegCreateKeyExW",
                   (lpSubKey ? Narrow(lpSubKey) : std::string("NULL")) + " access=" + Hex(samDesired));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hKey);
    if (!base) return Code(kErrorInvalidHandle);
    if (!phkResult || !lpSubKey) return Code(kErrorInvalidParameter);
    // The right to create subkeys is required of the parent handle even when the key already
    // exists.
    if (!(base->access & kKeyCreateSubKey)) return Code(kErrorAccessDenied);
    const auto path = Join(base->path, lpSubKey);
    // This must be settled before the next statement, whose operator[] inserts the entry and would
    // make each key look as if it had existed. A key known only as a parent counts as existing,
    // yet gets its own entry there.
    const bool existed = KeyExists(call.world(), path);
    auto& key = call.editWorld().registry[CanonicalRegistryPath(path)];
    // The path is empty only on a fresh entry, so the first spelling is kept and later creations
    // in another case do not change it.
    if (key.path.empty()) key.path = path;
    const auto handle = state.newHandle();
    state.keys[handle] = {key.path, samDesired};
    *phkResult = RegistryKey{handle};
    if (lpdwDisposition) *lpdwDisposition = existed ? kRegOpenedExistingKey : kRegCreatedNewKey;
    return 0;
}

int32_t SimRegistry::RegOpenKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t ulOptions,
                                   uint32_t samDesired, RegistryKey* phkResult) {
    (void)ulOptions;
    CallScope call(state_, "RegOpenKeyExW",
                   (lpSubKey ? Narrow(lpSubKey) : std::string("NULL")) + " access=" + Hex(samDesired));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hKey);
    if (!base) return Code(kErrorInvalidHandle);
    if (!phkResult) return Code(kErrorInvalidParameter);
    const auto path = Join(base->path, lpSubKey);
    // Unlike creation, opening adds nothing to the registry, so the handle may name a key that has
    // no entry of its own.
    if (!KeyExists(call.world(), path)) return Code(kErrorFileNotFound);
    const auto handle = state.newHandle();
    // The requested access is recorded, not judged. The later calls on this handle test it, and a
    // null subkey gives a second handle on the same key with different access.
    state.keys[handle] = {path, samDesired};
    *phkResult = RegistryKey{handle};
    return 0;
}

int32_t SimRegistry::RegGetValueW(RegistryKey hkey, const char16_t* lpSubKey, const char16_t* lpValue,
                                  uint32_t dwFlags, uint32_t* pdwType, void* pvData, uint32_t* pcbData) {
    CallScope call(state_, "RegGetValueW",
                   (lpSubKey ? Narrow(lpSubKey) : std::string("NULL")) + " " +
                       (lpValue ? Narrow(lpValue) : std::string("(default)")) + " flags=" + Hex(dwFlags));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hkey);
    if (!base) return Code(kErrorInvalidHandle);
    // At least one type bit must be set, because an empty filter could match no value. A buffer
    // without a size is refused since its capacity would be unknown.
    if ((dwFlags & kRrfRtAny) == 0 || (pvData && !pcbData)) return Code(kErrorInvalidParameter);
    const auto path = Join(base->path, lpSubKey);
    // The handle's query right matters only when the value is read from that very key. With a
    // subkey given, the handle serves just as the starting point of the path.
    if (!lpSubKey && !(base->access & kKeyQueryValue)) return Code(kErrorAccessDenied);
    if (!KeyExists(call.world(), path)) return Code(kErrorFileNotFound);
    const auto* value = FindValue(call.world(), path, lpValue);
    if (!value) return Code(kErrorFileNotFound);
    if (!(TypeFlag(value->type) & dwFlags)) return Code(kErrorUnsupportedType);
    // A fixed-width number with the wrong number of bytes is reported as invalid data, so callers
    // never receive a partial DWORD or QWORD.
    if (value->type == kRegDword && value->data.size() != 4) return Code(kErrorInvalidData);
    if (value->type == kRegQword && value->data.size() != 8) return Code(kErrorInvalidData);
    // The type is set before the copy, so a caller whose buffer is too small still learns it.
    if (pdwType) *pdwType = value->type;
    // Works on a copy, because the termination below must not change the stored value.
    std::vector<uint8_t> data = value->data;
    // Strings come back NUL-terminated even when stored without one.
    if (value->type == kRegSz || value->type == kRegExpandSz) {
        // An odd length is first padded to whole UTF-16 units. The 4 bytes of an unterminated
        // two-letter string grow to 6; 5 bytes are padded to 6 and then, if the last unit is not
        // zero, grow to 8. The size reported to the caller includes these added bytes.
        if (data.size() % 2) data.push_back(0);
        if (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
            data.insert(data.end(), {0, 0});
    }
    return CopyOut(data, pvData, pcbData);
}

// Returns the bytes as stored: there is no type filter and no added terminator, so a string may
// come back without a NUL, unlike from RegGetValueW.
int32_t SimRegistry::RegQueryValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t* lpType,
                                      void* lpData, uint32_t* lpcbData) {
    CallScope call(state_, "RegQueryValueExW", lpValueName ? Narrow(lpValueName) : std::string("(default)"));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hKey);
    if (!base) return Code(kErrorInvalidHandle);
    if (!(base->access & kKeyQueryValue)) return Code(kErrorAccessDenied);
    if (lpData && !lpcbData) return Code(kErrorInvalidParameter);
    const RegistryValue* value = nullptr;
    // Declared out here because value may point at it until the final copy.
    RegistryValue deviceValue;
    const auto open = state.keys.find(static_cast<uintptr_t>(hKey));
    // A handle tied to a monitor never falls back to the stored registry. Other value names, a
    // monitor that is gone and an empty EDID all end as file not found.
    if (open != state.keys.end() && !open->second.deviceMonitor.empty()) {
        // A monitor's hardware key holds what its arrival wrote: the EDID.
        const int monitor = FindMonitor(call.world(), open->second.deviceMonitor);
        if (monitor >= 0 && AsciiLower(lpValueName ? lpValueName : u"") == AsciiLower(kEdidValueName)) {
            deviceValue = {kRegBinary, EdidOf(call.world().monitors[static_cast<std::size_t>(monitor)])};
            if (!deviceValue.data.empty()) value = &deviceValue;
        }
    } else {
        value = FindValue(call.world(), base->path, lpValueName);
    }
    if (!value) return Code(kErrorFileNotFound);
    if (lpType) *lpType = value->type;
    // Asking for the type alone is allowed. The earlier check guarantees that lpData is null here
    // as well.
    if (!lpcbData) return 0;
    return CopyOut(value->data, lpData, lpcbData);
}

int32_t SimRegistry::RegSetValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t dwType,
                                    const void* lpData, uint32_t cbData) {
    CallScope call(state_, "RegSetValueExW",
                   (lpValueName ? Narrow(lpValueName) : std::string("(default)")) +
                       " type=" + std::to_string(dwType) + " bytes=" + std::to_string(cbData));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hKey);
    if (!base) return Code(kErrorInvalidHandle);
    if (!(base->access & kKeySetValue)) return Code(kErrorAccessDenied);
    if (cbData && !lpData) return Code(kErrorInvalidParameter); // ERROR_NOACCESS in Windows; close enough
    auto& key = call.editWorld().registry[CanonicalRegistryPath(base->path)];
    // The handle may name a key that existed only as a parent, in which case operator[] has just
    // made its entry and the path must be filled in.
    if (key.path.empty()) key.path = base->path;
    const std::u16string name = lpValueName ? lpValueName : u"";
    const auto* bytes = static_cast<const uint8_t*>(lpData);
    // Replaces the type, data and spelling of the name together. The lower-case name is the index,
    // so writing Mode after MODE leaves one value, now spelled Mode. With no data the byte range
    // is empty and the value is stored with zero bytes.
    key.values[AsciiLower(name)] = {name, RegistryValue{dwType, std::vector<uint8_t>(bytes, bytes + cbData)}};
    return 0;
}

int32_t SimRegistry::RegDeleteValueW(RegistryKey hKey, const char16_t* lpValueName) {
    CallScope call(state_, "RegDeleteValueW", lpValueName ? Narrow(lpValueName) : std::string("(default)"));
    auto& state = call.state();
    if (auto failure = call.failure()) return Failed(*failure);
    const auto base = Resolve(state, hKey);
    if (!base) return Code(kErrorInvalidHandle);
    if (!(base->access & kKeySetValue)) return Code(kErrorAccessDenied);
    auto& registry = call.editWorld().registry;
    // Uses find rather than operator[], so a failed deletion does not create an entry for the key.
    const auto key = registry.find(CanonicalRegistryPath(base->path));
    if (key == registry.end()) return Code(kErrorFileNotFound);
    // The key stays even when its last value goes, so it can still be opened.
    if (key->second.values.erase(AsciiLower(lpValueName ? lpValueName : u"")) == 0)
        return Code(kErrorFileNotFound);
    return 0;
}

int32_t SimRegistry::RegFlushKey(RegistryKey hKey) {
    CallScope call(state_, "RegFlushKey", "");
    if (auto failure = call.failure()) return Failed(*failure);
    // Registry writes go straight into the world, so there is nothing to flush and only the handle
    // is checked.
    return Resolve(call.state(), hKey) ? 0 : Code(kErrorInvalidHandle);
}

int32_t SimRegistry::RegCloseKey(RegistryKey hKey) {
    CallScope call(state_, "RegCloseKey", "");
    if (auto failure = call.failure()) return Failed(*failure);
    // Closing a predefined root succeeds and changes nothing; it can be used afterwards.
    if (RootName(hKey)) return 0;
    // The erase count tells a live handle from an unknown one, so closing the same handle twice
    // gives an invalid-handle error the second time.
    return call.state().keys.erase(static_cast<uintptr_t>(hKey)) ? 0 : Code(kErrorInvalidHandle);
}

} // namespace qelmor::platform::windows::sim
