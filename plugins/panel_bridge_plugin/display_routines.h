#pragma once

#include "plugins/common/monitor_identity.h"
#include "plugins/common/result.h"
#include "plugins/panel_bridge_plugin/display_record.h"

#include "platform/windows/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelmor::platform::windows {
class WindowsApi;
}

namespace qelmor::plugins::panel_bridge {

using platform::windows::WindowsApi;

// Every routine here goes to Windows through the seam only, runs on the
// platform thread, and keeps nothing between calls.

// --- Enumeration ---------------------------------------------------------

// The attached adapter outputs in enumeration order; empty when the very
// first adapter query fails. Never fails otherwise: outputs whose current
// mode cannot be read are left out.
std::vector<DisplayRecord> EnumerateDisplays(WindowsApi& windows);

// Name, vendorId and productId from the monitors of the record's output.
void ResolveMonitorIdentity(WindowsApi& windows, DisplayRecord& record);

// Every monitor listed on the output of that GDI device name, in order, by
// Plug and Play identity (both halves absent when the device id has none).
std::vector<MonitorIdentity> ListOutputMonitors(WindowsApi& windows, const std::u16string& deviceName);

// The friendly name the display configuration reports for the monitor
// behind each GDI device name (first active path that yields one), from one
// walk of the active paths.
using FriendlyMonitorNames = std::unordered_map<std::u16string, std::u16string>;
FriendlyMonitorNames LookupFriendlyMonitorNames(WindowsApi& windows);

// --- Identity across ports ----------------------------------------------------

// The first monitor of one display's output: its device-interface path and
// the EDID Windows holds for it (empty when none could be read).
struct DisplayEdid {
    std::u16string monitorDevicePath;
    std::vector<uint8_t> edid;
};

// One entry per display, in the order given, from one walk of the monitor
// devices.
std::vector<DisplayEdid> ReadDisplayEdids(WindowsApi& windows, const std::vector<DisplayRecord>& displays);

// Sets each display's identity from its EDID (or its PnP id), tie-broken
// within the list. Returns what it read.
std::vector<DisplayEdid> AttachIdentities(WindowsApi& windows, std::vector<DisplayRecord>& displays);

// --- DDC/CI ------------------------------------------------------------------

// The HMONITOR whose device name is the record's (exact, case-sensitive).
std::optional<platform::windows::MonitorHandle> FindMonitorHandle(WindowsApi& windows,
                                                                  const DisplayRecord& record);

struct VcpFeatureReading {
    int64_t vcpCode = 0; // as requested; the monitor saw its low byte
    uint32_t currentValue = 0;
    uint32_t maximumValue = 0;
    int32_t codeType = 0; // 0 momentary, 1 set parameter
};

struct RotationReading {
    int64_t vcpCode = 0;
    uint32_t rawValue = 0;
    uint32_t maximumValue = 0;
    int32_t rotation = 0;
    int32_t codeType = 0;
};

Result<VcpFeatureReading> ReadVcpFeature(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode);
Status WriteVcpFeature(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode, int64_t value);
Result<RotationReading> ReadDdcCiRotation(WindowsApi& windows, const DisplayRecord& record, int64_t vcpCode);
// The capabilities string of the first physical monitor that gives one, up
// to its NUL.
Result<std::string> ReadCapabilitiesString(WindowsApi& windows, const DisplayRecord& record);

// --- Windows orientation and scale --------------------------------------------

Status ApplyWindowsRotation(WindowsApi& windows, const DisplayRecord& record, int64_t degrees);
Status ApplyDisplayScale(WindowsApi& windows, const DisplayRecord& record, int64_t percent);

} // namespace qelmor::plugins::panel_bridge
