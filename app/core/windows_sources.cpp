/*
 * Supplies the app with the Documents folder and the version data of the running executable, both
 * asked of WindowsApi. useWindowsSources hands over two callbacks that hold a reference to that
 * object, and the Windows calls sit inside them. Each has an answer for failure: no folder, or the
 * version data of the build.
 */
#include "app/core/windows_sources.h"

#include "app/core/constants.h"
#include "app/core/device_utils.h"
#include "app/core/log.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

namespace qelmor::app {

namespace {
namespace win = platform::windows;

std::optional<QString> documentsFolderOf(win::WindowsApi& windows) {
    std::u16string path;
    // SUCCEEDED(hr): any non-negative HRESULT.
    if (windows.shell().SHGetKnownFolderPath(win::kFolderIdDocuments, &path) < 0 || path.empty()) {
        return std::nullopt;
    }
    return QString::fromStdU16String(path);
}

AppVersionData versionDataOf(win::WindowsApi& windows) {
    std::u16string executable;
    win::FileVersionInfo info;
    // The || stops at the first failure, so the version query runs only once a path is there.
    if (!windows.processes().GetModuleFileNameW(&executable) ||
        !windows.processes().GetFileVersionInfoW(executable.c_str(), &info)) {
        Log::warning(win::WithWin32Error("⚠️ version resource unreadable, using the build's version"));
        return DeviceUtils::buildVersionData();
    }
    return AppVersionData{win::Utf16ToUtf8(info.ProductVersion), win::Utf16ToUtf8(info.ProductName),
                          win::Utf16ToUtf8(info.InternalName)};
}
} // namespace

void useWindowsSources(platform::windows::WindowsApi& windows) {
    Constants::setDocumentsFolderSource([&windows] { return documentsFolderOf(windows); });
    DeviceUtils::setVersionSource([&windows] { return versionDataOf(windows); });
}

} // namespace qelmor::app
