// Forwarders of HotkeyApi: RegisterHotKey / UnregisterHotKey (user32).

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

namespace qelmor::platform::windows::win32 {
namespace {

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

class Win32Hotkeys final : public HotkeyApi {
public:
    bool RegisterHotKey(WindowHandle hWnd, int id, uint32_t fsModifiers, uint32_t vk) override {
        const bool ok = ::RegisterHotKey(ToHwnd(hWnd), id, fsModifiers, vk) != FALSE;
        if (!ok) KeepLastError();
        return ok;
    }
    bool UnregisterHotKey(WindowHandle hWnd, int id) override {
        const bool ok = ::UnregisterHotKey(ToHwnd(hWnd), id) != FALSE;
        if (!ok) KeepLastError();
        return ok;
    }
};

} // namespace

std::unique_ptr<HotkeyApi> CreateWin32HotkeyApi() {
    return std::make_unique<Win32Hotkeys>();
}

} // namespace qelmor::platform::windows::win32
