#pragma once

// Builds small ICC profiles byte by byte: a 128-byte header, a tag table and
// the tag elements, big-endian as ICC.1 lays them out. Tests change single
// fields afterwards with putU32 to make a profile hostile.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qelmor::testing {

inline void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline void putU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<uint8_t>(value);
}

inline void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(text[i]);
}

// textDescriptionType: "desc", reserved, ASCII count (with its NUL), text.
inline std::vector<uint8_t> descElement(const std::string& ascii) {
    std::vector<uint8_t> element(12 + ascii.size() + 1 + 78, 0);
    putText(element, 0, "desc");
    putU32(element, 8, static_cast<uint32_t>(ascii.size() + 1));
    putText(element, 12, ascii);
    return element;
}

// multiLocalizedUnicodeType with one record (language, country) of UTF-16BE text.
inline std::vector<uint8_t> mlucElement(const std::u16string& text, const std::string& language = "en",
                                        const std::string& country = "US") {
    std::vector<uint8_t> element(28 + 2 * text.size(), 0);
    putText(element, 0, "mluc");
    putU32(element, 8, 1);
    putU32(element, 12, 12);
    putText(element, 16, language);
    putText(element, 18, country);
    putU32(element, 20, static_cast<uint32_t>(2 * text.size()));
    putU32(element, 24, 28);
    for (size_t i = 0; i < text.size(); ++i)
        putU16(element, 28 + 2 * i, text[i]);
    return element;
}

struct IccProfileBuilder {
    uint8_t versionMajor = 2;
    uint8_t versionMinorAndFix = 0x10; // 2.1.0
    std::string deviceClass = "mntr";
    std::string colorSpace = "RGB ";
    std::string manufacturer = "QLMR";
    std::string model = "P16A";
    uint16_t date[6] = {2024, 3, 7, 9, 5, 1};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tags;

    IccProfileBuilder& tag(std::string signature, std::vector<uint8_t> element) {
        tags.emplace_back(std::move(signature), std::move(element));
        return *this;
    }

    // Header, then the tag count and table, then the elements on 4-byte boundaries.
    std::vector<uint8_t> build() const {
        std::vector<uint8_t> bytes(128 + 4 + 12 * tags.size(), 0);
        putU32(bytes, 128, static_cast<uint32_t>(tags.size()));
        for (size_t i = 0; i < tags.size(); ++i) {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
            const size_t entry = 132 + 12 * i;
            putText(bytes, entry, tags[i].first);
            putU32(bytes, entry + 4, static_cast<uint32_t>(bytes.size()));
            putU32(bytes, entry + 8, static_cast<uint32_t>(tags[i].second.size()));
            bytes.insert(bytes.end(), tags[i].second.begin(), tags[i].second.end());
        }
        putU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
        bytes[8] = versionMajor;
        bytes[9] = versionMinorAndFix;
        putText(bytes, 12, deviceClass);
        putText(bytes, 16, colorSpace);
        putText(bytes, 20, "XYZ ");
        for (size_t i = 0; i < 6; ++i)
            putU16(bytes, 24 + 2 * i, date[i]);
        putText(bytes, 36, "acsp");
        putText(bytes, 48, manufacturer);
        putText(bytes, 52, model);
        return bytes;
    }
};

} // namespace qelmor::testing
