// Forwarders of PowerApi to user32.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

namespace qelmor::platform::windows::win32 {
namespace {

class Win32PowerApi final : public PowerApi {
public:
    PowerNotifyHandle RegisterPowerSettingNotification(WindowHandle hRecipient, const Guid& PowerSettingGuid,
                                                       uint32_t Flags) override {
        GUID setting;
        setting.Data1 = PowerSettingGuid.Data1;
        setting.Data2 = PowerSettingGuid.Data2;
        setting.Data3 = PowerSettingGuid.Data3;
        for (std::size_t i = 0; i < 8; ++i)
            setting.Data4[i] = PowerSettingGuid.Data4[i];
        HPOWERNOTIFY handle = ::RegisterPowerSettingNotification(
            reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(hRecipient)), &setting, Flags);
        if (handle == nullptr) {
            KeepLastError();
            return PowerNotifyHandle{};
        }
        return PowerNotifyHandle{reinterpret_cast<std::uintptr_t>(handle)};
    }

    bool UnregisterPowerSettingNotification(PowerNotifyHandle Handle) override {
        if (!::UnregisterPowerSettingNotification(
                reinterpret_cast<HPOWERNOTIFY>(static_cast<std::uintptr_t>(Handle)))) {
            KeepLastError();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<PowerApi> CreateWin32PowerApi() {
    return std::make_unique<Win32PowerApi>();
}

} // namespace qelmor::platform::windows::win32
