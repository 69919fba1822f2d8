#pragma once

// Power notifications (user32): the system going to sleep and waking, and the
// console's displays turning off and on. Windows tells a window about both
// with WM_POWERBROADCAST: suspend and resume as the message's wParam, a power
// setting it registered for with RegisterPowerSettingNotification as
// PBT_POWERSETTINGCHANGE and a POWERBROADCAST_SETTING packet in lParam.

#include "platform/windows/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qelmor::platform::windows {

enum class PowerNotifyHandle : std::uintptr_t {}; // HPOWERNOTIFY

inline constexpr uint32_t kWmPowerBroadcast = 0x0218; // WM_POWERBROADCAST

// WM_POWERBROADCAST wParam values (winuser.h PBT_*).
inline constexpr uint32_t kPbtApmSuspend = 0x0004;         // PBT_APMSUSPEND
inline constexpr uint32_t kPbtApmResumeSuspend = 0x0007;   // PBT_APMRESUMESUSPEND: woken by the user
inline constexpr uint32_t kPbtApmResumeAutomatic = 0x0012; // PBT_APMRESUMEAUTOMATIC: sent on every wake
inline constexpr uint32_t kPbtPowerSettingChange = 0x8013; // PBT_POWERSETTINGCHANGE

// RegisterPowerSettingNotification flags: the recipient is a window handle.
inline constexpr uint32_t kDeviceNotifyWindowHandle = 0x0; // DEVICE_NOTIFY_WINDOW_HANDLE

// GUID_CONSOLE_DISPLAY_STATE {6FE69556-704A-47A0-8F24-C28D936FDA47}: a
// DWORD, 0 off, 1 on, 2 dimmed. Windows sends the current value at once on
// registration, then every change.
inline constexpr Guid kGuidConsoleDisplayState{
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
inline constexpr uint32_t kConsoleDisplayOff = 0;
inline constexpr uint32_t kConsoleDisplayOn = 1;
inline constexpr uint32_t kConsoleDisplayDimmed = 2;

// POWERBROADCAST_SETTING: GUID PowerSetting (16 bytes), DWORD DataLength,
// then DataLength bytes of data.
inline constexpr std::size_t kPowerBroadcastSettingHeaderSize = 20;

// What the program acts on. Dimmed displays count as on: a dimmed panel is
// still driven and answers DDC/CI.
enum class PowerEvent {
    suspend,
    resume,
    displaysOff,
    displaysOn,
};
using PowerEventHandler = std::function<void(PowerEvent)>;

// The event one WM_POWERBROADCAST carries, or nothing for the notices the
// program ignores (battery, AC line, other settings, a packet too short for
// what it declares). setting is the POWERBROADCAST_SETTING of a
// PBT_POWERSETTINGCHANGE, empty otherwise.
std::optional<PowerEvent> DecodePowerBroadcast(uint32_t wParam, std::span<const std::byte> setting);

class PowerApi {
public:
    virtual ~PowerApi() = default;

    // A null handle with the last error set on failure.
    virtual PowerNotifyHandle RegisterPowerSettingNotification(WindowHandle hRecipient,
                                                               const Guid& PowerSettingGuid,
                                                               uint32_t Flags) = 0;
    virtual bool UnregisterPowerSettingNotification(PowerNotifyHandle Handle) = 0;
};

} // namespace qelmor::platform::windows
