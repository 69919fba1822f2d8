#include "tests/platform/contract/backend.h"

#include <windows.h>

#include <objbase.h>

namespace qelmor::platform::windows::contract {

std::unique_ptr<WindowsApi> CreateBackendUnderTest() {
    // The shell-link calls need COM on the calling thread, as the runner's
    // main thread has it.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    return CreateWindowsApi(Backend::win32);
}

WindowHandle CreateTestWindow() {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return WindowHandle{reinterpret_cast<std::uintptr_t>(window)};
}

void DestroyTestWindow(WindowHandle window) {
    if (window != WindowHandle{}) DestroyWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)));
}

bool RunningUnderWine() {
    // Wine's ntdll exports wine_get_version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool Dxva2StandInLoaded() {
    // The stand-in exports its own marker beside the dxva2 functions.
    const HMODULE dxva2 = GetModuleHandleW(L"dxva2.dll");
    return dxva2 && GetProcAddress(dxva2, "QelmorDxva2StandIn") != nullptr;
}

} // namespace qelmor::platform::windows::contract
