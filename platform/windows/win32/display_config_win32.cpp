// Forwarders of DisplayConfigApi to user32.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/conversions.h"
#include "platform/windows/win32/win32_headers.h"

#include <cstring>
#include <exception>
#include <vector>

namespace qelmor::platform::windows::win32 {
namespace {

// DisplayConfigSetDeviceInfo exists from Windows 7 on, but not every Win32
// implementation exports it (Wine 8 does not): a static import would stop the
// program from loading, so it is looked up when first needed.
using DisplayConfigSetDeviceInfoFn = LONG(WINAPI*)(DISPLAYCONFIG_DEVICE_INFO_HEADER*);

DisplayConfigSetDeviceInfoFn LookupDisplayConfigSetDeviceInfo() {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<DisplayConfigSetDeviceInfoFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "DisplayConfigSetDeviceInfo")));
}

// The packet in 8-byte aligned storage (the header holds a LUID), or empty
// when its size field disagrees with its length: Windows reads and writes as
// many bytes as the size field says.
std::vector<std::uint64_t> AlignedPacket(std::span<const std::byte> packet) {
    if (packet.size() < sizeof(DISPLAYCONFIG_DEVICE_INFO_HEADER)) return {};
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    std::memcpy(&header, packet.data(), sizeof header);
    if (header.size != packet.size()) return {};
    std::vector<std::uint64_t> storage((packet.size() + 7) / 8, 0);
    std::memcpy(storage.data(), packet.data(), packet.size());
    return storage;
}

struct MonitorEnumContext {
    const MonitorEnumProc* callback;
    std::exception_ptr failure;
};

BOOL CALLBACK MonitorEnumTrampoline(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
    auto* context = reinterpret_cast<MonitorEnumContext*>(data);
    // Nothing may unwind through user32's frames.
    try {
        const RectL monitorRect = rect ? ToRect(*rect) : RectL{};
        return (*context->callback)(static_cast<MonitorHandle>(reinterpret_cast<std::uintptr_t>(monitor)),
                                    monitorRect)
                   ? TRUE
                   : FALSE;
    } catch (...) {
        context->failure = std::current_exception();
        return FALSE;
    }
}

class Win32DisplayConfigApi final : public DisplayConfigApi {
public:
    bool EnumDisplayDevicesW(const char16_t* lpDevice, uint32_t iDevNum, DisplayDevice* lpDisplayDevice,
                             uint32_t dwFlags) override {
        DISPLAY_DEVICEW device{};
        device.cb =
            lpDisplayDevice && lpDisplayDevice->cb < sizeof device ? lpDisplayDevice->cb : sizeof device;
        if (!::EnumDisplayDevicesW(Wide(lpDevice), iDevNum, lpDisplayDevice ? &device : nullptr, dwFlags)) {
            KeepLastError();
            return false;
        }
        if (lpDisplayDevice) {
            lpDisplayDevice->DeviceName = FromField(device.DeviceName);
            lpDisplayDevice->DeviceString = FromField(device.DeviceString);
            lpDisplayDevice->StateFlags = device.StateFlags;
            lpDisplayDevice->DeviceID = FromField(device.DeviceID);
            lpDisplayDevice->DeviceKey = FromField(device.DeviceKey);
        }
        return true;
    }

    bool EnumDisplaySettingsExW(const char16_t* lpszDeviceName, uint32_t iModeNum, DevMode* lpDevMode,
                                uint32_t dwFlags) override {
        DEVMODEW mode{};
        mode.dmSize = lpDevMode && lpDevMode->dmSize < sizeof mode ? lpDevMode->dmSize : sizeof mode;
        mode.dmDriverExtra = 0;
        if (!::EnumDisplaySettingsExW(Wide(lpszDeviceName), iModeNum, lpDevMode ? &mode : nullptr, dwFlags)) {
            KeepLastError();
            return false;
        }
        if (lpDevMode) *lpDevMode = FromDevMode(mode);
        return true;
    }

    int32_t ChangeDisplaySettingsExW(const char16_t* lpszDeviceName, const DevMode* lpDevMode,
                                     uint32_t dwflags) override {
        DEVMODEW mode{};
        if (lpDevMode) mode = ToDevMode(*lpDevMode);
        const LONG result = ::ChangeDisplaySettingsExW(Wide(lpszDeviceName), lpDevMode ? &mode : nullptr,
                                                       nullptr, dwflags, nullptr);
        if (result != DISP_CHANGE_SUCCESSFUL) KeepLastError();
        return result;
    }

    bool EnumDisplayMonitors(const MonitorEnumProc& lpfnEnum) override {
        MonitorEnumContext context{&lpfnEnum, nullptr};
        const BOOL ok = ::EnumDisplayMonitors(nullptr, nullptr, MonitorEnumTrampoline,
                                              reinterpret_cast<LPARAM>(&context));
        if (context.failure) std::rethrow_exception(context.failure);
        if (!ok) KeepLastError();
        return ok != FALSE;
    }

