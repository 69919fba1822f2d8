#pragma once

namespace qelmor::platform::windows {
class WindowsApi;
}

namespace qelmor::app {

// Points the app's Documents folder (SHGetKnownFolderPath(FOLDERID_Documents))
// and its version data (the running executable's version resource) at
// Windows, through the seam. Start-up calls it on Windows; `windows` must
// outlive the app.
void useWindowsSources(platform::windows::WindowsApi& windows);

} // namespace qelmor::app
