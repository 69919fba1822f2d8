#include "plugins/panel_bridge_plugin/active_paths.h"

#include "contracts/panel_bridge_display.h"
#include "plugins/panel_bridge_plugin/display_routines.h"
#include "plugins/panel_bridge_plugin/display_scale.h"

#include "platform/windows/display_config_packets.h"
#include "platform/windows/windows_api.h"

#include <array>
#include <utility>

namespace qelmor::plugins::panel_bridge {

namespace win = platform::windows;

// ERROR_SUCCESS as the display-configuration and registry calls return it (LONG).
constexpr int32_t kSuccess = 0;

namespace {

std::optional<uint32_t> OrientationForDegrees(int64_t degrees) {
    switch (degrees) {
    case 0:
        return win::kDmdoDefault;
    case 90:
        return win::kDmdo90;
    case 180:
        return win::kDmdo180;
    case 270:
        return win::kDmdo270;
    default:
        return std::nullopt;
    }
}

std::string WithCode(const char* message, int32_t code) {
    return std::string(message) + std::to_string(code) + ")";
}

// HKCU\Control Panel\Desktop\PerMonitorSettings\<key>: where Windows keeps a
// monitor's chosen scale ("DpiValue", relative step) across sign-ins.
Status PersistScaleStep(WindowsApi& windows, const std::u16string& monitorKey, int32_t relativeStep) {
    win::RegistryApi& registry = windows.registry();
    const std::u16string path = u"Control Panel\\Desktop\\PerMonitorSettings\\" + monitorKey;
    win::RegistryKey key{};
    const int32_t opened = registry.RegCreateKeyExW(
        win::kHkeyCurrentUser, path.c_str(), win::kRegOptionNonVolatile, win::kKeySetValue, &key, nullptr);
    if (opened != kSuccess)
        return Status::failure(WithCode("Unable to open display scale persistence key (code ", opened));
    // REG_DWORD: four little-endian bytes; a negative step keeps its
    // two's-complement bits.
    const auto bits = static_cast<uint32_t>(relativeStep);
    const std::array<uint8_t, 4> data{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                      static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    int32_t written = registry.RegSetValueExW(key, u"DpiValue", win::kRegDword, data.data(),
                                              static_cast<uint32_t>(data.size()));
    if (written == kSuccess) written = registry.RegFlushKey(key);
    registry.RegCloseKey(key);
    if (written != kSuccess)
        return Status::failure(WithCode("Unable to persist display scale (registry code ", written));
    return Succeeded();
}

} // namespace

Status ApplyWindowsRotation(WindowsApi& windows, const DisplayRecord& record, int64_t degrees) {
    const auto orientation = OrientationForDegrees(degrees);
    if (!orientation) return Status::failure(contracts::panel_bridge_display::error::kRotationNotAllowed);
    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    win::DevMode mode;
    mode.dmSize = win::kDevModeSize;
    if (!displayConfig.EnumDisplaySettingsExW(record.deviceName.c_str(), win::kEnumCurrentSettings, &mode, 0))
        return Status::failure(
            win::WithWin32Error(contracts::panel_bridge_display::error::kCurrentSettingsUnreadable));
    // Odd DMDO values are portrait: crossing between landscape and portrait
    // swaps the mode's width and height.
    if (((*orientation ^ mode.dmDisplayOrientation) & 1u) != 0)
        std::swap(mode.dmPelsWidth, mode.dmPelsHeight);
    mode.dmDisplayOrientation = *orientation;
    mode.dmFields = win::kDmDisplayOrientation | win::kDmPelsWidth | win::kDmPelsHeight;
    const int32_t changed =
        displayConfig.ChangeDisplaySettingsExW(record.deviceName.c_str(), &mode, win::kCdsUpdateRegistry);
    if (changed != win::kDispChangeSuccessful)
        return Status::failure("ChangeDisplaySettingsEx failed with code " + std::to_string(changed));
    return Succeeded();
}

Status ApplyDisplayScale(WindowsApi& windows, const DisplayRecord& record, int64_t percent) {
    const auto absoluteStep = AbsoluteScaleStep(percent);
    if (!absoluteStep) return Status::failure(contracts::panel_bridge_display::error::kScaleNotSupported);

    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    const ActivePaths active = QueryActivePaths(displayConfig);
    if (active.failure == ActivePaths::Failure::bufferSizes)
        return Status::failure("Unable to read active display configuration");
    if (active.failure == ActivePaths::Failure::query)
        return Status::failure("Unable to query active display configuration");

    const win::DisplayConfigPathInfo* path = nullptr;
    for (const win::DisplayConfigPathInfo& candidate : active.paths) {
        std::u16string sourceName;
        if (win::GetSourceDeviceName(displayConfig, candidate.sourceInfo.adapterId, candidate.sourceInfo.id,
                                     &sourceName) == kSuccess &&
            sourceName == record.deviceName) {
            path = &candidate;
            break;
        }
    }
    if (path == nullptr) return Status::failure("No active display path matched the requested display");

    win::DpiScaleSteps steps;
    if (win::GetDpiScaleSteps(displayConfig, path->sourceInfo.adapterId, path->sourceInfo.id, &steps) !=
        kSuccess)
        return Status::failure("Unable to read display scale");
    const auto target =
        RelativeScaleStep(*absoluteStep, ScaleSteps{steps.minimum, steps.current, steps.maximum});
    if (!target) return Status::failure("Requested display scale is outside the supported range");
    if (*target != steps.current && win::SetDpiScaleStep(displayConfig, path->sourceInfo.adapterId,
                                                         path->sourceInfo.id, *target) != kSuccess)
        return Status::failure("Unable to set display scale");

    // From here on the live scale has changed; a failure still reports failure.
    std::u16string monitorKey;
    const int32_t keyResult = win::GetMonitorUniqueName(displayConfig, path->targetInfo.adapterId,
                                                        path->targetInfo.id, &monitorKey);
    if (keyResult != kSuccess)
        return Status::failure(WithCode("Unable to get display persistence key (code ", keyResult));
    if (monitorKey.empty()) return Status::failure("Display persistence key is empty");
    return PersistScaleStep(windows, monitorKey, *target);
}

} // namespace qelmor::plugins::panel_bridge
