#pragma once

// The state of a simulated Windows desktop. A World is plain data: scenario
// files describe one, SimulatedWindows runs one, and tests edit one through
// SimulatedWindows::mutate(). The Windows answers are derived from it on
// every call, so they always agree with each other.

#include "platform/windows/monitor_config.h"
#include "platform/windows/process.h"
#include "platform/windows/shell.h"
#include "platform/windows/types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::platform::windows::sim {

// Bounds of a world, checked when a scenario is loaded. They lie far beyond
// any real machine (an adapter drives a handful of outputs, modes stay below
// 16K) and keep every sum of positions and sizes on the desktop inside the
// 32-bit coordinates Windows uses (RECTL, POINTL).
inline constexpr uint32_t kMaxOutputs = 1024;             // \\.\DISPLAY1…1024, also the most monitors
inline constexpr uint32_t kMaxModeSide = 65535;           // width or height of a mode, in pixels
inline constexpr uint32_t kMaxFrequency = 1000;           // refresh rate, in Hz
inline constexpr int32_t kMaxDesktopCoordinate = 1 << 24; // |x|, |y| of a monitor's position

// One VCP feature as a monitor answers it.
struct VcpFeature {
    uint32_t current = 0;
    uint32_t maximum = 0;
    McVcpCodeType codeType = McVcpCodeType::setParameter;
    // What MCCS 0x04 (restore factory defaults) puts back; none: the code
    // keeps its value through a reset (orientation, input, …).
    std::optional<uint32_t> factory = std::nullopt;
};

// MCCS 0x04 "Restore Factory Defaults": write-only, any non-zero value. A
// monitor that lists it in its VCP table takes it; reading it fails.
inline constexpr uint8_t kVcpRestoreFactoryDefaults = 0x04;

// A physical monitor as dxva2 lists it below an HMONITOR.
struct PhysicalMonitorSpec {
    std::u16string description = u"Generic PnP Monitor";
    bool ddcci = true;                 // false: every VCP call fails with an I2C error
    std::map<uint8_t, VcpFeature> vcp; // codes it answers; others fail
    // The MCCS capabilities string it reports, exactly (real monitors send
    // broken ones too); none: one that lists the codes of `vcp`
    // (DefaultCapabilities).
    std::optional<std::string> capabilities = std::nullopt;
};

// The capabilities string of a well-behaved monitor with this VCP table:
// what a scenario's monitor reports when it names none.
std::string DefaultCapabilities(const PhysicalMonitorSpec& physical);

// A display mode a monitor supports, in its native (landscape) orientation.
struct ModeSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frequency = 60;
    uint32_t bitsPerPixel = 32;
    friend bool operator==(const ModeSpec&, const ModeSpec&) = default;
};

// The scale steps Windows offers a display, as percentages of the scale
// table 100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500.
struct DpiSpec {
    uint32_t recommendedPercent = 100; // relative step 0
    uint32_t maximumPercent = 200;
    uint32_t currentPercent = 100;
};

// The settings of the output a monitor drives, as EnumDisplaySettingsExW
// reports them: size already swapped for portrait orientations.
struct CurrentMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frequency = 60;
    uint32_t bitsPerPixel = 32;
    uint32_t orientation = 0; // DMDO_*
    PointL position;          // on the virtual desktop; the primary is at (0, 0)
    friend bool operator==(const CurrentMode&, const CurrentMode&) = default;
};

