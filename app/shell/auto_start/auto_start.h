#pragma once

#include "platform/windows/windows_api.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace qelmor::app {

// Why switching auto start or reading its state failed.
class AutoStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AutoStartConfig {
    std::string appName;        // the product name; names the registry values, the shortcut and the entry
    std::string executablePath; // the running executable, exactly as started
    std::string packageIdentity;
};

// The argument auto start passes: the app then starts hidden in the tray.
inline constexpr const char* kAutoStartArgument = "--autostart";

enum class AutoStartMode {
    registry, // HKCU Run value + StartupApproved value
    packaged, // shortcut in the user's Startup folder (an installed package cannot use Run)
    xdg,      // ~/.config/autostart/<name>.desktop (Linux)
};

// Starts the app with the user's session. enable/disable/isEnabled throw
// AutoStartError when the system refuses (a missing key, a file that cannot
// be written); a true result means the change is in place.
class AutoStart {
public:
    // `windows` serves the registry and packaged modes; `xdgConfigHome`
    // (holding "autostart") the XDG mode. Both must outlive this object.
    AutoStart(platform::windows::WindowsApi& windows, std::filesystem::path xdgConfigHome);

    // The Windows mode for `config`: packaged when the executable lies in an
    // installed package (its path names "WindowsApps" and the package identity).
    static AutoStartMode windowsModeFor(const AutoStartConfig& config);

    void setup(AutoStartConfig config, AutoStartMode mode);
    bool isSetUp() const { return setUp_; }
    AutoStartMode mode() const { return mode_; }
    const AutoStartConfig& config() const { return config_; }

    bool enable();
    bool disable();
    // An entry of ours in an older form (an unquoted path, no argument) is
    // rewritten in the current one on the way.
    bool isEnabled();

    // The executable as Windows writes paths: backslashes for the forward
    // slashes Qt reports.
    std::u16string nativeExecutablePath() const;
    // The Run value: the native path in quotes, so a path with spaces can
    // never start a program at a prefix of it ("C:\Program" for
    // "C:\Program Files\..."), then the auto-start argument.
    std::u16string runCommand() const;

    // Where the packaged mode's shortcut lies: the Startup folder under
    // %APPDATA% (Microsoft, Windows, Start Menu, Programs), "<app name>.lnk".
    std::u16string shortcutPath();
    // The XDG mode's entry file.
    std::filesystem::path desktopEntryPath() const;

    static constexpr const char16_t* kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char16_t* kStartupApprovedKey =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    // Explorer's StartupApproved record: 12 bytes, the first one's lowest
    // bit set when the user disabled the entry in the startup-apps list.
    static constexpr uint8_t kStartupApprovedEnabled = 2;
    static constexpr uint32_t kStartupApprovedSize = 12;

private:
    void requireSetUp() const;
    bool enableRegistry();
    bool disableRegistry();
    bool isEnabledRegistry();
    bool enablePackaged();
    bool disablePackaged();
    bool isEnabledPackaged();
    bool enableXdg();
    bool disableXdg();
    bool isEnabledXdg();
    // Writes the entry beside and renames it over the old one.
    void rewriteXdgEntry(const std::string& entry);

    platform::windows::WindowsApi& windows_;
    std::filesystem::path xdgConfigHome_;
    AutoStartConfig config_;
    AutoStartMode mode_ = AutoStartMode::registry;
    bool setUp_ = false;
};

} // namespace qelmor::app