    bool GetMonitorInfoW(MonitorHandle hMonitor, MonitorInfoEx* lpmi) override {
        MONITORINFOEXW info{};
        // Windows accepts exactly the two documented sizes and fails others;
        // the buffer is the larger record either way.
        info.cbSize = lpmi ? lpmi->cbSize : 0;
        if (info.cbSize > sizeof info) info.cbSize = 0;
        if (!::GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(hMonitor)),
                               lpmi ? reinterpret_cast<MONITORINFO*>(&info) : nullptr)) {
            KeepLastError();
            return false;
        }
        lpmi->rcMonitor = ToRect(info.rcMonitor);
        lpmi->rcWork = ToRect(info.rcWork);
        lpmi->dwFlags = info.dwFlags;
        if (lpmi->cbSize >= sizeof(MONITORINFOEXW)) lpmi->szDevice = FromField(info.szDevice);
        return true;
    }

    int32_t GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* numPathArrayElements,
                                        uint32_t* numModeInfoArrayElements) override {
        UINT32 paths = 0;
        UINT32 modes = 0;
        const LONG result = ::GetDisplayConfigBufferSizes(flags, numPathArrayElements ? &paths : nullptr,
                                                          numModeInfoArrayElements ? &modes : nullptr);
        if (result == ERROR_SUCCESS) {
            if (numPathArrayElements) *numPathArrayElements = paths;
            if (numModeInfoArrayElements) *numModeInfoArrayElements = modes;
        }
        return result;
    }

    int32_t QueryDisplayConfig(uint32_t flags, uint32_t* numPathArrayElements,
                               DisplayConfigPathInfo* pathArray, uint32_t* numModeInfoArrayElements,
                               DisplayConfigModeInfo* modeInfoArray, uint32_t* currentTopologyId) override {
        UINT32 pathCount = numPathArrayElements ? *numPathArrayElements : 0;
        UINT32 modeCount = numModeInfoArrayElements ? *numModeInfoArrayElements : 0;
        std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathArray ? pathCount : 0);
        std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeInfoArray ? modeCount : 0);
        DISPLAYCONFIG_TOPOLOGY_ID topology{};
        const LONG result = ::QueryDisplayConfig(
            flags, numPathArrayElements ? &pathCount : nullptr, pathArray ? paths.data() : nullptr,
            numModeInfoArrayElements ? &modeCount : nullptr, modeInfoArray ? modes.data() : nullptr,
            currentTopologyId ? &topology : nullptr);
        if (result != ERROR_SUCCESS) return result;
        if (numPathArrayElements) *numPathArrayElements = pathCount;
        if (numModeInfoArrayElements) *numModeInfoArrayElements = modeCount;
        for (UINT32 i = 0; pathArray && i < pathCount && i < paths.size(); ++i)
            pathArray[i] = FromPath(paths[i]);
        for (UINT32 i = 0; modeInfoArray && i < modeCount && i < modes.size(); ++i)
            modeInfoArray[i] = FromModeInfo(modes[i]);
        if (currentTopologyId) *currentTopologyId = static_cast<uint32_t>(topology);
        return result;
    }

    int32_t DisplayConfigGetDeviceInfo(std::span<std::byte> packet) override {
        std::vector<std::uint64_t> storage = AlignedPacket(packet);
        if (storage.empty()) return ERROR_INVALID_PARAMETER;
        const LONG result =
            ::DisplayConfigGetDeviceInfo(reinterpret_cast<DISPLAYCONFIG_DEVICE_INFO_HEADER*>(storage.data()));
        if (result == ERROR_SUCCESS) std::memcpy(packet.data(), storage.data(), packet.size());
        return result;
    }

    int32_t DisplayConfigSetDeviceInfo(std::span<const std::byte> packet) override {
        static const DisplayConfigSetDeviceInfoFn setDeviceInfo = LookupDisplayConfigSetDeviceInfo();
        // Missing: fail as the lookup did.
        if (!setDeviceInfo) return static_cast<int32_t>(kErrorProcNotFound);
        std::vector<std::uint64_t> storage = AlignedPacket(packet);
        if (storage.empty()) return ERROR_INVALID_PARAMETER;
        return setDeviceInfo(reinterpret_cast<DISPLAYCONFIG_DEVICE_INFO_HEADER*>(storage.data()));
    }

    int32_t SetDisplayConfig(uint32_t numPathArrayElements, const DisplayConfigPathInfo* pathArray,
                             uint32_t numModeInfoArrayElements, const DisplayConfigModeInfo* modeInfoArray,
                             uint32_t flags) override {
        std::vector<DISPLAYCONFIG_PATH_INFO> paths;
        std::vector<DISPLAYCONFIG_MODE_INFO> modes;
        if (pathArray)
            for (uint32_t i = 0; i < numPathArrayElements; ++i)
                paths.push_back(ToPath(pathArray[i]));
        if (modeInfoArray)
            for (uint32_t i = 0; i < numModeInfoArrayElements; ++i)
                modes.push_back(ToModeInfo(modeInfoArray[i]));
        return ::SetDisplayConfig(numPathArrayElements, pathArray ? paths.data() : nullptr,
                                  numModeInfoArrayElements, modeInfoArray ? modes.data() : nullptr, flags);
    }
};

} // namespace

std::unique_ptr<DisplayConfigApi> CreateWin32DisplayConfigApi() {
    return std::make_unique<Win32DisplayConfigApi>();
}

} // namespace qelmor::platform::windows::win32
