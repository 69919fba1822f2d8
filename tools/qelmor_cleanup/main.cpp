// qelmor-cleanup: removes what QELMOR wrote for the current user outside its
// program folder. The uninstaller runs it (no window: a GUI-subsystem
// program); a user of the portable folder can run it before deleting it.
//
//   qelmor-cleanup --auto-start   the Run/StartupApproved values and the Startup shortcut
//   qelmor-cleanup --user-data    settings, caches and logs
#include "tools/qelmor_cleanup/user_cleanup.h"

#include <objbase.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The Startup shortcut is a shell link: COM on this thread, as the app has it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto windows = qelmor::platform::windows::CreateWindowsApi(qelmor::platform::windows::Backend::win32);
    int status = 1;
    if (windows)
        status = qelmor::tools::runCleanup(*windows, std::vector<std::string>(argv + 1, argv + argc));
    windows.reset();
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
