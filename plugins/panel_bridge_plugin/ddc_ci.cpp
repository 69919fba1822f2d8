/*
 * Talks to monitors over DDC/CI: reads and writes single VCP features, reads the rotation and
 * fetches the capabilities string. The public read and write routines hand a lambda to
 * WithPhysicalMonitors, which finds the HMONITOR for the display record, opens its physical
 * monitors, runs the lambda and releases them again. One HMONITOR can stand for several physical
 * monitors, so each lambda tries them in turn and returns the first usable answer. If none gives
 * one, a message remembered during the loop becomes the error.
 */
#include "plugins/panel_bridge_plugin/display_routines.h"
#include "plugins/panel_bridge_plugin/vcp_rotation.h"

#include "plugins/common/mccs_capabilities.h"

#include "platform/windows/windows_api.h"

#include <algorithm>
#include <span>
#include <vector>

namespace qelmor::plugins::panel_bridge {

namespace win = platform::windows;

namespace {

// MCCS addresses a feature with one byte; a wider code keeps its low byte.
uint8_t VcpAddress(int64_t vcpCode) {
    // 0x1AA is sent as 0xAA, for example. Readings returned to the caller still carry the code as
    // it was passed in, not the shortened one.
    return static_cast<uint8_t>(vcpCode & 0xFF);
}

// Hands the physical monitors back to dxva2 when the operation ends, however it ends.
class PhysicalMonitorRelease {
public:
    PhysicalMonitorRelease(win::MonitorConfigApi& dxva2, const std::vector<win::PhysicalMonitor>& monitors)
        : dxva2_(dxva2), monitors_(monitors) {}
    ~PhysicalMonitorRelease() {
        dxva2_.DestroyPhysicalMonitors(static_cast<uint32_t>(monitors_.size()), monitors_.data());
    }
    PhysicalMonitorRelease(const PhysicalMonitorRelease&) = delete;
    PhysicalMonitorRelease& operator=(const PhysicalMonitorRelease&) = delete;

private:
    win::MonitorConfigApi& dxva2_;
    // Held by reference, so the vector must outlive this object and must not be resized while it
    // exists.
    const std::vector<win::PhysicalMonitor>& monitors_;
};

// Opens the physical monitors behind the record's HMONITOR, runs `loop` over
// them in the order dxva2 returned them, and releases them.
template <typename T, typename Loop>
Result<T> WithPhysicalMonitors(WindowsApi& windows, const DisplayRecord& record, Loop loop) {
    // The handle is looked up afresh for each operation and not kept, since Windows may hand out
    // different monitor handles after the display layout changes.
    const auto monitor = FindMonitorHandle(windows, record);
    if (!monitor) return Result<T>::failure("Unable to find HMONITOR for display");
    win::MonitorConfigApi& dxva2 = windows.monitorConfig();
    uint32_t count = 0;
    // A count of 0 is treated as failure, so the loops below always see at least one monitor and
    // have set a message by the time they give up.
    if (!dxva2.GetNumberOfPhysicalMonitorsFromHMONITOR(*monitor, &count) || count == 0)
        return Result<T>::failure(win::WithWin32Error("Unable to get physical monitor count"));
    std::vector<win::PhysicalMonitor> monitors(count);
    if (!dxva2.GetPhysicalMonitorsFromHMONITOR(*monitor, count, monitors.data()))
        return Result<T>::failure(win::WithWin32Error("Unable to get physical monitors"));
    // Created only after the monitors were opened, so a failed open releases nothing. It is
    // declared after the vector and thus destroyed before it, while the handles are still
    // readable.
    const PhysicalMonitorRelease release(dxva2, monitors);
    // The result is built before the release runs, so messages made inside the loop still report
    // the error of the failed DDC/CI call. The span and its handles are invalid afterwards and
    // must not be kept in the result.
    return loop(dxva2, std::span<const win::PhysicalMonitor>(monitors));
}

struct RawReading {
    uint32_t current = 0;
    uint32_t maximum = 0;
    int32_t codeType = 0;
};

// Clears `reading` first, so nothing from an earlier monitor carries over. On false the caller
// should build its message at once, before another call replaces the last Win32 error.
bool ReadOne(win::MonitorConfigApi& dxva2, const win::PhysicalMonitor& monitor, int64_t vcpCode,
             RawReading& reading) {
    win::McVcpCodeType codeType = win::McVcpCodeType::momentary;
    reading = RawReading{};
    if (!dxva2.GetVCPFeatureAndVCPFeatureReply(monitor.hPhysicalMonitor, VcpAddress(vcpCode), &codeType,
                                               &reading.current, &reading.maximum))
        return false;
    reading.codeType = static_cast<int32_t>(codeType);
    return true;
}

constexpr const char* kReadFailed = "Unable to read DDC/CI VCP feature";

} // namespace

std::optional<platform::windows::MonitorHandle> FindMonitorHandle(WindowsApi& windows,
                                                                  const DisplayRecord& record) {
    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    // The monitor info is read after the enumeration rather than inside its
    // callback, so no call re-enters the display configuration mid-walk.
    std::vector<win::MonitorHandle> monitors;
    displayConfig.EnumDisplayMonitors([&monitors](win::MonitorHandle monitor, const win::RectL&) {
        monitors.push_back(monitor);
        // Returning true keeps the enumeration going, so all monitors are collected.
        return true;
    });
    for (win::MonitorHandle monitor : monitors) {
        win::MonitorInfoEx info;
        // Windows tells by this size that the extended record is wanted, the one that includes the
        // device name compared below.
        info.cbSize = win::kMonitorInfoExSize;
        // A monitor whose info cannot be read is passed over, since it may not be the one sought.
        if (displayConfig.GetMonitorInfoW(monitor, &info) && info.szDevice == record.deviceName)
            return monitor;
    }
    return std::nullopt;
}

Result<VcpFeatureReading> ReadVcpFeature(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode) {
    using R = Result<VcpFeatureReading>;
    return WithPhysicalMonitors<VcpFeatureReading>(
        windows, record,
        [vcpCode](win::MonitorConfigApi& dxva2, std::span<const win::PhysicalMonitor> monitors) {
            std::string message;
            for (const win::PhysicalMonitor& monitor : monitors) {
                RawReading raw;
                if (ReadOne(dxva2, monitor, vcpCode, raw))
                    return R(VcpFeatureReading{vcpCode, raw.current, raw.maximum, raw.codeType});
                // Keeps the first failure only: with two silent monitors, the error of the first
                // is reported. A later success discards it.
                if (message.empty()) message = win::WithWin32Error(kReadFailed);
            }
            return R::failure(message);
        });
}

Status WriteVcpFeature(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode, int64_t value) {
    return WithPhysicalMonitors<Done>(
        windows, record,
        [vcpCode, value](win::MonitorConfigApi& dxva2, std::span<const win::PhysicalMonitor> monitors) {
            std::string message;
            for (const win::PhysicalMonitor& monitor : monitors) {
                // No clamping: the monitor judges the value. A write is not read back.
                if (dxva2.SetVCPFeature(monitor.hPhysicalMonitor, VcpAddress(vcpCode),
                                        static_cast<uint32_t>(value)))
                    return Succeeded();
                if (message.empty()) message = win::WithWin32Error("Unable to set DDC/CI VCP feature");
            }
            return Status::failure(message);
        });
}

Result<RotationReading> ReadDdcCiRotation(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode) {
    using R = Result<RotationReading>;
    return WithPhysicalMonitors<RotationReading>(
        windows, record,
        [vcpCode](win::MonitorConfigApi& dxva2, std::span<const win::PhysicalMonitor> monitors) {
            std::string message;
            for (const win::PhysicalMonitor& monitor : monitors) {
                RawReading raw;
                if (!ReadOne(dxva2, monitor, vcpCode, raw)) {
                    // Never overwrites a message already set. If the first monitor is silent, the
                    // second answers with an unknown value and the third is silent, the unknown
                    // value is what gets reported.
                    if (message.empty()) message = win::WithWin32Error(kReadFailed);
                    continue;
                }
                // An unknown value does not end the search; a later monitor can still supply a
                // rotation that is recognized.
                if (const auto rotation = RotationFromVcpValue(raw.current))
                    return R(RotationReading{vcpCode, raw.current, raw.maximum, *rotation, raw.codeType});
                // A monitor that answers with an unknown value says more than
                // one that does not answer: this message wins.
                message = "DDC/CI rotation value is not recognized";
            }
            return R::failure(message);
        });
}

Result<std::string> ReadCapabilitiesString(WindowsApi& windows, const DisplayRecord& record) {
    using R = Result<std::string>;
    return WithPhysicalMonitors<std::string>(
        windows, record, [](win::MonitorConfigApi& dxva2, std::span<const win::PhysicalMonitor> monitors) {
            std::string message;
            for (const win::PhysicalMonitor& monitor : monitors) {
                uint32_t length = 0;
                // The length has to be asked for first, because it sets the size of the buffer for
                // the request that follows.
                if (!dxva2.GetCapabilitiesStringLength(monitor.hPhysicalMonitor, &length)) {
                    if (message.empty())
                        message = win::WithWin32Error("Unable to get DDC/CI capabilities string length");
                    continue;
                }
                // A length past any real string is a broken reply, not a
                // buffer to allocate.
                if (length == 0 || length > mccs::kMaxInput + 1) {
                    if (message.empty())
                        message = "DDC/CI capabilities string length " + std::to_string(length) +
                                  " is not plausible";
                    continue;
                }
                std::string text(length, '\0');
                if (!dxva2.CapabilitiesRequestAndCapabilitiesReply(monitor.hPhysicalMonitor, text.data(),
                                                                   length)) {
                    if (message.empty())
                        message = win::WithWin32Error("Unable to read DDC/CI capabilities string");
                    continue;
                }
                // Drops the NUL and anything after it: a length of 6 holding "(abc)" and a NUL
                // ends up as 5 characters. Without a NUL, find returns npos and the minimum leaves
                // the size unchanged.
                text.resize(std::min<std::size_t>(text.find('\0'), text.size()));
                return R(std::move(text));
            }
            return R::failure(message);
        });
}

} // namespace qelmor::plugins::panel_bridge
