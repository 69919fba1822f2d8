/*
 * Turns the wParam and packet of a power broadcast into one of four events. Suspend and resume are
 * settled by wParam alone. A setting change goes on to the packet, where the GUID, the declared
 * length and the value are checked in turn, and a mismatch gives nothing.
 */
#include "platform/windows/power.h"

#include "platform/windows/display_config_packets.h"

namespace qelmor::platform::windows {

namespace {

Guid ReadGuid(std::span<const std::byte> packet) {
    Guid guid;
    guid.Data1 = ReadPacketU32(packet, 0);
    guid.Data2 = ReadPacketU16(packet, 4);
    guid.Data3 = ReadPacketU16(packet, 6);
    for (std::size_t i = 0; i < guid.Data4.size(); ++i)
        guid.Data4[i] = std::to_integer<uint8_t>(packet[8 + i]);
    return guid;
}

} // namespace

std::optional<PowerEvent> DecodePowerBroadcast(uint32_t wParam, std::span<const std::byte> setting) {
    switch (wParam) {
    case kPbtApmSuspend:
        return PowerEvent::suspend;
    case kPbtApmResumeSuspend:
    case kPbtApmResumeAutomatic:
        return PowerEvent::resume;
    case kPbtPowerSettingChange:
        break;
    default:
        return std::nullopt;
    }
    if (setting.size() < kPowerBroadcastSettingHeaderSize) return std::nullopt;
    if (ReadGuid(setting) != kGuidConsoleDisplayState) return std::nullopt;
    const uint32_t length = ReadPacketU32(setting, 16);
    // The header check above must come first because this subtraction is unsigned. A 24-byte
    // packet declaring 4 leaves 24 - 20 = 4 and passes; one declaring 8 does not.
    if (length < 4 || setting.size() - kPowerBroadcastSettingHeaderSize < length) return std::nullopt;
    switch (ReadPacketU32(setting, kPowerBroadcastSettingHeaderSize)) {
    case kConsoleDisplayOff:
        return PowerEvent::displaysOff;
    case kConsoleDisplayOn:
    case kConsoleDisplayDimmed:
        return PowerEvent::displaysOn;
    default:
        return std::nullopt;
    }
}

} // namespace qelmor::platform::windows
