/*
 * Reads the few profile fields the colour view needs straight from the file's bytes and assembles
 * the maps sent over the channel. BuildProfileMap first fills in defaults drawn from the path,
 * then replaces them with header fields and the description when at least a full header is
 * present. FindDescription walks the tag table and passes a matching element to DescText or
 * MlucText, depending on the type stored in the element itself. Positions taken from the file are
 * checked through Fits before use, while ReadU16 relies on its callers for that. ColorSpaceMapFor
 * derives a smaller map from a finished profile map.
 */
#include "plugins/display_tuner_plugin/icc_profile.h"

#include "contracts/display_tuner.h"
#include "platform/windows/text.h"

#include <algorithm>
#include <cstdio>

namespace qelmor::plugins::display_tuner {

using engine::EncodableMap;
using engine::EncodableValue;
namespace key = contracts::display_tuner::key;

namespace {

// Offsets are 64-bit throughout: a profile's 32-bit counts and offsets summed
// in 32-bit arithmetic wrap around and pass a bounds check they should fail.
bool Fits(IccBytes bytes, uint64_t offset, uint64_t length) {
    // The first test must come first: it guarantees that the subtraction cannot wrap below zero.
    // With 132 bytes, offset 128 and length 4 pass because 4 bytes remain, while offset 140 fails
    // before anything is subtracted.
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

std::optional<uint32_t> ReadU32(IccBytes bytes, uint64_t offset) {
    if (!Fits(bytes, offset, 4)) return std::nullopt;
    const uint8_t* p = bytes.data() + offset;
    // Each byte is widened to uint32_t before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit. The bytes 00 00 01 0C give 268.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Has no bounds check of its own: the caller must know that `offset` and `offset + 1` both lie
// inside the bytes.
uint16_t ReadU16(IccBytes bytes, size_t offset) {
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

// The textDescriptionType's invariant part is meant to be 7-bit ASCII, but
// profiles in the wild carry Latin-1 or UTF-8 there. Channel strings are
// UTF-8: valid UTF-8 passes unchanged, anything else becomes U+FFFD.
std::string SanitizedUtf8(std::string_view text) {
    return platform::windows::Utf16ToUtf8(platform::windows::Utf8ToUtf16(text));
}

// textDescriptionType (ICC.1:2001-04, 6.5.17): type, reserved, ASCII count,
// then the ASCII text.
std::optional<std::string> DescText(IccBytes bytes, uint64_t element) {
    const auto count = ReadU32(bytes, element + 8);
    // The count comes from the file, so the text must fit in full before a view is made over it. A
    // count that runs past the end of the file rejects the text instead of shortening it.
    if (!count || *count == 0 || !Fits(bytes, element + 12, *count)) return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + element + 12);
    std::string_view text(begin, *count);
    // The count may include the terminating NUL or padding after it; the text ends at the first
    // NUL, or at the count if there is none.
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return std::nullopt;
    return SanitizedUtf8(text);
}

// multiLocalizedUnicodeType (ICC.1:2010, 10.15): type, reserved, record count,
// record size, then records of language, country, length and offset (from the
// element's start) of UTF-16BE text. Only the first record is used.
std::optional<std::string> MlucText(IccBytes bytes, uint64_t element) {
    const auto records = ReadU32(bytes, element + 8);
    const auto recordSize = ReadU32(bytes, element + 12);
    // A record needs 12 bytes for its four fields, so a smaller record size cannot describe the
    // layout read below.
    if (!records || *records == 0 || !recordSize || *recordSize <= 11) return std::nullopt;
    // The first record starts at 16, after the type, reserved, count and size fields. Its language
    // and country take 4 bytes, which puts the length at 20 and the offset at 24.
    const auto length = ReadU32(bytes, element + 20);
    const auto offset = ReadU32(bytes, element + 24);
    if (!length || !offset) return std::nullopt;
    const uint64_t start = element + *offset;
    if (start >= bytes.size()) return std::nullopt;
    // Unlike DescText, a length that runs past the end of the file is cut to what is there, so a
    // truncated profile can still give part of its text.
    const uint64_t available = std::min<uint64_t>(*length, bytes.size() - start);
    std::u16string units;
    // Steps in whole 16-bit units and drops an odd last byte: with 5 bytes available, units are
    // read at 0 and 2, and byte 4 is ignored.
    for (uint64_t i = 0; i + 1 < available; i += 2) {
        const auto unit = static_cast<char16_t>(ReadU16(bytes, static_cast<size_t>(start + i)));
        // NUL units are skipped and do not end the text, so padding leaves no trace in the result.
        if (unit != 0) units += unit;
    }
    std::string text = platform::windows::Utf16ToUtf8(units);
    if (text.empty()) return std::nullopt;
    return text;
}

// Pads to at least two digits and never shortens: 3 gives "03", 123 stays "123". The values passed
// in are 16-bit, at most five digits, so the buffer is large enough.
std::string TwoDigits(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", value);
    return buffer;
}

// Changes A to Z only, independent of the locale, so the bytes of multi-byte UTF-8 characters stay
// as they are.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::string SignatureText(IccBytes bytes, size_t offset) {
    if (!Fits(bytes, offset, 4)) return "Unknown";
    std::string text;
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t byte = bytes[offset + i];
        text += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : ' ';
    }
    // For four blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased and "Unknown" is returned. "XYZ " becomes "XYZ", which is why the names compared
    // elsewhere carry no trailing space.
    text.erase(text.find_last_not_of(' ') + 1);
    return text.empty() ? "Unknown" : text;
}

std::optional<std::string> FindDescription(IccBytes bytes) {
    // ICC.1 clause 7.3: the tag count at 128, then 12-byte entries of
    // signature, offset and size.
    constexpr uint64_t kTagTable = kIccHeaderSize + 4;
    constexpr uint64_t kEntrySize = 12;
    const auto tagCount = ReadU32(bytes, kIccHeaderSize);
    // The product is computed in 64 bits, so even the largest 32-bit tag count cannot wrap. Once
    // the whole table is known to fit, the entry reads in the loop cannot fail and are
    // dereferenced without a test.
    if (!tagCount || !Fits(bytes, kTagTable, kEntrySize * *tagCount)) return std::nullopt;
    for (uint64_t i = 0; i < *tagCount; ++i) {
        const uint64_t entry = kTagTable + kEntrySize * i;
        const std::string signature = SignatureText(bytes, static_cast<size_t>(entry));
        if (signature != "desc" && signature != "mluc") continue;
        const uint32_t element = *ReadU32(bytes, entry + 4);
        const uint32_t size = *ReadU32(bytes, entry + 8);
        // A damaged entry is skipped, not fatal, so a later tag can still supply the description.
        // An element must hold at least 12 bytes: type, reserved field and count.
        if (element == 0 || size <= 11 || !Fits(bytes, element, size)) continue;
        // The tag's signature says what the element is for; the element's own first four bytes say
        // how it is encoded. A "desc" tag may therefore hold "mluc" data, and the reader is chosen
        // by the encoding.
        const std::string type = SignatureText(bytes, element);
        std::optional<std::string> text;
        if (type == "desc") text = DescText(bytes, element);
        if (type == "mluc") text = MlucText(bytes, element);
        if (text) return text;
    }
    return std::nullopt;
}

std::string ColorSpaceName(std::string_view signature) {
    if (signature == "GRAY") return "Gray";
    // "RGB", "CMYK", "Lab", "XYZ" and unknown spaces are shown as their signature.
    return std::string(signature);
}

// Signatures not listed here pass through unchanged, including the "Unknown" that SignatureText
// gives for blank bytes.
std::string DeviceClassName(std::string_view signature) {
    if (signature == "mntr") return "Display";
    if (signature == "scnr") return "Input";
    if (signature == "prtr") return "Output";
    if (signature == "link") return "Device Link";
    if (signature == "spac") return "Color Space";
    if (signature == "abst") return "Abstract";
    if (signature == "nmcl") return "Named Color";
    return std::string(signature);
}

EncodableMap BuildProfileMap(std::string_view fullPath, const std::optional<IccBytes>& file,
                             double lastUpdated) {
    const size_t slash = fullPath.find_last_of("\\/");
    const std::string_view fileName = slash == std::string_view::npos ? fullPath : fullPath.substr(slash + 1);
    // Cuts at the last dot only, so "a.b.icm" keeps "a.b". A name such as ".icm" has an empty
    // stem, and the description then starts as the full file name.
    const size_t dot = fileName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? fileName : fileName.substr(0, dot);

    std::string description(stem.empty() ? fileName : stem);
    std::string model = "RGB";
    std::string deviceClass = "Display";
    std::string manufacturer = "Unknown";
    std::string deviceModel = "Unknown";
    EncodableValue creationDate;
    std::string profileType = "ICC Display Profile";
    int64_t dataSize = 0;
    bool wideGamut = false;

    // A missing or shorter file skips the whole block: the defaults above stay, the data size is 0
    // and the creation date is null. Past this test the fixed header offsets used below are all in
    // range.
    if (file && file->size() >= kIccHeaderSize) {
        const IccBytes bytes = *file;
        dataSize = static_cast<int64_t>(bytes.size());
        if (auto found = FindDescription(bytes)) description = std::move(*found);
        model = ColorSpaceName(SignatureText(bytes, 16));
        deviceClass = DeviceClassName(SignatureText(bytes, 12));
        manufacturer = SignatureText(bytes, 48);
        deviceModel = SignatureText(bytes, 52);
        // ICC.1 dateTimeNumber: year, month, day, hours, minutes, seconds.
        std::string date = std::to_string(ReadU16(bytes, 24));
        const char* separators[] = {"-", "-", " ", ":", ":"};
        // Appends month, day, hours, minutes and seconds from offsets 26 to 34, each with its
        // separator in front: a month of 3 adds "-03". The numbers are not checked against the
        // calendar.
        for (size_t i = 0; i < 5; ++i)
            date += separators[i] + TwoDigits(ReadU16(bytes, 26 + 2 * i));
        creationDate = EncodableValue(date);
        // Version: major byte, then minor and bug-fix nibbles (ICC.1 clause 7.2.4).
        const std::string version = std::to_string(bytes[8]) + "." + std::to_string(bytes[9] >> 4) + "." +
                                    std::to_string(bytes[9] & 0x0F);
        // Uses the readable class name set above, so deviceClass has to be assigned first. In the
        // version, a byte 9 of 0x41 splits into the parts 4 and 1.
        profileType = "ICC " + version + " " + deviceClass + " Profile";
        const std::string lowered = AsciiLower(description);
        // Judged by words in the description alone, not by colour data. If the profile has no
        // usable description, the text searched is the one taken from the file name.
        wideGamut = lowered.find("p3") != std::string::npos || lowered.find("adobe") != std::string::npos ||
                    lowered.find("2020") != std::string::npos;
    }

    // The name prefers the file's stem even when the profile has a description; the description
    // steps in only for an empty stem.
    const std::string name(stem.empty() ? std::string_view(description) : stem);
    // The comparison ignores case, as Windows paths do. The surrounding backslashes make whole
    // folder names match, so a folder that merely starts with "color" does not count.
    const bool isSystem =
        AsciiLower(fullPath).find("\\windows\\system32\\spool\\drivers\\color\\") != std::string::npos;
    const EncodableValue path{std::string(fullPath)};
    return EncodableMap{
        {EncodableValue(key::kName), EncodableValue(name)},
        {EncodableValue(key::kDescription), EncodableValue(description)},
        {EncodableValue(key::kModel), EncodableValue(model)},
        {EncodableValue(key::kNumberOfComponents), EncodableValue(int32_t{3})},
        {EncodableValue(key::kIsWideGamut), EncodableValue(wideGamut)},
        {EncodableValue(key::kIccProfilePath), path},
        {EncodableValue(key::kFullProfilePath), path},
        {EncodableValue(key::kProfileType), EncodableValue(profileType)},
        {EncodableValue(key::kProfileUrl), EncodableValue()},
        {EncodableValue(key::kDataSize), EncodableValue(dataSize)},
        {EncodableValue(key::kCreationDate), creationDate},
        {EncodableValue(key::kDeviceClass), EncodableValue(deviceClass)},
        {EncodableValue(key::kDeviceManufacturer), EncodableValue(manufacturer)},
        {EncodableValue(key::kDeviceModel), EncodableValue(deviceModel)},
        {EncodableValue(key::kProfileSource), EncodableValue("Windows ICM")},
        {EncodableValue(key::kLastUpdated), EncodableValue(lastUpdated)},
        {EncodableValue(key::kIsSystemProfile), EncodableValue(isSystem)},
        {EncodableValue(key::kIsCustomProfile), EncodableValue(!isSystem)},
    };
}

EncodableMap ColorSpaceMapFor(const EncodableMap& profile) {
    EncodableMap colorSpace;
    for (const char* shared : {key::kName, key::kDescription, key::kModel, key::kNumberOfComponents,
                               key::kIsWideGamut, key::kIccProfilePath}) {
        auto it = profile.find(EncodableValue(shared));
        // A key missing from the profile map is left out here as well and not filled with null.
        if (it != profile.end()) colorSpace.emplace(it->first, it->second);
    }
    colorSpace.emplace(EncodableValue(key::kIsSupported), EncodableValue(true));
    return colorSpace;
}

} // namespace qelmor::plugins::display_tuner
