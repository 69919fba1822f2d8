#pragma once

// The Win32 backend's areas, each a thin forwarder to the real calls.

#include "platform/windows/windows_api.h"

#include <memory>

namespace qelmor::platform::windows::win32 {

std::unique_ptr<DisplayConfigApi> CreateWin32DisplayConfigApi();
std::unique_ptr<MonitorConfigApi> CreateWin32MonitorConfigApi();
std::unique_ptr<ColorProfileApi> CreateWin32ColorProfileApi();
std::unique_ptr<FileApi> CreateWin32FileApi();
std::unique_ptr<RegistryApi> CreateWin32RegistryApi();
std::unique_ptr<ShellApi> CreateWin32ShellApi();
std::unique_ptr<ProcessApi> CreateWin32ProcessApi();
std::unique_ptr<DeviceSetupApi> CreateWin32DeviceSetupApi();
std::unique_ptr<PowerApi> CreateWin32PowerApi();
std::unique_ptr<HotkeyApi> CreateWin32HotkeyApi();

} // namespace qelmor::platform::windows::win32
