/*
 * Decodes the fixed 128-byte base block of an EDID and offers hex and hash forms of the raw bytes.
 * DecodeEdid() checks length and header first, since the fixed offsets it reads afterwards rely on
 * both, then takes the plain fields, the four descriptors and the checksum in turn. Failure comes
 * back as a reason text with no decoded value; a bad checksum is merely recorded.
 */
#include "plugins/common/edid.h"

#include <algorithm>
#include <array>

namespace qelmor::plugins {

namespace {

constexpr std::array<uint8_t, 8> kEdidHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// E-EDID: four 18-byte descriptors from byte 54; a display descriptor
// starts with a zero pixel clock (bytes 0-1) and a zero byte 2, its tag at 3
// and its text in bytes 5-17, ended by 0x0A and padded with 0x20.
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorSize = 18;
constexpr std::size_t kDescriptorCount = 4;
constexpr std::size_t kDescriptorTextStart = 5;
constexpr uint8_t kTagSerial = 0xFF;
constexpr uint8_t kTagText = 0xFE;
constexpr uint8_t kTagName = 0xFC;

// Needs a full 18-byte descriptor. The text ends at the first line feed or zero byte, or after 13
// characters when there is neither.
std::string DescriptorText(std::span<const uint8_t> descriptor) {
    std::string text;
    for (std::size_t i = kDescriptorTextStart; i < kDescriptorSize; ++i) {
        const uint8_t byte = descriptor[i];
        if (byte == 0x0A || byte == 0x00) break;
        // Only printable ASCII survives, so a report or an identity never
        // carries control bytes a monitor put there.
        text.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    }
    // Trailing padding alone is removed; leading and inner spaces are part of the text.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

std::optional<std::string> EdidManufacturerCode(uint16_t packed) {
    if (packed & 0x8000) return std::nullopt; // the reserved top bit is 0
    std::string letters;
    // Takes five bits at a time from the top: 0x1EE4 splits into 7, 23 and 4, which gives "GWD". A
    // group of 0 or above 26 rejects the whole code, so a partial name is never returned.
    for (int shift = 10; shift >= 0; shift -= 5) {
        const int letter = (packed >> shift) & 0x1F;
        if (letter < 1 || letter > 26) return std::nullopt;
        letters.push_back(static_cast<char>('A' + letter - 1));
    }
    return letters;
}

EdidDecoding DecodeEdid(std::span<const uint8_t> bytes) {
    EdidDecoding result;
    if (bytes.empty()) {
        result.error = "empty";
        return result;
    }
    if (bytes.size() < kEdidBlockSize) {
        result.error = "too short (" + std::to_string(bytes.size()) + " bytes)";
        return result;
    }
    if (!std::equal(kEdidHeader.begin(), kEdidHeader.end(), bytes.begin())) {
        result.error = "bad header";
        return result;
    }
    // Extension blocks are left out from here on; they count in edid.size but not in the checksum.
    const auto base = bytes.first(kEdidBlockSize);
    DecodedEdid edid;
    edid.size = bytes.size();
    // The two codes differ in byte order: the manufacturer is stored high byte first, the product
    // code low byte first.
    edid.manufacturerCode = static_cast<uint16_t>((base[8] << 8) | base[9]);
    edid.manufacturer = EdidManufacturerCode(edid.manufacturerCode).value_or("");
    edid.productCode = static_cast<uint16_t>(base[10] | (base[11] << 8));
    edid.serialNumber = static_cast<uint32_t>(base[12]) | (static_cast<uint32_t>(base[13]) << 8) |
                        (static_cast<uint32_t>(base[14]) << 16) | (static_cast<uint32_t>(base[15]) << 24);
    edid.week = base[16];
    edid.modelYear = base[16] == 0xFF;
    edid.year = static_cast<uint16_t>(1990 + base[17]);
    edid.version = base[18];
    edid.revision = base[19];
    for (std::size_t d = 0; d < kDescriptorCount; ++d) {
        const auto descriptor = base.subspan(kFirstDescriptor + d * kDescriptorSize, kDescriptorSize);
        const bool display = descriptor[0] == 0 && descriptor[1] == 0;
        if (!display) {
            if (d == 0) {
                // Detailed timing: active pixels are the low byte plus the
                // upper nibble of bytes 4 (horizontal) and 7 (vertical).
                edid.preferredWidth = descriptor[2] | ((descriptor[4] & 0xF0u) << 4);
                // With low byte 0x38 and byte 7 equal to 0x40, the nibble moves up to 0x400 and
                // the height is 0x438, or 1080. The width works the same way: 0x80 and 0x70 give
                // 0x780, or 1920.
                edid.preferredHeight = descriptor[5] | ((descriptor[7] & 0xF0u) << 4);
            }
            continue;
        }
        const uint8_t tag = descriptor[3];
        if (tag != kTagSerial && tag != kTagText && tag != kTagName) continue;
        EdidDescriptorText text{tag, DescriptorText(descriptor)};
        // The first non-empty serial and name win; later ones are still kept in texts, in
        // descriptor order.
        if (tag == kTagSerial && edid.serialText.empty()) edid.serialText = text.text;
        if (tag == kTagName && edid.productName.empty()) edid.productName = text.text;
        edid.texts.push_back(std::move(text));
    }
    edid.extensionCount = base[126];
    uint8_t sum = 0;
    // The cast wraps the sum modulo 256 at each step, and the block's own checksum byte is
    // included, so an intact block ends at 0.
    for (const uint8_t byte : base)
        sum = static_cast<uint8_t>(sum + byte);
    edid.checksumValid = sum == 0;
    result.edid = std::move(edid);
    return result;
}

std::string EdidHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}

// Covers all the bytes passed in, extension blocks included, and depends on their order. The "#"
// part of an identity is this value, so a change to either constant changes those identities.
uint32_t EdidHash(std::span<const uint8_t> bytes) {
    uint32_t hash = 0x811C9DC5u;
    for (const uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace qelmor::plugins
