/*
 * Turns the outputs attached to the desktop into DisplayRecords by joining what several Windows
 * calls say about the same GDI device name. EnumerateDisplays takes the geometry from each
 * output's current mode, has ResolveMonitorIdentity look up the monitor, and turns to friendly
 * names from the active paths when the monitor's name says little. It leaves the identity empty;
 * AttachIdentities fills that in as a second step, using EDIDs that ReadDisplayEdids returns in
 * the order of the records.
 */
#include "plugins/common/attached_outputs.h"
#include "plugins/common/display_identity.h"
#include "plugins/common/monitor_edid.h"
#include "plugins/panel_bridge_plugin/active_paths.h"
#include "plugins/panel_bridge_plugin/display_routines.h"

#include "platform/windows/display_config_packets.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

#include <algorithm>

namespace qelmor::plugins::panel_bridge {

namespace win = platform::windows;

// ERROR_SUCCESS as the display-configuration and registry calls return it (LONG).
constexpr int32_t kSuccess = 0;

ActivePaths QueryActivePaths(win::DisplayConfigApi& displayConfig) {
    ActivePaths result;
    uint32_t pathCount = 0;
    uint32_t modeCount = 0;
    // The first call gives the array sizes and the second fills the arrays. A display change
    // between the two can make the second fail, which is reported as Failure::query with no paths.
    if (displayConfig.GetDisplayConfigBufferSizes(win::kQdcOnlyActivePaths, &pathCount, &modeCount) !=
        kSuccess) {
        result.failure = ActivePaths::Failure::bufferSizes;
        return result;
    }
    // Never hand Windows a null array, even for a count of zero.
    result.paths.resize(std::max<uint32_t>(pathCount, 1));
    std::vector<win::DisplayConfigModeInfo> modes(std::max<uint32_t>(modeCount, 1));
    if (displayConfig.QueryDisplayConfig(win::kQdcOnlyActivePaths, &pathCount, result.paths.data(),
                                         &modeCount, modes.data(), nullptr) != kSuccess) {
        result.failure = ActivePaths::Failure::query;
        result.paths.clear();
        return result;
    }
    // The query overwrites pathCount with the number of paths it filled in. With none active, the
    // single element allocated above is dropped here, so callers do not mistake it for a path; the
    // min keeps resize from adding blank ones.
    result.paths.resize(std::min<std::size_t>(pathCount, result.paths.size()));
    return result;
}

FriendlyMonitorNames LookupFriendlyMonitorNames(WindowsApi& windows) {
    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    FriendlyMonitorNames names;
    const ActivePaths active = QueryActivePaths(displayConfig);
    // A failed query looks to the caller like monitors without friendly names, so it falls back in
    // the same way.
    if (active.failure != ActivePaths::Failure::none) return names;
    for (const win::DisplayConfigPathInfo& path : active.paths) {
        std::u16string sourceName;
        if (win::GetSourceDeviceName(displayConfig, path.sourceInfo.adapterId, path.sourceInfo.id,
                                     &sourceName) != kSuccess ||
            names.contains(sourceName))
            continue;
        // In a clone group several paths share the source; the first target
        // that reports a name wins.
        win::TargetDeviceName target;
        // A source whose target gives no name is not entered in the map, so a later path of the
        // same clone group still gets its turn.
        if (win::GetTargetDeviceName(displayConfig, path.targetInfo.adapterId, path.targetInfo.id, &target) ==
                kSuccess &&
            !target.monitorFriendlyDeviceName.empty())
            names.emplace(std::move(sourceName), std::move(target.monitorFriendlyDeviceName));
    }
    return names;
}

void ResolveMonitorIdentity(WindowsApi& windows, DisplayRecord& record) {
    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    // Walks the monitors by index until Windows has no more or ApplyMonitor accepts one. The final
    // 0 keeps DeviceID in its "MONITOR\..." form, from which the hardware id is parsed;
    // ReadDisplayEdids passes a flag to get a different form.
    for (uint32_t index = 0;; ++index) {
        win::DisplayDevice monitor;
        if (!displayConfig.EnumDisplayDevicesW(record.deviceName.c_str(), index, &monitor, 0)) return;
        if (ApplyMonitor(record, MonitorDevice{monitor.DeviceString, monitor.DeviceID})) return;
    }
}

std::vector<MonitorIdentity> ListOutputMonitors(WindowsApi& windows, const std::u16string& deviceName) {
    win::DisplayConfigApi& displayConfig = windows.displayConfig();
    std::vector<MonitorIdentity> monitors;
    for (uint32_t index = 0;; ++index) {
        win::DisplayDevice monitor;
        if (!displayConfig.EnumDisplayDevicesW(deviceName.c_str(), index, &monitor, 0)) return monitors;
        const auto hardwareId = HardwareIdOfDeviceId(monitor.DeviceID);
        const auto identity = hardwareId ? ParseHardwareId(*hardwareId) : std::nullopt;
        // A monitor whose id cannot be parsed still gets an entry, a blank one, so a position in
        // the result equals the index Windows lists that monitor under.
        monitors.push_back(identity.value_or(MonitorIdentity{}));
    }
}

std::vector<DisplayRecord> EnumerateDisplays(WindowsApi& windows) {
    std::vector<DisplayRecord> displays;
    // One walk of the active paths for all displays, made only when a display needs it.
    std::optional<FriendlyMonitorNames> friendlyNames;
    for (const AttachedOutput& output : ListAttachedOutputs(windows.displayConfig())) {
        const win::DevMode& mode = output.currentMode;
        DisplayRecord record;
        record.deviceName = output.adapter.DeviceName;
        record.displayId = output.displayId;
        record.x = mode.dmPosition.x;
        record.y = mode.dmPosition.y;
        record.width = mode.dmPelsWidth;
        record.height = mode.dmPelsHeight;
        record.isMain = (output.adapter.StateFlags & win::kDisplayDevicePrimaryDevice) != 0;
        record.rotation = RotationFromOrientation(mode.dmDisplayOrientation);

        ResolveMonitorIdentity(windows, record);
        if (IsUninformativeMonitorName(record.displayName)) {
            // The optional separates "not looked up yet" from "looked up and empty", so a failed
            // query is not repeated for each display. When the map has no entry for this device, a
            // generic name stays in place.
            if (!friendlyNames) friendlyNames = LookupFriendlyMonitorNames(windows);
            if (const auto found = friendlyNames->find(record.deviceName); found != friendlyNames->end())
                record.displayName = found->second;
        }
        // The adapter's description is the last resort, used only when neither the monitor nor the
        // active paths gave a name.
        if (record.displayName.empty()) record.displayName = output.adapter.DeviceString;
        displays.push_back(std::move(record));
    }
    return displays;
}

std::vector<DisplayEdid> ReadDisplayEdids(WindowsApi& windows, const std::vector<DisplayRecord>& displays) {
    // Sized up front so that entry i belongs to displays[i]. A display whose monitor cannot be
    // listed keeps an empty path and EDID instead of shifting the later ones.
    std::vector<DisplayEdid> result(displays.size());
    if (displays.empty()) return result;
    const MonitorEdids edids = ReadMonitorEdids(windows);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        win::DisplayDevice monitor;
        // With this flag DeviceID holds the device interface path, the key that ties a monitor to
        // its EDID. Only index 0 is asked for, so a display with several monitors gets the EDID of
        // the first.
        if (!windows.displayConfig().EnumDisplayDevicesW(displays[i].deviceName.c_str(), 0, &monitor,
                                                         win::kEddGetDeviceInterfaceName))
            continue;
        result[i].monitorDevicePath = monitor.DeviceID;
        // The lookup is exact, so the path is lower-cased for it, while the stored
        // monitorDevicePath keeps the case Windows gave.
        if (const auto found = edids.find(win::AsciiLower(monitor.DeviceID)); found != edids.end())
            result[i].edid = found->second;
    }
    return result;
}

std::vector<DisplayEdid> AttachIdentities(WindowsApi& windows, std::vector<DisplayRecord>& displays) {
    auto edids = ReadDisplayEdids(windows, displays);
    std::vector<IdentitySource> sources;
    sources.reserve(displays.size());
    for (std::size_t i = 0; i < displays.size(); ++i)
        sources.push_back({displays[i].deviceName, edids[i].edid,
                           MonitorIdentity{displays[i].vendorId, displays[i].productId}});
    // All displays go into one call, and identities[i] is moved into displays[i] below, so
    // AssignIdentities must return one identity per source in the same order.
    auto identities = AssignIdentities(sources);
    for (std::size_t i = 0; i < displays.size(); ++i)
        displays[i].identity = std::move(identities[i]);
    return edids;
}

} // namespace qelmor::plugins::panel_bridge
