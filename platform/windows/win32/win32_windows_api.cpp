// The Win32 backend: WindowsApi over the real calls.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

namespace qelmor::platform::windows::win32 {

void KeepLastError() {
    windows::SetLastError(static_cast<uint32_t>(::GetLastError()));
}

namespace {

class Win32WindowsApi final : public WindowsApi {
public:
    Backend backend() const override { return Backend::win32; }

    DisplayConfigApi& displayConfig() override { return *displayConfig_; }
    MonitorConfigApi& monitorConfig() override { return *monitorConfig_; }
    ColorProfileApi& colorProfile() override { return *colorProfile_; }
    FileApi& files() override { return *files_; }
    RegistryApi& registry() override { return *registry_; }
    ShellApi& shell() override { return *shell_; }
    ProcessApi& processes() override { return *processes_; }
    HotkeyApi& hotkeys() override { return *hotkeys_; }

    // Windows itself sends WM_DISPLAYCHANGE to the runner's window.
    DisplayChangeSubscription subscribeDisplayChange(DisplayChangeHandler) override { return {}; }

    DeviceSetupApi& deviceSetup() override { return *deviceSetup_; }
    PowerApi& power() override { return *power_; }
    // Windows itself sends WM_POWERBROADCAST to the runner's window.
    PowerEventSubscription subscribePowerEvent(PowerEventHandler) override { return {}; }

private:
    std::unique_ptr<DisplayConfigApi> displayConfig_ = CreateWin32DisplayConfigApi();
    std::unique_ptr<MonitorConfigApi> monitorConfig_ = CreateWin32MonitorConfigApi();
    std::unique_ptr<ColorProfileApi> colorProfile_ = CreateWin32ColorProfileApi();
    std::unique_ptr<FileApi> files_ = CreateWin32FileApi();
    std::unique_ptr<RegistryApi> registry_ = CreateWin32RegistryApi();
    std::unique_ptr<ShellApi> shell_ = CreateWin32ShellApi();
    std::unique_ptr<ProcessApi> processes_ = CreateWin32ProcessApi();
    std::unique_ptr<DeviceSetupApi> deviceSetup_ = CreateWin32DeviceSetupApi();
    std::unique_ptr<PowerApi> power_ = CreateWin32PowerApi();
    std::unique_ptr<HotkeyApi> hotkeys_ = CreateWin32HotkeyApi();
};

} // namespace

std::unique_ptr<WindowsApi> CreateWin32WindowsApi() {
    return std::make_unique<Win32WindowsApi>();
}

} // namespace qelmor::platform::windows::win32
