#pragma once

#include "platform/windows/registry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::runner {

// DWMWINDOWATTRIBUTE values (dwmapi.h, Windows 11 SDK; older MinGW headers stop before 20).
inline constexpr uint32_t kDwmUseImmersiveDarkMode = 20;
inline constexpr uint32_t kDwmCaptionColor = 35;
inline constexpr uint32_t kDwmTextColor = 36;

// COLORREF is 0x00BBGGRR: pale blue #EAF6FF caption, near-black #1A1C1E text.
inline constexpr uint32_t kCaptionColor = 0x00FFF6EA;
inline constexpr uint32_t kCaptionTextColor = 0x001E1C1A;

// Where Windows keeps the apps' light/dark choice (HKEY_CURRENT_USER).
inline constexpr char16_t kPersonalizeKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr char16_t kAppsUseLightThemeValue[] = u"AppsUseLightTheme";

// One DwmSetWindowAttribute call: a 4-byte value (BOOL or COLORREF).
struct DwmAttribute {
    uint32_t attribute = 0;
    uint32_t value = 0;

    friend bool operator==(const DwmAttribute&, const DwmAttribute&) = default;
};

// The title-bar attributes to set, in order. Dark mode follows the user's
// app theme only when it could be read (a failed read leaves the attribute
// as it was); the caption colours are fixed and always set.
std::vector<DwmAttribute> titleBarAttributes(std::optional<uint32_t> appsUseLightTheme);

// The DWORD "AppsUseLightTheme" of the current user (RegGetValueW restricted
// to REG_DWORD); nothing when it is missing, of another type or unreadable.
std::optional<uint32_t> readAppsUseLightTheme(platform::windows::RegistryApi& registry);

} // namespace qelmor::runner
