#pragma once

#include "platform/windows/windows_api.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qelmor::tools {

// What an uninstall leaves behind for the current user, and how it goes.
// Qt-free: the uninstaller runs it as a small program of its own, without
// the app's DLLs being loaded.

// The app's auto-start entries for this user, whichever way it wrote them:
// the Run and StartupApproved values and the Startup-folder shortcut, all
// named by `appName`. An absent entry is no error. Throws
// app::AutoStartError when the registry or the file system refuses.
void removeAutoStartEntries(platform::windows::WindowsApi& windows, const std::string& appName);

// The folders the app keeps its data in for this user: the settings under
// %APPDATA%, Qt's caches under %LOCALAPPDATA%, the logs under Documents.
// A base that is unset or not absolute gives no folder, so nothing outside
// the profile can ever be named.
struct UserDataFolders {
    std::vector<std::filesystem::path> removeWhole;
    // Removed afterwards only when empty (the logs' parent may hold the user's own files).
    std::vector<std::filesystem::path> removeIfEmpty;
};
UserDataFolders userDataFolders(platform::windows::WindowsApi& windows);

// Removes those folders; returns the ones that existed and are now gone.
// Throws std::filesystem::filesystem_error when one cannot be removed.
std::vector<std::filesystem::path> purgeUserData(platform::windows::WindowsApi& windows);

// The command line: "--auto-start" and/or "--user-data". Returns the exit
// code: 0 done, 1 a step failed (the others still ran), 2 bad arguments.
int runCleanup(platform::windows::WindowsApi& windows, const std::vector<std::string>& arguments);

} // namespace qelmor::tools
