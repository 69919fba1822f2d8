#pragma once

// The base block of a monitor's EDID (VESA E-EDID 1.3/1.4), decoded for
// identity and diagnostics. Qt-free and allocation-bounded: whatever the
// registry hands over (short, truncated, garbage) decodes to a result or a
// reason, never a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qelmor::plugins {

// E-EDID: 128-byte blocks, the base block first.
inline constexpr std::size_t kEdidBlockSize = 128;

// The three-letter PnP manufacturer id (E-EDID bytes 8-9: big-endian, five
// bits a letter, A = 1), or nothing when a letter lies outside A-Z.
std::optional<std::string> EdidManufacturerCode(uint16_t packed);

struct EdidDescriptorText {
    uint8_t tag = 0;  // 0xFF serial, 0xFE unspecified text, 0xFC product name
    std::string text; // printable ASCII, up to 13 characters, trailing padding removed
};

struct DecodedEdid {
    std::size_t size = 0;          // bytes given
    std::string manufacturer;      // "GWD"; empty when the packed id is no three letters
    uint16_t manufacturerCode = 0; // bytes 8-9 as stored (big-endian)
    uint16_t productCode = 0;      // bytes 10-11, little-endian
    uint32_t serialNumber = 0;     // bytes 12-15, little-endian; 0: not used
    uint8_t week = 0;              // byte 16: 1-54, 0 unspecified, 0xFF: year is the model year
    uint16_t year = 0;             // byte 17 + 1990
    bool modelYear = false;
    uint8_t version = 0; // bytes 18-19: 1.4 → version 1, revision 4
    uint8_t revision = 0;
    std::string serialText;  // descriptor 0xFF
    std::string productName; // descriptor 0xFC
    std::vector<EdidDescriptorText> texts;
    // The preferred timing (first detailed descriptor), when there is one.
    uint32_t preferredWidth = 0;
    uint32_t preferredHeight = 0;
    uint8_t extensionCount = 0; // byte 126
    bool checksumValid = false; // the 128 bytes sum to 0 modulo 256
};

struct EdidDecoding {
    std::optional<DecodedEdid> edid;
    std::string error; // why nothing was decoded: "empty", "too short (N bytes)", "bad header"
};

// Reads the base block. Anything under 128 bytes or without the fixed
// header 00 FF FF FF FF FF FF 00 gives an error; a wrong checksum, missing
// extension blocks or unreadable descriptors still decode (monitors ship
// them) and say so in the fields.
EdidDecoding DecodeEdid(std::span<const uint8_t> bytes);

// Lower-case hex of the bytes, no separators.
std::string EdidHex(std::span<const uint8_t> bytes);

// FNV-1a, 32 bits, over the bytes: tells two EDIDs apart in an identity.
uint32_t EdidHash(std::span<const uint8_t> bytes);

} // namespace qelmor::plugins
