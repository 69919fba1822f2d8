/*
 * Each override hands its arguments unchanged to the wrapped DisplayConfigApi and returns that
 * object's result as it is. The class holds no state but the reference to that object, so
 * forwarders can be stacked, one wrapping another. A probe's override can still reach the real
 * answer by calling the base version.
 */
#pragma once

// A DisplayConfigApi that passes every call to another one. Test probes
// derive from it and override only the calls they record or bend.

#include "platform/windows/display_config.h"

namespace qelmor::testing {

class ForwardingDisplayConfig : public platform::windows::DisplayConfigApi {
public:
    // Only a reference is kept: `inner` must outlive this object, and ownership stays with the
    // caller.
    explicit ForwardingDisplayConfig(platform::windows::DisplayConfigApi& inner) : inner_(inner) {}

    bool EnumDisplayDevicesW(const char16_t* device, uint32_t index, platform::windows::DisplayDevice* out,
                             uint32_t flags) override {
        return inner_.EnumDisplayDevicesW(device, index, out, flags);
    }
    bool EnumDisplaySettingsExW(const char16_t* device, uint32_t mode, platform::windows::DevMode* out,
                                uint32_t flags) override {
        return inner_.EnumDisplaySettingsExW(device, mode, out, flags);
    }
    int32_t ChangeDisplaySettingsExW(const char16_t* device, const platform::windows::DevMode* mode,
                                     uint32_t flags) override {
        return inner_.ChangeDisplaySettingsExW(device, mode, flags);
    }
    // The inner object makes the callbacks itself, so a probe that wants to hide or change
    // monitors has to pass on a wrapped `proc`.
    bool EnumDisplayMonitors(const platform::windows::MonitorEnumProc& proc) override {
        return inner_.EnumDisplayMonitors(proc);
    }
    bool GetMonitorInfoW(platform::windows::MonitorHandle monitor,
                         platform::windows::MonitorInfoEx* info) override {
        return inner_.GetMonitorInfoW(monitor, info);
    }
    int32_t GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* paths, uint32_t* modes) override {
        return inner_.GetDisplayConfigBufferSizes(flags, paths, modes);
    }
    // The counts are passed as the caller's own pointers, so what the inner object writes there
    // reaches the caller directly; a probe that bends the result must keep counts and arrays in
    // step.
    int32_t QueryDisplayConfig(uint32_t flags, uint32_t* pathCount,
                               platform::windows::DisplayConfigPathInfo* paths, uint32_t* modeCount,
                               platform::windows::DisplayConfigModeInfo* modes, uint32_t* topology) override {
        return inner_.QueryDisplayConfig(flags, pathCount, paths, modeCount, modes, topology);
    }
    // The span views the caller's bytes, so a reply is written in place and nothing is copied back
    // here.
    int32_t DisplayConfigGetDeviceInfo(std::span<std::byte> packet) override {
        return inner_.DisplayConfigGetDeviceInfo(packet);
    }
    int32_t DisplayConfigSetDeviceInfo(std::span<const std::byte> packet) override {
        return inner_.DisplayConfigSetDeviceInfo(packet);
    }
    int32_t SetDisplayConfig(uint32_t pathCount, const platform::windows::DisplayConfigPathInfo* paths,
                             uint32_t modeCount, const platform::windows::DisplayConfigModeInfo* modes,
                             uint32_t flags) override {
        return inner_.SetDisplayConfig(pathCount, paths, modeCount, modes, flags);
    }

protected:
    platform::windows::DisplayConfigApi& inner_;
};

} // namespace qelmor::testing
