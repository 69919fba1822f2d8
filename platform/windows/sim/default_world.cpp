// The built-in machine: what the app sees on Linux when no scenario is chosen.

#include "platform/windows/display_config.h"
#include "platform/windows/registry.h"
#include "platform/windows/sim/icc_builder.h"
#include "platform/windows/sim/simulated_windows.h"

namespace qelmor::platform::windows::sim {

namespace {

// The trailing backslash lets a file name be appended directly. The world's file table and the
// monitors' iccProfile fields both build their paths from this constant, so a profile named by a
// monitor is spelled exactly like the file stored for it.
constexpr char16_t kColorFolder[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\";

// REG_DWORD data is four bytes, lowest first: 2861 (0x0B2D) is stored as 2D 0B 00 00.
RegistryValue Dword(uint32_t value) {
    return {kRegDword,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
             static_cast<uint8_t>(value >> 24)}};
}

// REG_SZ: UTF-16LE with its NUL.
RegistryValue Text(std::u16string_view text) {
    RegistryValue value{kRegSz, {}};
    for (const char16_t unit : text) {
        // Low byte before high byte, whatever the byte order of the host: 'W' (0x0057) becomes 57
        // 00.
        value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
        value.data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // Two zero bytes make one UTF-16 NUL, so the data is always two bytes longer than the text:
    // "23H2" takes 10 bytes.
    value.data.insert(value.data.end(), {0, 0});
    return value;
}

// Registry entries are found by their path in lower case, while the entry itself keeps the path as
// written. Only A to Z are folded; other letters stay as they are. Adding a path a second time
// leaves its values alone and just replaces the stored spelling.
void AddKey(World& world, const std::u16string& path) {
    std::u16string canonical;
    for (char16_t c : path)
        canonical.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    world.registry[canonical].path = path;
}

// For values without a factory default: the last field stays empty, where Setting fills it with
// the start value.
VcpFeature Set(uint32_t current, uint32_t maximum) {
    return {current, maximum, McVcpCodeType::setParameter, std::nullopt};
}

// A picture or sound setting: its start value is the factory default.
VcpFeature Setting(uint32_t current, uint32_t maximum) {
    return {current, maximum, McVcpCodeType::setParameter, current};
}

} // namespace

// Builds a machine without monitors: environment, registry, colour profiles and the program's
// version. DefaultWorld starts from it and adds the screens.
World BaseMachine() {
    World world;
    world.name = "base";
    world.adapter.deviceString = u"QELMOR Simulated Graphics";
    world.environment = {
        {u"SystemRoot", u"C:\\WINDOWS"},
        {u"windir", u"C:\\WINDOWS"},
        {u"SystemDrive", u"C:"},
        {u"USERPROFILE", u"C:\\Users\\user"},
        {u"USERNAME", u"user"},
        {u"APPDATA", u"C:\\Users\\user\\AppData\\Roaming"},
        {u"LOCALAPPDATA", u"C:\\Users\\user\\AppData\\Local"},
        {u"TEMP", u"C:\\Users\\user\\AppData\\Local\\Temp"},
        {u"ProgramFiles", u"C:\\Program Files"},
    };
    // These must follow the assignment above, which replaces the whole environment and would drop
    // them.
    world.environment[u"COMPUTERNAME"] = u"SIMULATED-PC";
    world.environment[u"USERDOMAIN"] = u"SIMULATED-PC";
    world.environment[u"HOMEPATH"] = u"\\Users\\user";
    // Windows 11 23H2: the key keeps the "Windows 10" product name.
    const std::u16string currentVersion = u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    AddKey(world, currentVersion);
    // The literal has to be the exact lower-case form of currentVersion. With any other spelling
    // the lookup would create a second entry, and the values would land there instead of in the
    // key just added.
    auto& windowsVersion = world.registry[u"hklm\\software\\microsoft\\windows nt\\currentversion"].values;
    // Value names follow the same scheme as keys: lower case for the lookup, the original spelling
    // inside the entry.
    windowsVersion[u"productname"] = {u"ProductName", Text(u"Windows 10 Pro")};
    windowsVersion[u"displayversion"] = {u"DisplayVersion", Text(u"23H2")};
    windowsVersion[u"currentbuildnumber"] = {u"CurrentBuildNumber", Text(u"22631")};
    windowsVersion[u"ubr"] = {u"UBR", Dword(2861)};
    // This key and the next two exist but start without values.
    AddKey(world, u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    AddKey(world, u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
    AddKey(world, u"HKCU\\Control Panel\\Desktop\\PerMonitorSettings");
    AddKey(world, u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
    world.registry[u"hkcu\\software\\microsoft\\windows\\currentversion\\themes\\personalize"]
        .values[u"appsuselighttheme"] = {u"AppsUseLightTheme", Dword(1)};

    world.files[std::u16string(kColorFolder) + u"sRGB Color Space Profile.icm"] = MakeIccProfile({});
    IccProfileSpec companion;
    companion.description = "QELMOR Companion Display P3";
    companion.majorVersion = 4;
    companion.minorVersion = 3;
    companion.manufacturer = "QLMR";
    companion.model = "C156";
    world.files[std::u16string(kColorFolder) + u"QELMOR Companion.icm"] = MakeIccProfile(companion);

    auto& version = world.executableVersion;
    version.ProductName = u"QELMOR";
    version.FileDescription = u"QELMOR";
    version.InternalName = u"QELMOR";
    version.OriginalFilename = u"QELMOR.exe";
    version.FileVersion = u"1.1.3+100103";
    version.ProductVersion = u"1.1.3+100103";
    // 1.1.3.34567: the build number 100103 modulo 65536.
    version.dwFileVersionMS = version.dwProductVersionMS = (1u << 16) | 1u;
    // Each 32-bit half packs two 16-bit numbers, the first one in the high word. A word holds at
    // most 65535, so 100103 is kept as 100103 - 65536 = 34567, while the version strings above
    // carry the full number.
    version.dwFileVersionLS = version.dwProductVersionLS = (3u << 16) | 34567u;
    return world;
}

MonitorSpec LaptopPanel() {
    MonitorSpec panel;
    panel.key = "laptop";
    panel.hardwareId = u"LPN1A2B";
    panel.deviceString = u"Generic PnP Monitor";
    panel.output = 1;
    panel.internal = true;
    panel.primary = true;
    panel.outputTechnology = kOutputTechnologyDisplayPortEmbedded;
    panel.modes = {{1920, 1200, 60, 32}, {1920, 1200, 48, 32}, {1920, 1080, 60, 32}, {1920, 1080, 60, 16},
                   {1680, 1050, 60, 32}, {1600, 900, 60, 32},  {1280, 800, 60, 32},  {1024, 768, 60, 32}};
    panel.dpi = {150, 225, 150};
    // Laptop panels are not on a DDC/CI bus.
    panel.physicalMonitors = {PhysicalMonitorSpec{u"Generic PnP Monitor", false, {}}};
    panel.iccProfile = std::u16string(kColorFolder) + u"sRGB Color Space Profile.icm";
    return panel;
}

MonitorSpec CompanionMonitor() {
    MonitorSpec companion;
    // Control commands address a monitor by this key, as in "vcp GWD4140 0x10 60". Here it equals
    // the hardware id; the laptop panel's key does not.
    companion.key = "GWD4140";
    companion.hardwareId = u"GWD4140";
    companion.deviceString = u"Generic PnP Monitor";
    companion.friendlyName = u"QELMOR Companion";
    companion.output = 2;
    companion.outputTechnology = kOutputTechnologyDisplayPortExternal;
    companion.modes = {{1920, 1080, 60, 32}, {1920, 1080, 50, 32}, {1680, 1050, 60, 32},
                       {1600, 900, 60, 32},  {1280, 720, 60, 32},  {1024, 768, 60, 32}};
    // 1920 is the width of the laptop panel's first mode, so with that panel at x = 0 the two
    // desktops meet without a gap or overlap.
    companion.current.position = {1920, 0};
    companion.dpi = {125, 175, 125};
    PhysicalMonitorSpec physical;
    physical.description = u"QELMOR Companion";
    // Entries made with Setting remember their start value as the factory default: luminance can
    // change from 80 to 20 and its default is still 80. Orientation and dual-screen mode use Set
    // and carry none.
    physical.vcp = {
        {kVcpRestoreFactoryDefaults, {0, 1, McVcpCodeType::momentary, std::nullopt}},
        {0x10, Setting(80, 100)}, // luminance
        {0x12, Setting(50, 100)}, // contrast
        {0x14, Setting(5, 11)},   // select colour preset (5: 6500 K)
        {0x16, Setting(50, 100)}, // video gain red
        {0x18, Setting(50, 100)}, // video gain green
        {0x1A, Setting(50, 100)}, // video gain blue
        {0x62, Setting(30, 100)}, // audio speaker volume
        {0x87, Setting(5, 10)},   // sharpness
        {0x8D, Setting(0, 1)},    // audio mute: this model answers 1 muted, 0 not (MCCS has 2 for "not")
        {0xAA, Set(1, 8)},        // screen orientation, as the OSD stores it
        {0xAB, Set(1, 3)},        // dual-screen mode
    };
    companion.physicalMonitors = {physical};
    companion.iccProfile = std::u16string(kColorFolder) + u"QELMOR Companion.icm";
    return companion;
}

// A third monitor that DefaultWorld does not include.
MonitorSpec PortraitPanel() {
    MonitorSpec panel;
    panel.key = "XXX0003";
    panel.hardwareId = u"XXX0003";
    panel.deviceString = u"Generic PnP Monitor";
    panel.friendlyName = u"QELMOR Portrait";
    panel.output = 3;
    panel.outputTechnology = kOutputTechnologyHdmi;
    panel.modes = {{1920, 1080, 60, 32}, {1600, 900, 60, 32}, {1280, 720, 60, 32}};
    // 3840 is 1920 + 1920, the right edge of a 1920 wide companion that itself starts at 1920.
    panel.current.position = {3840, 0};
    panel.dpi = {100, 150, 100};
    PhysicalMonitorSpec physical;
    physical.description = u"QELMOR Portrait";
    // Just luminance and contrast, both without a factory default. There is no restore code and no
    // 0xAA, so this monitor holds no orientation of its own.
    physical.vcp = {{0x10, Set(70, 100)}, {0x12, Set(50, 100)}};
    panel.physicalMonitors = {physical};
    panel.iccProfile = std::u16string(kColorFolder) + u"sRGB Color Space Profile.icm";
    return panel;
}

World DefaultWorld() {
    World world = BaseMachine();
    // Replaces the name "base" that BaseMachine set.
    world.name = "laptop+companion";
    world.monitors = {LaptopPanel(), CompanionMonitor()};
    world.topology = kDisplayConfigTopologyExtend;
    return world;
}

} // namespace qelmor::platform::windows::sim