// A monitor plugged into the machine: a display-configuration target wired to
// one adapter output \\.\DISPLAYn. In the extend topology each connected
// monitor has its output to itself; in the clone topology they all share the
// primary monitor's output (one source, one GDI device, one HMONITOR).
struct MonitorSpec {
    std::string key;           // how mutations and the control command name it, e.g. "GWD4140"
    std::u16string hardwareId; // PnP id, normally 3 letters + 4 hex digits (GWD4140)
    std::u16string deviceId;   // MONITOR\<id>\{4d36e96e-…}\000n; derived when empty
    std::u16string deviceString = u"Generic PnP Monitor";
    std::u16string friendlyName;   // EDID name in the target-name packet
    std::u16string devicePath;     // \\?\DISPLAY#<id>#…#{e6f07b5f-…}; derived when empty
    std::u16string persistenceKey; // per-monitor settings key (packet −7); derived when empty
    uint32_t output = 0;           // n of its \\.\DISPLAYn; 0 takes the next free one
    uint32_t targetId = 0;         // 0 derives one from the output
    uint32_t outputTechnology = 0; // kOutputTechnology*
    bool internal = false;         // the laptop's own panel
    bool connected = true;
    bool primary = false;
    std::vector<ModeSpec> modes; // in the order Windows enumerates them
    CurrentMode current;         // width 0: the first mode, landscape
    // DISPLAYCONFIG_ROTATION of its path while it shows another monitor's
    // source (clone); otherwise the rotation follows current.orientation.
    uint32_t cloneRotation = 1;
    DpiSpec dpi;
    std::vector<PhysicalMonitorSpec> physicalMonitors{PhysicalMonitorSpec{}};
    std::optional<std::u16string> iccProfile; // associated profile path (need not exist)
    // VCP 0xAA values the monitor's OSD stores for 0, 90, 180 and 270 degrees.
    std::map<uint32_t, uint32_t> osdRotationValues{{0, 1}, {90, 2}, {180, 4}, {270, 8}};
    // The EDID in the monitor's hardware key ("Device Parameters\EDID"), as
    // stored (it may be short or damaged); empty: generated from the fields
    // above and the two below (EdidOf). edidMissing: the key has no EDID
    // value at all, as behind some KVM switches.
    std::vector<uint8_t> edid;
    bool edidMissing = false;
    // The generated EDID's serial number (0: one derived from the key) and
    // serial text descriptor (none when empty).
    uint32_t edidSerialNumber = 0;
    std::u16string edidSerialText;
    // Loses its settings when the system sleeps (a monitor powered by the
    // machine's port): on wake every VCP feature with a factory value takes it.
    bool resetsOnWake = false;
};

// The EDID the monitor reports: its own bytes, or one generated from its
// hardware id, name, first mode and serials; empty when it has none.
std::vector<uint8_t> EdidOf(const MonitorSpec& monitor);

struct AdapterSpec {
    std::u16string deviceString = u"Simulated Graphics Adapter";
    std::u16string deviceId = u"PCI\\VEN_1AF4&DEV_1050&SUBSYS_11001AF4&REV_01";
    Luid luid{0x0000D1A5, 0};
    uint32_t outputCount = 0; // outputs \\.\DISPLAY1…n Windows lists; 0: one more than wired
};

struct RegistryValue {
    uint32_t type = 0; // kReg*
    std::vector<uint8_t> data;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};
// A registry key: its path as first written ("HKCU\Software\…", the root
// spelled HKCU/HKLM/HKCR/HKU) and its values by lower-cased name.
struct RegistryKeyState {
    std::u16string path;
    struct NamedValue {
        std::u16string name; // as written
        RegistryValue value;
    };
    std::map<std::u16string, NamedValue> values;
};

struct World {
    std::string name;
    AdapterSpec adapter;
    std::vector<MonitorSpec> monitors;
    uint32_t topology = 0; // kDisplayConfigTopology*: the database topology; 0 derives it
    // Files of the simulated disk by Windows path (case-insensitive).
    std::map<std::u16string, std::vector<uint8_t>> files;
    // Registry keys by lower-cased path; Windows compares names without case.
    std::map<std::u16string, RegistryKeyState> registry;
    // Environment variables by name (looked up without case).
    std::map<std::u16string, std::u16string> environment;
    // Shell links by lower-cased path (each also a file of the disk).
    std::map<std::u16string, ShellLink> shellLinks;
    std::u16string executablePath = u"C:\\Program Files\\QELMOR\\QELMOR.exe";
    FileVersionInfo executableVersion;
};

} // namespace qelmor::platform::windows::sim
