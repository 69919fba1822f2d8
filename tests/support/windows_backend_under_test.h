#pragma once

// The Windows backend a seam test runs against: the simulation on Linux, the
// real Win32 calls in the MinGW lane (Wine's registry, files and shell links).

#include "platform/windows/windows_api.h"

#ifdef _WIN32
#include <windows.h>

#include <objbase.h>
#else
#include "platform/windows/sim/simulated_windows.h"
#endif

#include <memory>

namespace qelmor::tests {

inline std::unique_ptr<platform::windows::WindowsApi> windowsBackendUnderTest() {
#ifdef _WIN32
    // The shell-link calls need COM on the calling thread, as the runner's main thread has it.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    return platform::windows::CreateWindowsApi(platform::windows::Backend::win32);
#else
    return std::make_unique<platform::windows::sim::SimulatedWindows>();
#endif
}

} // namespace qelmor::tests
