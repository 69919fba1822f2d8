#include "platform/windows/display_config_packets.h"

namespace qelmor::platform::windows {

namespace {

bool Fits(std::size_t size, std::size_t offset, std::size_t length) {
    return offset <= size && length <= size - offset;
}

} // namespace

uint16_t ReadPacketU16(std::span<const std::byte> packet, std::size_t offset) {
    if (!Fits(packet.size(), offset, 2)) return 0;
    return static_cast<uint16_t>(std::to_integer<uint16_t>(packet[offset]) |
                                 (std::to_integer<uint16_t>(packet[offset + 1]) << 8));
}

uint32_t ReadPacketU32(std::span<const std::byte> packet, std::size_t offset) {
    if (!Fits(packet.size(), offset, 4)) return 0;
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::to_integer<uint32_t>(packet[offset + i]) << (8 * i);
    return value;
}

int32_t ReadPacketI32(std::span<const std::byte> packet, std::size_t offset) {
    return static_cast<int32_t>(ReadPacketU32(packet, offset));
}

void WritePacketU16(std::span<std::byte> packet, std::size_t offset, uint16_t value) {
    if (!Fits(packet.size(), offset, 2)) return;
    packet[offset] = static_cast<std::byte>(value & 0xFF);
    packet[offset + 1] = static_cast<std::byte>(value >> 8);
}

void WritePacketU32(std::span<std::byte> packet, std::size_t offset, uint32_t value) {
    if (!Fits(packet.size(), offset, 4)) return;
    for (std::size_t i = 0; i < 4; ++i)
        packet[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

void WritePacketI32(std::span<std::byte> packet, std::size_t offset, int32_t value) {
    WritePacketU32(packet, offset, static_cast<uint32_t>(value));
}

std::u16string ReadPacketString(std::span<const std::byte> packet, std::size_t offset, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units && Fits(packet.size(), offset + 2 * i, 2); ++i) {
        const auto unit = static_cast<char16_t>(ReadPacketU16(packet, offset + 2 * i));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

void WritePacketString(std::span<std::byte> packet, std::size_t offset, std::size_t units,
                       std::u16string_view text) {
    if (units == 0) return;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = i + 1 < units && i < text.size() ? text[i] : u'\0';
        WritePacketU16(packet, offset + 2 * i, static_cast<uint16_t>(unit));
    }
}

DeviceInfoHeader ReadDeviceInfoHeader(std::span<const std::byte> packet) {
    DeviceInfoHeader header;
    header.type = ReadPacketI32(packet, 0);
    header.size = ReadPacketU32(packet, 4);
    header.adapterId.LowPart = ReadPacketU32(packet, 8);
    header.adapterId.HighPart = ReadPacketI32(packet, 12);
    header.id = ReadPacketU32(packet, 16);
    return header;
}

std::vector<std::byte> MakeDeviceInfoPacket(const DeviceInfoHeader& header) {
    std::vector<std::byte> packet(header.size < kDeviceInfoHeaderSize ? kDeviceInfoHeaderSize : header.size);
    WritePacketI32(packet, 0, header.type);
    WritePacketU32(packet, 4, header.size);
    WritePacketU32(packet, 8, header.adapterId.LowPart);
    WritePacketI32(packet, 12, header.adapterId.HighPart);
    WritePacketU32(packet, 16, header.id);
    packet.resize(header.size);
    return packet;
}

int32_t GetSourceDeviceName(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId,
                            std::u16string* viewGdiDeviceName) {
    auto packet = MakeDeviceInfoPacket(
        {kDisplayConfigDeviceInfoGetSourceName, kSourceDeviceNamePacketSize, adapterId, sourceId});
    const int32_t result = api.DisplayConfigGetDeviceInfo(packet);
    if (result == 0 && viewGdiDeviceName)
        *viewGdiDeviceName =
            ReadPacketString(packet, kSourceNameGdiDeviceNameOffset, kSourceNameGdiDeviceNameUnits);
    return result;
}

int32_t GetTargetDeviceName(DisplayConfigApi& api, Luid adapterId, uint32_t targetId,
                            TargetDeviceName* name) {
    auto packet = MakeDeviceInfoPacket(
        {kDisplayConfigDeviceInfoGetTargetName, kTargetDeviceNamePacketSize, adapterId, targetId});
    const int32_t result = api.DisplayConfigGetDeviceInfo(packet);
    if (result == 0 && name) {
        name->flags = ReadPacketU32(packet, kTargetNameFlagsOffset);
        name->outputTechnology = ReadPacketU32(packet, kTargetNameOutputTechnologyOffset);
        name->edidManufactureId = ReadPacketU16(packet, kTargetNameEdidManufactureIdOffset);
        name->edidProductCodeId = ReadPacketU16(packet, kTargetNameEdidProductCodeIdOffset);
        name->connectorInstance = ReadPacketU32(packet, kTargetNameConnectorInstanceOffset);
        name->monitorFriendlyDeviceName =
            ReadPacketString(packet, kTargetNameFriendlyNameOffset, kTargetNameFriendlyNameUnits);
        name->monitorDevicePath =
            ReadPacketString(packet, kTargetNameDevicePathOffset, kTargetNameDevicePathUnits);
    }
    return result;
}

int32_t GetDpiScaleSteps(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId, DpiScaleSteps* steps) {
    auto packet = MakeDeviceInfoPacket(
        {kDisplayConfigDeviceInfoGetDpiScale, kGetDpiScalePacketSize, adapterId, sourceId});
    const int32_t result = api.DisplayConfigGetDeviceInfo(packet);
    if (result == 0 && steps) {
        steps->minimum = ReadPacketI32(packet, kGetDpiScaleMinimumOffset);
        steps->current = ReadPacketI32(packet, kGetDpiScaleCurrentOffset);
        steps->maximum = ReadPacketI32(packet, kGetDpiScaleMaximumOffset);
    }
    return result;
}

int32_t SetDpiScaleStep(DisplayConfigApi& api, Luid adapterId, uint32_t sourceId, int32_t relativeStep) {
    auto packet = MakeDeviceInfoPacket(
        {kDisplayConfigDeviceInfoSetDpiScale, kSetDpiScalePacketSize, adapterId, sourceId});
    WritePacketI32(packet, kSetDpiScaleStepOffset, relativeStep);
    return api.DisplayConfigSetDeviceInfo(packet);
}

int32_t GetMonitorUniqueName(DisplayConfigApi& api, Luid adapterId, uint32_t targetId, std::u16string* key) {
    auto packet = MakeDeviceInfoPacket(
        {kDisplayConfigDeviceInfoGetMonitorUniqueName, kMonitorUniqueNamePacketSize, adapterId, targetId});
    const int32_t result = api.DisplayConfigGetDeviceInfo(packet);
    if (result == 0 && key)
        *key = ReadPacketString(packet, kMonitorUniqueNameOffset, kMonitorUniqueNameUnits);
    return result;
}

} // namespace qelmor::platform::windows
