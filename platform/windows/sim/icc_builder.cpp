/*
 * Assembles an ICC profile as a byte vector from an IccProfileSpec. The Put helpers overwrite
 * bytes that already exist, so the code sizes a buffer first and then fills in numbers at fixed
 * offsets, while variable text is appended. MakeIccProfile builds the tag elements first, since
 * their number fixes where the tag data starts, and writes the total size last, when the final
 * length is known.
 */
#include "platform/windows/sim/icc_builder.h"

namespace qelmor::platform::windows::sim {

namespace {

void PutU16(std::vector<uint8_t>& out, std::size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Takes the first four bytes and fills a shorter text with zero bytes, not spaces: "RGB" would end
// in 0x00, which is why "RGB " and "XYZ " carry their blank.
void PutSignature(std::vector<uint8_t>& out, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < 4; ++i)
        out[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

void Align(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}

// UTF-8 → UTF-16 code units for the mluc record (BMP is enough here).
std::vector<uint16_t> Units(const std::string& text) {
    std::vector<uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            units.push_back(c);
            i += 1;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            // 0xC3 0xA9 gives 0x03 << 6 | 0x29 = 0x00E9. The mask also removes the sign bits a
            // negative char brings along.
            units.push_back(static_cast<uint16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else if (i + 2 < text.size()) {
            units.push_back(static_cast<uint16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                                  (text[i + 2] & 0x3F)));
            i += 3;
        } else {
            // A sequence cut off at the end of the text is dropped, so the reads above stay within
            // the string.
            break;
        }
    }
    return units;
}

std::vector<uint8_t> DescriptionElement(const IccProfileSpec& spec) {
    std::vector<uint8_t> element(8, 0);
    PutSignature(element, 0, spec.majorVersion >= 4 ? "mluc" : "desc");
    if (spec.majorVersion >= 4) {
        const auto units = Units(spec.description);
        element.resize(28, 0);
        PutU32(element, 8, 1);   // one record
        PutU32(element, 12, 12); // record size
        PutSignature(element, 16, "enUS");
        // Length in bytes, followed by the offset from the element's start; the text has no
        // terminator. 17 ASCII characters give 34 here and an element of 62 bytes.
        PutU32(element, 20, static_cast<uint32_t>(units.size() * 2));
        PutU32(element, 24, 28);
        for (auto unit : units) {
            element.push_back(static_cast<uint8_t>(unit >> 8));
            element.push_back(static_cast<uint8_t>(unit));
        }
    } else {
        element.resize(12, 0);
        // The count includes the terminating zero: the default description of 17 characters stores
        // 18 and yields 12 + 17 + 1 + 78 = 108 bytes.
        PutU32(element, 8, static_cast<uint32_t>(spec.description.size() + 1));
        element.insert(element.end(), spec.description.begin(), spec.description.end());
        element.push_back(0);
        element.resize(element.size() + 4 + 4 + 2 + 1 + 67, 0); // empty Unicode and ScriptCode parts
    }
    return element;
}

std::vector<uint8_t> WhitePointElement() {
    std::vector<uint8_t> element(20, 0);
    PutSignature(element, 0, "XYZ ");
    PutU32(element, 8, 0x0000F351); // D50 in s15Fixed16: 0.9505
    PutU32(element, 12, 0x00010000);
    PutU32(element, 16, 0x000116CC);
    return element;
}

} // namespace

std::vector<uint8_t> MakeIccProfile(const IccProfileSpec& spec) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tags;
    if (!spec.description.empty()) tags.push_back({"desc", DescriptionElement(spec)});
    tags.push_back({"wtpt", WhitePointElement()});

    std::vector<uint8_t> out(128 + 4 + 12 * tags.size(), 0);
    PutSignature(out, 4, "none");
    out[8] = spec.majorVersion;
    // Version 2.1.0 becomes the bytes 0x02 0x10; a minor version above 15 would lose its high bits
    // in the cast.
    out[9] = static_cast<uint8_t>((spec.minorVersion << 4) | (spec.bugfixVersion & 0x0F));
    PutSignature(out, 12, spec.deviceClass);
    PutSignature(out, 16, spec.colorSpace);
    PutSignature(out, 20, "XYZ ");
    for (std::size_t i = 0; i < 6; ++i)
        PutU16(out, 24 + 2 * i, spec.created[i]);
    PutSignature(out, 36, "acsp");
    PutSignature(out, 40, "MSFT");
    PutSignature(out, 48, spec.manufacturer);
    PutSignature(out, 52, spec.model);
    PutU32(out, 68, 0x0000F6D6); // PCS illuminant D50
    PutU32(out, 72, 0x00010000);
    PutU32(out, 76, 0x0000D32D);
    PutU32(out, 128, static_cast<uint32_t>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        Align(out);
        // With the default spec the table ends at 132 + 24 = 156, so desc starts at 156, its 108
        // bytes put wtpt at 264 and the profile ends at 284. The table records each size without
        // padding.
        const auto offset = static_cast<uint32_t>(out.size());
        const auto& [signature, element] = tags[i];
        PutSignature(out, 132 + 12 * i, signature);
        PutU32(out, 136 + 12 * i, offset);
        PutU32(out, 140 + 12 * i, static_cast<uint32_t>(element.size()));
        out.insert(out.end(), element.begin(), element.end());
    }
    Align(out);
    PutU32(out, 0, static_cast<uint32_t>(out.size()));
    return out;
}

} // namespace qelmor::platform::windows::sim
