#include "app/shell/auto_start/auto_start.h"

#include "app/shell/auto_start/desktop_entry.h"
#include "platform/windows/last_error.h"
#include "platform/windows/text.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

namespace qelmor::app {

namespace win = platform::windows;

namespace {

// Characters Windows does not accept in a file name (plus the separators),
// which would move the shortcut somewhere else.
bool isValidFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name) {
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    }
    return true;
}

std::vector<uint8_t> registryString(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string stringFromRegistry(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

// One opened key, closed on every path.
class OpenKey {
public:
    enum class Mode {
        create, // created when missing (what enabling writes into)
        open,   // a missing key throws
    };
    OpenKey(win::RegistryApi& registry, const char16_t* path, Mode mode) : registry_(registry) {
        const int32_t status =
            mode == Mode::create
                ? registry.RegCreateKeyExW(win::kHkeyCurrentUser, path, win::kRegOptionNonVolatile,
                                           win::kKeyAllAccess, &key_, nullptr)
                : registry.RegOpenKeyExW(win::kHkeyCurrentUser, path, 0, win::kKeyAllAccess, &key_);
        if (status != 0)
            throw AutoStartError(win::WithWin32Error("opening HKCU\\" + win::Utf16ToUtf8(path) + " failed",
                                                     static_cast<uint32_t>(status)));
    }
    // The key when it exists; nullptr when it does not (nothing was ever recorded there).
    static std::unique_ptr<OpenKey> ifPresent(win::RegistryApi& registry, const char16_t* path) {
        win::RegistryKey probe{};
        const int32_t status =
            registry.RegOpenKeyExW(win::kHkeyCurrentUser, path, 0, win::kKeyAllAccess, &probe);
        if (status == static_cast<int32_t>(win::kErrorFileNotFound)) return nullptr;
        if (status == 0) registry.RegCloseKey(probe);
        return std::make_unique<OpenKey>(registry, path, Mode::open);
    }
    ~OpenKey() { registry_.RegCloseKey(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    void set(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
        const int32_t status = registry_.RegSetValueExW(key_, name.c_str(), type, data.data(),
                                                        static_cast<uint32_t>(data.size()));
        if (status != 0)
            throw AutoStartError(win::WithWin32Error("RegSetValueExW(" + win::Utf16ToUtf8(name) + ") failed",
                                                     static_cast<uint32_t>(status)));
    }

    // The value's data; nullopt when there is no such value.
    std::optional<std::vector<uint8_t>> get(const std::u16string& name) {
        uint32_t size = 0;
        uint32_t type = 0;
        int32_t status = registry_.RegQueryValueExW(key_, name.c_str(), &type, nullptr, &size);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (status == static_cast<int32_t>(win::kErrorFileNotFound)) return std::nullopt;
            if (status != 0 && status != static_cast<int32_t>(win::kErrorMoreData)) break;
            std::vector<uint8_t> data(size);
            status = registry_.RegQueryValueExW(key_, name.c_str(), &type, data.data(), &size);
            if (status == 0) {
                data.resize(size);
                return data;
            }
        }
        throw AutoStartError(win::WithWin32Error("RegQueryValueExW(" + win::Utf16ToUtf8(name) + ") failed",
                                                 static_cast<uint32_t>(status)));
    }

    void removeIfPresent(const std::u16string& name) {
        const int32_t status = registry_.RegDeleteValueW(key_, name.c_str());
        if (status != 0 && status != static_cast<int32_t>(win::kErrorFileNotFound))
            throw AutoStartError(win::WithWin32Error("RegDeleteValueW(" + win::Utf16ToUtf8(name) + ") failed",
                                                     static_cast<uint32_t>(status)));
    }

private:
    win::RegistryApi& registry_;
    win::RegistryKey key_{};
};

std::u16string environmentVariable(win::ShellApi& shell, const char16_t* name) {
    std::u16string buffer(260, u'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint32_t length =
            shell.GetEnvironmentVariableW(name, buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (length == 0)
            throw AutoStartError(
                win::WithWin32Error("GetEnvironmentVariableW(" + win::Utf16ToUtf8(name) + ") failed"));
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length, u'\0');
    }
    throw AutoStartError("GetEnvironmentVariableW(" + win::Utf16ToUtf8(name) + ") kept growing");
}

bool sameAsciiCaseless(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && win::AsciiLower(a) == win::AsciiLower(b);
}

std::string hresultText(win::HResult hr) {
    std::ostringstream text;
    text << "HRESULT 0x" << std::hex << static_cast<uint32_t>(hr);
    return text.str();
}

} // namespace

AutoStart::AutoStart(win::WindowsApi& windows, std::filesystem::path xdgConfigHome)
    : windows_(windows), xdgConfigHome_(std::move(xdgConfigHome)) {}

AutoStartMode AutoStart::windowsModeFor(const AutoStartConfig& config) {
    const bool packaged = config.executablePath.find("WindowsApps") != std::string::npos &&
                          !config.packageIdentity.empty() &&
                          config.executablePath.find(config.packageIdentity) != std::string::npos;
    return packaged ? AutoStartMode::packaged : AutoStartMode::registry;
}

void AutoStart::setup(AutoStartConfig config, AutoStartMode mode) {
    config_ = std::move(config);
    mode_ = mode;
    setUp_ = true;
}

void AutoStart::requireSetUp() const {
    if (!setUp_) throw AutoStartError("auto start is not set up");
    if (config_.appName.empty()) throw AutoStartError("auto start has no application name");
    if (config_.executablePath.empty()) throw AutoStartError("auto start has no executable path");
}

bool AutoStart::enable() {
    requireSetUp();
    switch (mode_) {
    case AutoStartMode::registry:
        return enableRegistry();
    case AutoStartMode::packaged:
        return enablePackaged();
    case AutoStartMode::xdg:
        return enableXdg();
    }
    return false;
}

bool AutoStart::disable() {
    requireSetUp();
    switch (mode_) {
    case AutoStartMode::registry:
        return disableRegistry();
    case AutoStartMode::packaged:
        return disablePackaged();
    case AutoStartMode::xdg:
        return disableXdg();
    }
    return false;
}

bool AutoStart::isEnabled() {
    requireSetUp();
    switch (mode_) {
    case AutoStartMode::registry:
        return isEnabledRegistry();
    case AutoStartMode::packaged:
        return isEnabledPackaged();
    case AutoStartMode::xdg:
        return isEnabledXdg();
    }
    return false;
}

std::u16string AutoStart::nativeExecutablePath() const {
    std::u16string path = win::Utf8ToUtf16(config_.executablePath);
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    return path;
}

std::u16string AutoStart::runCommand() const {
    return u"\"" + nativeExecutablePath() + u"\" " + win::Utf8ToUtf16(kAutoStartArgument);
}

// ---- registry ----

// Both keys are created when missing: a profile where Explorer never
// recorded a startup entry has no StartupApproved key yet, and Windows
// starts the Run value all the same.
bool AutoStart::enableRegistry() {
    const std::u16string name = win::Utf8ToUtf16(config_.appName);
    {
        OpenKey run(windows_.registry(), kRunKey, OpenKey::Mode::create);
        run.set(name, win::kRegSz, registryString(runCommand()));
    }
    std::vector<uint8_t> approved(kStartupApprovedSize, 0);
    approved[0] = kStartupApprovedEnabled;
    OpenKey startupApproved(windows_.registry(), kStartupApprovedKey, OpenKey::Mode::create);
    startupApproved.set(name, win::kRegBinary, approved);
    return true;
}

bool AutoStart::disableRegistry() {
    const std::u16string name = win::Utf8ToUtf16(config_.appName);
    for (const char16_t* key : {kRunKey, kStartupApprovedKey})
        if (auto open = OpenKey::ifPresent(windows_.registry(), key)) open->removeIfPresent(name);
    return true;
}

bool AutoStart::isEnabledRegistry() {
    const std::u16string name = win::Utf8ToUtf16(config_.appName);
    const auto run = OpenKey::ifPresent(windows_.registry(), kRunKey);
    const auto command = run ? run->get(name) : std::nullopt;
    if (!command) return false;
    const std::u16string value = stringFromRegistry(*command);
    if (value != runCommand()) {
        // What earlier versions wrote: this executable's path alone, unquoted
        // (as started, or with backslashes), or quoted without the argument.
        // Still ours, so it is brought up to date; a value naming another
        // path (the executable moved) is not, and reads as off.
        const std::u16string native = nativeExecutablePath();
        const bool earlierForm = sameAsciiCaseless(value, win::Utf8ToUtf16(config_.executablePath)) ||
                                 sameAsciiCaseless(value, native) ||
                                 sameAsciiCaseless(value, u"\"" + native + u"\"");
        if (!earlierForm) return false;
        run->set(name, win::kRegSz, registryString(runCommand()));
    }
    const auto startupApproved = OpenKey::ifPresent(windows_.registry(), kStartupApprovedKey);
    const auto approved = startupApproved ? startupApproved->get(name) : std::nullopt;
    if (!approved || approved->empty()) return true;
    return ((*approved)[0] & 1) == 0;
}

// ---- packaged: a shortcut in the Startup folder, made through the shell
// link interface (no command line is built from the path, so no path can
// change what runs) ----

std::u16string AutoStart::shortcutPath() {
    requireSetUp();
    const std::u16string name = win::Utf8ToUtf16(config_.appName);
    if (!isValidFileName(name))
        throw AutoStartError("application name is not a file name: " + config_.appName);
    std::u16string folder = environmentVariable(windows_.shell(), u"APPDATA");
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    return folder + u"\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\" + name + u".lnk";
}

bool AutoStart::enablePackaged() {
    const std::u16string link = shortcutPath();
    win::ShellLink target;
    // A link keeps its target and its arguments apart: the target is a
    // path, never parsed as a command line.
    target.path = nativeExecutablePath();
    target.arguments = win::Utf8ToUtf16(kAutoStartArgument);
    const size_t separator = target.path.find_last_of(u"\\");
    if (separator != std::u16string::npos) target.workingDirectory = target.path.substr(0, separator);
    target.description = win::Utf8ToUtf16(config_.appName);
    const win::HResult hr = windows_.shell().CreateShellLinkW(link.c_str(), target);
    if (!win::HResultSucceeded(hr)) throw AutoStartError("Failed to create shortcut: " + hresultText(hr));
    return windows_.files().GetFileAttributesW(link.c_str()) != win::kInvalidFileAttributes;
}

bool AutoStart::disablePackaged() {
    const std::u16string link = shortcutPath();
    if (windows_.files().GetFileAttributesW(link.c_str()) == win::kInvalidFileAttributes) return true;
    if (!windows_.files().DeleteFileW(link.c_str()))
        throw AutoStartError(win::WithWin32Error("Failed to delete shortcut: DeleteFileW failed"));
    return true;
}

bool AutoStart::isEnabledPackaged() {
    const std::u16string link = shortcutPath();
    if (windows_.files().GetFileAttributesW(link.c_str()) == win::kInvalidFileAttributes) return false;
    // A shortcut of an earlier version starts this executable without the
    // argument: made again, so auto start starts hidden.
    win::ShellLink target;
    if (win::HResultSucceeded(windows_.shell().LoadShellLinkW(link.c_str(), &target)) &&
        target.arguments != win::Utf8ToUtf16(kAutoStartArgument)) {
        std::u16string targetPath = target.path;
        for (char16_t& c : targetPath)
            if (c == u'/') c = u'\\';
        if (sameAsciiCaseless(targetPath, nativeExecutablePath())) enablePackaged();
    }
    return true;
}

// ---- XDG autostart entry ----

std::filesystem::path AutoStart::desktopEntryPath() const {
    return xdgConfigHome_ / "autostart" / (desktop_entry::fileNameFor(config_.appName) + ".desktop");
}

bool AutoStart::enableXdg() {
    rewriteXdgEntry(
        desktop_entry::autostartEntry(config_.appName, config_.executablePath, kAutoStartArgument));
    return isEnabledXdg();
}

void AutoStart::rewriteXdgEntry(const std::string& entry) {
    const std::filesystem::path path = desktopEntryPath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw AutoStartError("cannot create " + path.parent_path().string() + ": " + error.message());
    // Written beside and renamed over, so a half-written entry never starts anything.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << entry;
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            throw AutoStartError("cannot write " + partial.string());
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw AutoStartError("cannot write " + path.string() + ": " + error.message());
    }
}

bool AutoStart::disableXdg() {
    std::error_code error;
    std::filesystem::remove(desktopEntryPath(), error);
    if (error) throw AutoStartError("cannot remove " + desktopEntryPath().string() + ": " + error.message());
    return true;
}

bool AutoStart::isEnabledXdg() {
    std::ifstream in(desktopEntryPath(), std::ios::binary);
    if (!in) return false;
    // An autostart entry is a few hundred bytes; anything far larger is not ours.
    constexpr std::streamsize kMaxEntryBytes = 64 * 1024;
    std::string entry(static_cast<size_t>(kMaxEntryBytes), '\0');
    in.read(entry.data(), kMaxEntryBytes);
    entry.resize(static_cast<size_t>(in.gcount()));
    // Same rules as the registry: an entry for another program (the app was
    // moved) or one the user switched off in the session settings is off.
    const std::string command = desktop_entry::execCommand(config_.executablePath, kAutoStartArgument);
    const std::optional<std::string> exec = desktop_entry::value(entry, "Exec");
    if (exec != command) {
        // An earlier version's entry for this program (no argument, the path
        // quoted only where it had to be): ours, brought up to date with the
        // user's other keys kept.
        if (exec != desktop_entry::execArgument(config_.executablePath) &&
            exec != desktop_entry::execArgument(config_.executablePath, true))
            return false;
        rewriteXdgEntry(desktop_entry::withValue(entry, "Exec", command));
    }
    if (desktop_entry::value(entry, "Hidden") == "true") return false;
    if (desktop_entry::value(entry, "X-GNOME-Autostart-enabled") == "false") return false;
    return true;
}

} // namespace qelmor::app
