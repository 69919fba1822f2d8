#include "tools/qelmor_cleanup/user_cleanup.h"

#include "app/shell/auto_start/auto_start.h"
#include "platform/windows/text.h"

#include <exception>
#include <system_error>

namespace qelmor::tools {

namespace win = platform::windows;

namespace {

// The names the app writes under: its product name (the version resource's
// ProductName) for the auto-start entries and Qt's per-application folders,
// "Qelmor\Log" under Documents for the logs.
constexpr const char* kAppName = "QELMOR";
constexpr const char16_t* kAppFolder = u"QELMOR";
constexpr const char16_t* kDocumentsFolder = u"Qelmor";
constexpr const char16_t* kLogFolder = u"Log";

std::u16string environmentVariable(win::ShellApi& shell, const char16_t* name) {
    std::u16string buffer(260, u'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint32_t length =
            shell.GetEnvironmentVariableW(name, buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length, u'\0');
    }
    return {};
}

// A base folder usable for removal: set and absolute ("C:\..." on Windows,
// "/..." in the simulation on Linux).
bool usableBase(const std::filesystem::path& base) {
    return !base.empty() && base.is_absolute();
}

} // namespace

void removeAutoStartEntries(win::WindowsApi& windows, const std::string& appName) {
    // Removing names entries by the app name alone: the executable path only
    // matters for writing them, so any placeholder satisfies the set-up.
    // A refusal in one mode does not keep the other's entries.
    app::AutoStart autoStart(windows, {});
    std::exception_ptr failure;
    for (const app::AutoStartMode mode : {app::AutoStartMode::registry, app::AutoStartMode::packaged}) {
        try {
            autoStart.setup({appName, appName + ".exe", {}}, mode);
            autoStart.disable();
        } catch (const app::AutoStartError&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

UserDataFolders userDataFolders(win::WindowsApi& windows) {
    UserDataFolders folders;
    for (const char16_t* variable : {u"APPDATA", u"LOCALAPPDATA"}) {
        const std::filesystem::path base(environmentVariable(windows.shell(), variable));
        if (usableBase(base)) folders.removeWhole.push_back(base / kAppFolder);
    }
    std::u16string documents;
    if (win::HResultSucceeded(windows.shell().SHGetKnownFolderPath(win::kFolderIdDocuments, &documents))) {
        const std::filesystem::path base(documents);
        if (usableBase(base)) {
            folders.removeWhole.push_back(base / kDocumentsFolder / kLogFolder);
            folders.removeIfEmpty.push_back(base / kDocumentsFolder);
        }
    }
    return folders;
}

std::vector<std::filesystem::path> purgeUserData(win::WindowsApi& windows) {
    const UserDataFolders folders = userDataFolders(windows);
    std::vector<std::filesystem::path> removed;
    for (const auto& folder : folders.removeWhole)
        if (std::filesystem::remove_all(folder) > 0) removed.push_back(folder);
    for (const auto& folder : folders.removeIfEmpty) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) &&
            std::filesystem::remove(folder))
            removed.push_back(folder);
    }
    return removed;
}

int runCleanup(win::WindowsApi& windows, const std::vector<std::string>& arguments) {
    bool autoStart = false;
    bool userData = false;
    for (const std::string& argument : arguments) {
        if (argument == "--auto-start")
            autoStart = true;
        else if (argument == "--user-data")
            userData = true;
        else
            return 2;
    }
    if (!autoStart && !userData) return 2;
    int status = 0;
    if (autoStart) {
        try {
            removeAutoStartEntries(windows, kAppName);
        } catch (const std::exception&) {
            status = 1;
        }
    }
    if (userData) {
        try {
            purgeUserData(windows);
        } catch (const std::exception&) {
            status = 1;
        }
    }
    return status;
}

} // namespace qelmor::tools
