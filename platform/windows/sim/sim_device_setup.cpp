// The device-installation calls of the simulated Windows: the monitor
// interface list and each monitor's hardware key with its EDID.

#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <algorithm>

namespace qelmor::platform::windows::sim {

namespace {

// GUID_DEVCLASS_MONITOR {4d36e96e-e325-11ce-bfc1-08002be10318} (devguid.h):
// the setup class of every monitor device.
constexpr Guid kGuidDevclassMonitor{
    0x4D36E96Eu, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
// SP_DEVICE_INTERFACE_DATA Flags: SPINT_ACTIVE.
constexpr uint32_t kSpintActive = 0x00000001;
// ERROR_NO_SUCH_DEVICE: the device of a set entry is gone.
constexpr uint32_t kErrorNoSuchDevice = 0xE000020Bu;

// 32-bit FNV-1a. The cast to uint8_t keeps a char above 0x7F from sign-extending into the upper
// bits. Equal keys give equal hashes, so a monitor keeps the same derived serial number from run
// to run.
uint32_t KeyHash(std::string_view key) {
    uint32_t hash = 2166136261u;
    for (const char c : key)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// Either letter case is accepted. A character that is no hex digit counts as 0, so a malformed
// hardware id still yields a product code instead of an error.
uint8_t HexDigit(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return static_cast<uint8_t>(unit - u'0');
    if (unit >= u'a' && unit <= u'f') return static_cast<uint8_t>(unit - u'a' + 10);
    if (unit >= u'A' && unit <= u'F') return static_cast<uint8_t>(unit - u'A' + 10);
    return 0;
}

// A display descriptor (E-EDID 3.10.3): zero clock, tag, 13 text bytes
// ended by 0x0A and padded with spaces.
void PutTextDescriptor(std::vector<uint8_t>& edid, std::size_t offset, uint8_t tag,
                       std::u16string_view text) {
    // Bytes 0 to 2 and 4 are not written: the caller passes a zero-filled block, and those zeros
    // are what mark a descriptor as text and not timing. The caller must leave 18 bytes from
    // offset.
    edid[offset + 3] = tag;
    std::size_t i = 0;
    // Text past 13 units is cut. Each UTF-16 unit outside ASCII becomes one '?', so a surrogate
    // pair gives two.
    for (; i < text.size() && i < 13; ++i)
        edid[offset + 5 + i] = text[i] < 0x80 ? static_cast<uint8_t>(text[i]) : '?';
    // The terminator is written only when there is room, so a 13-character text has none. For
    // "ABC" the field is three letters, 0x0A and nine spaces; the increment makes the padding
    // start after the terminator.
    if (i < 13) edid[offset + 5 + i++] = 0x0A;
    for (; i < 13; ++i)
        edid[offset + 5 + i] = 0x20;
}

// The first mode as a detailed timing descriptor (E-EDID 3.10.2), with
// CVT-like reduced blanking, so a decoder finds the preferred size.
void PutPreferredTiming(std::vector<uint8_t>& edid, const MonitorSpec& monitor) {
    // A monitor without modes still gets a valid timing, 1920x1080 at 60 Hz.
    const ModeSpec mode = monitor.modes.empty() ? ModeSpec{1920, 1080, 60, 32} : monitor.modes.front();
    // Sizes have 12 bits in the descriptor, 8 in one byte and 4 in a shared one, hence the cap at
    // 4095.
    const uint32_t width = std::min<uint32_t>(mode.width, 4095);
    const uint32_t height = std::min<uint32_t>(mode.height, 4095);
    constexpr uint32_t kHBlank = 160;
    constexpr uint32_t kVBlank = 35;
    // Total pixels per second in units of 10 kHz. For 1920x1080 at 60 Hz: 2080 * 1115 * 60 / 10000
    // = 13915, or 139.15 MHz. The product is taken in 64 bits because a large mode at a high
    // refresh rate passes 32.
    const uint64_t clock10kHz =
        static_cast<uint64_t>(width + kHBlank) * (height + kVBlank) * mode.frequency / 10000;
    // The field has 16 bits, so faster modes are capped at 655.35 MHz. The lower bound is 1
    // because a zero clock would turn the timing into a display descriptor.
    const auto clock = static_cast<uint16_t>(std::min<uint64_t>(std::max<uint64_t>(clock10kHz, 1), 0xFFFF));
    // First of the four 18-byte descriptors, which start at 54, 72, 90 and 108. The first one is
    // the place of the preferred timing.
    const std::size_t o = 54;
    edid[o + 0] = static_cast<uint8_t>(clock & 0xFF);
    edid[o + 1] = static_cast<uint8_t>(clock >> 8);
    edid[o + 2] = static_cast<uint8_t>(width & 0xFF);
    edid[o + 3] = static_cast<uint8_t>(kHBlank & 0xFF);
    // The high four bits of the active size share a byte with those of the blanking. Width 1920 is
    // 0x780, so byte 2 holds 0x80 and this one 0x70; blanking of 160 fits in its low byte.
    edid[o + 4] = static_cast<uint8_t>(((width >> 8) << 4) | (kHBlank >> 8));
    edid[o + 5] = static_cast<uint8_t>(height & 0xFF);
    edid[o + 6] = static_cast<uint8_t>(kVBlank & 0xFF);
    edid[o + 7] = static_cast<uint8_t>(((height >> 8) << 4) | (kVBlank >> 8));
    edid[o + 8] = 48;    // front porch
    edid[o + 9] = 32;    // sync width
    edid[o + 10] = 0x35; // vertical front porch 3, sync 5
    edid[o + 17] = 0x1E; // digital separate sync
}

const MonitorSpec* MonitorByKey(const World& world, const std::string& key) {
    for (const auto& monitor : world.monitors)
        if (monitor.key == key) return &monitor;
    return nullptr;
}

} // namespace

// The order of the sources matters: edidMissing wins over supplied bytes, and supplied bytes are
// returned exactly as given, with no checksum repair. Otherwise a 128-byte base block is built
// from the monitor's other fields, the same for the same monitor each time.
std::vector<uint8_t> EdidOf(const MonitorSpec& monitor) {
    if (monitor.edidMissing) return {};
    if (!monitor.edid.empty()) return monitor.edid;
    std::vector<uint8_t> edid(128, 0);
    const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    // Bytes 8-9: the hardware id's three letters, five bits each, A = 1.
    uint16_t manufacturer = 0;
    // "ABC" gives 1, 2, 3, packed as 0x0443. An id shorter than three characters is filled up with
    // 'A', and a character that is no letter packs as 0.
    for (std::size_t i = 0; i < 3; ++i) {
        const char16_t unit = i < monitor.hardwareId.size() ? monitor.hardwareId[i] : u'A';
        const char16_t upper = (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
        const uint16_t letter =
            (upper >= u'A' && upper <= u'Z') ? static_cast<uint16_t>(upper - u'A' + 1) : 0;
        manufacturer = static_cast<uint16_t>((manufacturer << 5) | letter);
    }
    // The manufacturer is stored high byte first, unlike the product code and serial number below,
    // which go low byte first.
    edid[8] = static_cast<uint8_t>(manufacturer >> 8);
    edid[9] = static_cast<uint8_t>(manufacturer & 0xFF);
    uint16_t product = 0;
    // Up to four hex digits after the letters: "ABC1234" gives 0x1234, stored as 0x34, 0x12. A
    // shorter id uses the digits it has, so "ABC12" gives 0x0012.
    for (std::size_t i = 3; i < 7 && i < monitor.hardwareId.size(); ++i)
        product = static_cast<uint16_t>((product << 4) | HexDigit(monitor.hardwareId[i]));
    edid[10] = static_cast<uint8_t>(product & 0xFF);
    edid[11] = static_cast<uint8_t>(product >> 8);
    // Zero means that no number was set. Or-ing in the lowest bit keeps the derived number from
    // being zero, which in an EDID stands for no serial number.
    const uint32_t serial = monitor.edidSerialNumber ? monitor.edidSerialNumber : (KeyHash(monitor.key) | 1u);
    for (int i = 0; i < 4; ++i)
        edid[12 + i] = static_cast<uint8_t>(serial >> (8 * i));
    edid[16] = 12; // week
    edid[17] = 33; // 2023
    edid[18] = 1;  // E-EDID 1.4
    edid[19] = 4;
    edid[20] = 0xA5; // digital, 8 bits a colour, DisplayPort
    edid[21] = 34;   // 34 x 19 cm
    edid[22] = 19;
    // Stored as gamma times 100 minus 100, so 2.2 becomes 120.
    edid[23] = 120; // gamma 2.2
    edid[24] = 0x06;
    for (std::size_t i = 38; i < 54; ++i)
        edid[i] = 0x01; // standard timings unused
    PutPreferredTiming(edid, monitor);
    // Both names can be longer than the descriptor; PutTextDescriptor cuts them to 13 characters.
    const std::u16string& name = monitor.friendlyName.empty() ? monitor.deviceString : monitor.friendlyName;
    PutTextDescriptor(edid, 72, 0xFC, name);
    if (!monitor.edidSerialText.empty())
        PutTextDescriptor(edid, 90, 0xFF, monitor.edidSerialText);
    else
        edid[90 + 3] = 0x10; // dummy descriptor
    // The fourth descriptor has no content, so it is always tagged as a dummy. Byte 126 stays 0:
    // no extension blocks follow.
    edid[108 + 3] = 0x10;
    // The checksum has to come last, since it covers all the bytes written above.
    uint8_t sum = 0;
    for (std::size_t i = 0; i < 127; ++i)
        sum = static_cast<uint8_t>(sum + edid[i]);
    // Makes the 128 bytes add up to 0 modulo 256: a sum of 0x3A gives 0xC6. A sum of 0 gives
    // 0x100, which the cast turns into 0.
    edid[127] = static_cast<uint8_t>(0x100 - sum);
    return edid;
}

// Takes a snapshot of monitor keys and files it under a new handle, which the other calls here
// look up. A class other than the monitor interface gives a valid but empty set, so the caller
// first notices at the enumeration. Enumerator is only logged and filters nothing.
DeviceInfoSet SimDeviceSetup::SetupDiGetClassDevsW(const Guid* ClassGuid, const char16_t* Enumerator,
                                                   uint32_t Flags) {
    CallScope call(state_, "SetupDiGetClassDevsW",
                   (Enumerator ? Narrow(Enumerator) : std::string("NULL")) + " flags=" + Hex(Flags));
    if (call.failsWithLastError()) return kInvalidDeviceInfoSet;
    if (!ClassGuid && (Flags & kDigcfDeviceInterface)) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidDeviceInfoSet;
    }
    std::vector<std::string> present;
    // Without kDigcfPresent the disconnected monitors are listed too. Set order is world order,
    // which fixes the member indexes.
    if (ClassGuid && *ClassGuid == kGuidDevinterfaceMonitor && (Flags & kDigcfDeviceInterface))
        for (const auto& monitor : call.world().monitors)
            if (monitor.connected || !(Flags & kDigcfPresent)) present.push_back(monitor.key);
    auto& state = call.state();
    const auto handle = state.newHandle();
    state.deviceInfoSets[handle] = std::move(present);
    return DeviceInfoSet{handle};
}

// Callers count MemberIndex up from 0 until the call fails with kErrorNoMoreItems. The order of
// monitors is that of the set, whatever has happened to the world since.
bool SimDeviceSetup::SetupDiEnumDeviceInterfaces(DeviceInfoSet DeviceInfoSet,
                                                 const DeviceInfoData* DeviceInfoData,
                                                 const Guid& InterfaceClassGuid, uint32_t MemberIndex,
                                                 DeviceInterfaceData* DeviceInterfaceData) {
    CallScope call(state_, "SetupDiEnumDeviceInterfaces", "index=" + std::to_string(MemberIndex));
    if (call.failsWithLastError()) return false;
    const auto set = call.state().deviceInfoSets.find(static_cast<uintptr_t>(DeviceInfoSet));
    if (set == call.state().deviceInfoSets.end()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (!DeviceInterfaceData) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    (void)DeviceInfoData; // one interface per monitor device
    // A foreign interface class ends the walk in the same way as an index past the end, as if the
    // set held no such interfaces.
    if (InterfaceClassGuid != kGuidDevinterfaceMonitor || MemberIndex >= set->second.size()) {
        SetLastError(kErrorNoMoreItems);
        return false;
    }
    DeviceInterfaceData->InterfaceClassGuid = kGuidDevinterfaceMonitor;
    DeviceInterfaceData->Flags = kSpintActive;
    // The one-based position links this record to its set entry: index 0 is stored as 1. That
    // leaves 0 to mean a record this call never filled.
    DeviceInterfaceData->Reserved = MemberIndex + 1;
    return true;
}

bool SimDeviceSetup::SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet DeviceInfoSet,
                                                      const DeviceInterfaceData& DeviceInterfaceData,
                                                      std::u16string* DevicePath,
                                                      DeviceInfoData* DeviceInfoData) {
    CallScope call(state_, "SetupDiGetDeviceInterfaceDetailW", "");
    if (call.failsWithLastError()) return false;
    const auto set = call.state().deviceInfoSets.find(static_cast<uintptr_t>(DeviceInfoSet));
    if (set == call.state().deviceInfoSets.end()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // Must come from a record of the same set; only the range is checked, so a record of another
    // set would pick whatever monitor stands at that position.
    const std::uintptr_t entry = DeviceInterfaceData.Reserved;
    if (!DevicePath || entry == 0 || entry > set->second.size()) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // The set may be older than the world. A monitor removed since then is reported as a missing
    // device, not as a bad parameter.
    const MonitorSpec* monitor = MonitorByKey(call.world(), set->second[entry - 1]);
    if (!monitor) {
        SetLastError(kErrorNoSuchDevice);
        return false;
    }
    *DevicePath = monitor->devicePath;
    // Hands the same one-based position on, which SetupDiOpenDevRegKey uses to find the monitor.
    if (DeviceInfoData) *DeviceInfoData = {kGuidDevclassMonitor, static_cast<uint32_t>(entry), entry};
    return true;
}

RegistryKey SimDeviceSetup::SetupDiOpenDevRegKey(DeviceInfoSet DeviceInfoSet,
                                                 const DeviceInfoData& DeviceInfoData, uint32_t Scope,
                                                 uint32_t HwProfile, uint32_t KeyType, uint32_t samDesired) {
    CallScope call(state_, "SetupDiOpenDevRegKey",
                   "scope=" + std::to_string(Scope) + " type=" + std::to_string(KeyType) +
                       " access=" + Hex(samDesired));
    (void)HwProfile; // one hardware profile
    auto& state = call.state();
    const auto set = state.deviceInfoSets.find(static_cast<uintptr_t>(DeviceInfoSet));
    if (set == state.deviceInfoSets.end()) {
        SetLastError(kErrorInvalidHandle);
        return kInvalidRegistryKey;
    }
    const std::uintptr_t entry = DeviceInfoData.Reserved;
    // Only the global scope and the device's own hardware key exist here; a driver key or a
    // profile-specific one is a bad parameter.
    if (entry == 0 || entry > set->second.size() || Scope != kDicsFlagGlobal || KeyType != kDiregDev) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidRegistryKey;
    }
    const MonitorSpec* monitor = MonitorByKey(call.world(), set->second[entry - 1]);
    if (!monitor) {
        SetLastError(kErrorNoSuchDevice);
        return kInvalidRegistryKey;
    }
    // Asked only now because the rule is matched by monitor key, which is not known until the
    // entry is resolved. Errors for a bad handle, entry, scope or vanished monitor therefore come
    // first.
    if (auto rule = call.failure(CallSubject{.monitor = monitor->key})) {
        SetLastError(rule->lastError);
        return kInvalidRegistryKey;
    }
    const auto handle = state.newHandle();
    // The path is lower-cased as a whole; entry 2 with id ABC1234 ends in
    // "\display\abc1234\2\device parameters". The access mask and the monitor key are stored with
    // it, so the handle stays tied to the monitor and not to the set.
    state.keys[handle] = {AsciiLower(u"HKLM\\SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" +
                                     monitor->hardwareId + u"\\" + Widen(std::to_string(entry)) +
                                     u"\\Device Parameters"),
                          samDesired, monitor->key};
    return RegistryKey{handle};
}

bool SimDeviceSetup::SetupDiDestroyDeviceInfoList(DeviceInfoSet DeviceInfoSet) {
    CallScope call(state_, "SetupDiDestroyDeviceInfoList", "");
    // Erasing nothing means an unknown handle, so a second destroy of the same set fails. Registry
    // keys opened through the set are in a separate map and stay open.
    if (call.state().deviceInfoSets.erase(static_cast<uintptr_t>(DeviceInfoSet)) == 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

} // namespace qelmor::platform::windows::sim
