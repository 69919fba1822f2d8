#pragma once

// DisplayConfigGetDeviceInfo / DisplayConfigSetDeviceInfo packets as bytes.
// Every packet starts with DISPLAYCONFIG_DEVICE_INFO_HEADER (type int32, size
// uint32, adapter LUID low uint32 / high int32, id uint32: 20 bytes), all
// little-endian as on x86-64 Windows. The documented packets and the three
// undocumented ones Windows' own display settings use (scale query −3, scale
// set −4, per-monitor persistence key −7) are laid out below; both backends
// exchange exactly these bytes.

#include "platform/windows/display_config.h"
#include "platform/windows/types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qelmor::platform::windows {

// DISPLAYCONFIG_DEVICE_INFO_TYPE.
inline constexpr int32_t kDisplayConfigDeviceInfoGetSourceName = 1;          // …_GET_SOURCE_NAME
inline constexpr int32_t kDisplayConfigDeviceInfoGetTargetName = 2;          // …_GET_TARGET_NAME
inline constexpr int32_t kDisplayConfigDeviceInfoGetTargetPreferredMode = 3; // …_GET_TARGET_PREFERRED_MODE
inline constexpr int32_t kDisplayConfigDeviceInfoGetAdapterName = 4;         // …_GET_ADAPTER_NAME
// Undocumented types: relative DPI step of a source (query, set) and the
// monitor's key under HKCU\Control Panel\Desktop\PerMonitorSettings.
inline constexpr int32_t kDisplayConfigDeviceInfoGetDpiScale = -3;
inline constexpr int32_t kDisplayConfigDeviceInfoSetDpiScale = -4;
inline constexpr int32_t kDisplayConfigDeviceInfoGetMonitorUniqueName = -7;

inline constexpr uint32_t kDeviceInfoHeaderSize = 20;
inline constexpr uint32_t kSourceDeviceNamePacketSize = 84;  // DISPLAYCONFIG_SOURCE_DEVICE_NAME
inline constexpr uint32_t kTargetDeviceNamePacketSize = 420; // DISPLAYCONFIG_TARGET_DEVICE_NAME
inline constexpr uint32_t kGetDpiScalePacketSize = 32;
inline constexpr uint32_t kSetDpiScalePacketSize = 24;
inline constexpr uint32_t kMonitorUniqueNamePacketSize = 940;

// Field offsets (bytes from the packet start) and capacities (UTF-16 units).
inline constexpr std::size_t kSourceNameGdiDeviceNameOffset = 20; // viewGdiDeviceName[32]
inline constexpr std::size_t kSourceNameGdiDeviceNameUnits = 32;
inline constexpr std::size_t kTargetNameFlagsOffset = 20;
inline constexpr std::size_t kTargetNameOutputTechnologyOffset = 24;
inline constexpr std::size_t kTargetNameEdidManufactureIdOffset = 28; // uint16
inline constexpr std::size_t kTargetNameEdidProductCodeIdOffset = 30; // uint16
inline constexpr std::size_t kTargetNameConnectorInstanceOffset = 32;
inline constexpr std::size_t kTargetNameFriendlyNameOffset = 36; // monitorFriendlyDeviceName[64]
inline constexpr std::size_t kTargetNameFriendlyNameUnits = 64;
inline constexpr std::size_t kTargetNameDevicePathOffset = 164; // monitorDevicePath[128]
inline constexpr std::size_t kTargetNameDevicePathUnits = 128;
inline constexpr std::size_t kGetDpiScaleMinimumOffset = 20;
inline constexpr std::size_t kGetDpiScaleCurrentOffset = 24;
inline constexpr std::size_t kGetDpiScaleMaximumOffset = 28;
inline constexpr std::size_t kSetDpiScaleStepOffset = 20;
inline constexpr std::size_t kMonitorUniqueNameOffset = 20; // 920 bytes: NUL-terminated UTF-16
inline constexpr std::size_t kMonitorUniqueNameUnits = 460;

// DISPLAYCONFIG_TARGET_DEVICE_NAME_FLAGS.
inline constexpr uint32_t kTargetNameFlagFriendlyNameFromEdid = 0x1;
inline constexpr uint32_t kTargetNameFlagFriendlyNameForced = 0x2;
inline constexpr uint32_t kTargetNameFlagEdidIdsValid = 0x4;

struct DeviceInfoHeader { // DISPLAYCONFIG_DEVICE_INFO_HEADER
    int32_t type = 0;
    uint32_t size = 0;
    Luid adapterId;
    uint32_t id = 0;
};

// Little-endian field access; reads past the end give 0 / "", writes past the
// end are dropped, so a short packet never overruns.
uint16_t ReadPacketU16(std::span<const std::byte> packet, std::size_t offset);
uint32_t ReadPacketU32(std::span<const std::byte> packet, std::size_t offset);
int32_t ReadPacketI32(std::span<const std::byte> packet, std::size_t offset);
void WritePacketU16(std::span<std::byte> packet, std::size_t offset, uint16_t value);
void WritePacketU32(std::span<std::byte> packet, std::size_t offset, uint32_t value);
void WritePacketI32(std::span<std::byte> packet, std::size_t offset, int32_t value);
// A fixed-size WCHAR field: the text up to its first NUL (or all units).
std::u16string ReadPacketString(std::span<const std::byte> packet, std::size_t offset, std::size_t units);
// Writes text cut to units − 1 and a NUL, zero-filling the rest of the field.
void WritePacketString(std::span<std::byte> packet, std::size_t offset, std::size_t units,
                       std::u16string_view text);

DeviceInfoHeader ReadDeviceInfoHeader(std::span<const std::byte> packet);
// A zero-filled packet of header.size bytes with the header written.
std::vector<std::byte> MakeDeviceInfoPacket(const DeviceInfoHeader& header);

// ---- Typed requests over DisplayConfigApi --------------------------------
// Each builds the packet, sends it and decodes the reply; the return value is
// DisplayConfigGetDeviceInfo's / DisplayConfigSetDeviceInfo's result, and the
// out value is written only on 0.

int32_t GetSourceDeviceName(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId,
                            std::u16string* viewGdiDeviceName);

struct TargetDeviceName { // DISPLAYCONFIG_TARGET_DEVICE_NAME without its header
    uint32_t flags = 0;
    uint32_t outputTechnology = 0;
    uint16_t edidManufactureId = 0;
    uint16_t edidProductCodeId = 0;
    uint32_t connectorInstance = 0;
    std::u16string monitorFriendlyDeviceName;
    std::u16string monitorDevicePath;
};
int32_t GetTargetDeviceName(DisplayConfigApi& api, Luid adapterId, uint32_t targetId, TargetDeviceName* name);

// Relative DPI steps of a source: 0 is the step Windows recommends for the
// display; minimum is the step of 100 %.
struct DpiScaleSteps {
    int32_t minimum = 0;
    int32_t current = 0;
    int32_t maximum = 0;
};
int32_t GetDpiScaleSteps(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId, DpiScaleSteps* steps);
int32_t SetDpiScaleStep(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId, int32_t relativeStep);

// The target's per-monitor settings key (packet −7).
int32_t GetMonitorUniqueName(DisplayConfigApi& api, Luid adapterId, uint32_t targetId, std::u16string* key);

} // namespace qelmor::platform::windows
