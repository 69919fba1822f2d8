/*
 * Checks the ICC reader, and the maps built from its results, against profiles assembled in
 * memory, so no display or profile file is needed. The tests follow the path of the data:
 * four-byte signatures first, then the search for a description in the tag table, then the
 * complete map made from a path, the file bytes and a timestamp. Hostile cases start from a valid
 * profile and overwrite one 32-bit field, relying on the builder's layout: with a single tag, the
 * table entry sits at 132 and its element at 144. Nothing is carried over from one test to the
 * next.
 */
#include "plugins/display_tuner_plugin/icc_profile.h"

#include "tests/plugins/display_tuner_plugin/icc_builder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qelmor::plugins::display_tuner;
using qelmor::engine::EncodableMap;
using qelmor::engine::EncodableValue;
using qelmor::testing::descElement;
using qelmor::testing::IccProfileBuilder;
using qelmor::testing::mlucElement;
using qelmor::testing::putU32;

// Failure messages show values, not their bytes.
namespace qelmor::engine {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// EncodableValue; in the anonymous namespace below it would not be picked up.
void PrintTo(const EncodableValue& value, std::ostream* out) {
    *out << describe(value);
}
} // namespace qelmor::engine

namespace {

// The reference points into the map, so a temporary map may be passed only if the value is used
// within the same full expression, as the wide-gamut test does.
const EncodableValue& at(const EncodableMap& map, const char* key) {
    auto it = map.find(EncodableValue(key));
    // A missing key throws, which GoogleTest reports as a failure naming the key. That keeps
    // "absent" apart from "present but null", which profileURL and creationDate depend on.
    if (it == map.end()) throw std::out_of_range(key);
    return it->second;
}

// Returns a copy, so unlike at() the result may outlive a temporary map.
std::string text(const EncodableMap& map, const char* key) {
    return at(map, key).get<std::string>();
}

// Goes by the view's length, not by a terminator, so embedded NUL bytes survive, and a char such
// as 0x80 becomes the byte 128 whether or not char is signed.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Unprintable bytes turn into spaces before trimming: 'a', 1, 'b', 'c' gives "a bc", while 0x7F
// and 0x80 at the end vanish. If nothing is left, or fewer than four bytes remain at the offset,
// the answer is "Unknown". The last case catches a check written as offset + 4 <= size: the
// maximum minus 1, plus 4, wraps around to 2 and would pass. The split literal keeps "bc" out of
// the \x01 escape.
TEST(SignatureText, PrintableBytesTrimmedOrUnknown) {
    struct Case {
        std::string bytes;
        size_t offset;
        std::string expected;
    } cases[] = {
        {"RGB ", 0, "RGB"},
        {"mntr", 0, "mntr"},
        {std::string("a\x01"
                     "bc",
                     4),
         0, "a bc"},
        {std::string("ab\x7f\x80", 4), 0, "ab"},
        {std::string(4, '\0'), 0, "Unknown"},
        {"    ", 0, "Unknown"},
        {"xRGB", 1, "Unknown"}, // only three bytes left
        {"RGB ", std::numeric_limits<size_t>::max() - 1, "Unknown"},
    };
    for (const auto& c : cases) {
        const auto bytes = bytesOf(c.bytes);
        EXPECT_EQ(SignatureText(bytes, c.offset), c.expected) << c.bytes;
    }
}

TEST(FindDescription, ReadsDescAndFirstMlucRecord) {
    EXPECT_EQ(FindDescription(IccProfileBuilder().tag("desc", descElement("sRGB IEC61966-2.1")).build()),
              "sRGB IEC61966-2.1");
    // UTF-16BE with a non-Latin script and a surrogate pair.
    EXPECT_EQ(
        FindDescription(IccProfileBuilder().tag("desc", mlucElement(u"Écran 显示器 \U0001F5A5")).build()),
        "Écran 显示器 \U0001F5A5");
    // A v4 profile may file its description under "mluc" too; other tags are passed over.
    EXPECT_EQ(FindDescription(IccProfileBuilder()
                                  .tag("cprt", mlucElement(u"Copyright"))
                                  .tag("mluc", mlucElement(u"Panel", "de", "DE"))
                                  .build()),
              "Panel");
}

// A matching tag without usable text must not end the search. The candidates fail in turn by a
// count of 0, a count of 1 that covers just the NUL, three UTF-16 NULs, and an element one byte
// short of the 12 that precede the text. "Second" is then the first real text, and "Third" shows
// that later ones don't replace it.
TEST(FindDescription, EntriesWithoutTextAreSkippedAndFirstTextWins) {
    auto emptyDesc = descElement("");
    putU32(emptyDesc, 8, 0); // ASCII count 0
    auto nulOnly = descElement("");
    auto zerosOnly = mlucElement(std::u16string(3, u'\0'));
    const auto bytes = IccProfileBuilder()
                           .tag("desc", emptyDesc)
                           .tag("desc", nulOnly)
                           .tag("desc", zerosOnly)
                           .tag("desc", {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0}) // size 11: too small
                           .tag("desc", descElement("Second"))
                           .tag("desc", descElement("Third"))
                           .build();
    EXPECT_EQ(FindDescription(bytes), "Second");
}

// An mluc length that is too large is forgiven, unlike the ASCII count of a desc element, which
// finds nothing when it runs past the end.
TEST(FindDescription, MlucTextIsCutToTheDataAndOddBytesDropped) {
    auto bytes = IccProfileBuilder().tag("desc", mlucElement(u"ABC")).build();
    const size_t element = 132 + 12;
    // Five bytes hold two whole UTF-16 units, 'A' and 'B', plus half of 'C'.
    putU32(bytes, element + 20, 5); // odd length: the fifth byte is ignored
    EXPECT_EQ(FindDescription(bytes), "AB");
    putU32(bytes, element + 20, 0xFFFFFFF0u); // far past the end: clipped to the data
    EXPECT_EQ(FindDescription(bytes), "ABC");
}

// The lone byte 0xE9 becomes U+FFFD, while text that is already valid UTF-8 passes unchanged, so
// the repair must not treat the bytes as Latin-1 across the board.
TEST(FindDescription, NonUtf8DescTextReachesTheChannelAsUtf8) {
    // Latin-1 "é" is not UTF-8; channel strings must be.
    EXPECT_EQ(FindDescription(IccProfileBuilder().tag("desc", descElement("Caf\xE9")).build()), "Caf\uFFFD");
    EXPECT_EQ(FindDescription(IccProfileBuilder().tag("desc", descElement("Café")).build()), "Café");
}

// Each case is a valid profile with one field made hostile; 32-bit sums of
// these fields wrap around to small in-range values.
TEST(FindDescription, HostileCountsOffsetsAndSizesFindNothing) {
    // The desc element is 12 + 4 + 1 + 78 = 95 bytes long, so the file has 239. In 32 bits,
    // 0x15555556 entries of 12 bytes come to 8, offset 0xFFFFFFF0 plus 95 comes to 79, size
    // 0xFFFFFFF0 plus offset 144 comes to 128, and ASCII count 0xFFFFFFF8 plus 12 comes to 4. Each
    // sum would pass a plain bounds check. Offset 0 lands on the header, which starts with the
    // file size and not with a type signature.
    const auto good = IccProfileBuilder().tag("desc", descElement("Good")).build();
    const size_t entry = 132;
    const size_t element = 132 + 12;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"tag count whose table size wraps to 8", 128, 0x15555556u},
        {"tag count of all ones", 128, 0xFFFFFFFFu},
        {"element offset past the end", entry + 4, 0x7FFFFFFFu},
        {"element offset + size wraps", entry + 4, 0xFFFFFFF0u},
        {"element size wraps with the offset", entry + 8, 0xFFFFFFF0u},
        {"element offset 0", entry + 4, 0},
        {"ASCII count past the end", element + 8, 0x10000u},
        {"ASCII count wraps", element + 8, 0xFFFFFFF8u},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps the edits from adding up, so a failure points at one field.
        auto bytes = good;
        putU32(bytes, c.offset, c.value);
        EXPECT_EQ(FindDescription(bytes), std::nullopt) << c.what;
    }
    // Every proper prefix must fail, even those from 161 bytes up that still contain the whole
    // text and its NUL: the table entry promises 95 bytes of element, and a cut element is
    // rejected as a whole.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> truncated(good.begin(), good.begin() + size);
        EXPECT_EQ(FindDescription(truncated), std::nullopt) << "cut to " << size;
    }
}

// The record fields are the record count at 8, record size at 12, text length at 20 and text
// offset at 24, counted from the element. A record needs 12 bytes, so 11 is refused. Offset
// 0xFFFFFFF0 added to the element start 144 wraps to 128, which lies inside the file.
TEST(FindDescription, HostileMlucRecordsFindNothing) {
    const auto good = IccProfileBuilder().tag("desc", mlucElement(u"Good")).build();
    const size_t element = 132 + 12;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"no records", element + 8, 0},
        {"record size 11", element + 12, 11},
        {"text offset past the end", element + 24, 0x7FFFFFF0u},
        {"text offset wraps", element + 24, 0xFFFFFFF0u},
        {"zero length", element + 20, 0},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        putU32(bytes, c.offset, c.value);
        EXPECT_EQ(FindDescription(bytes), std::nullopt) << c.what;
    }
}

const char* kSystemFolder = "C:\\Windows\\System32\\spool\\drivers\\color\\";

TEST(ProfileMap, SrgbLikeV21ProfileInTheSystemFolder) {
    const auto bytes = IccProfileBuilder().tag("desc", descElement("sRGB IEC61966-2.1")).build();
    const std::string path = std::string(kSystemFolder) + "sRGB Color Space Profile.icm";
    const EncodableMap map = BuildProfileMap(path, bytes, 1767225600.25);

    // The lookups below cover 18 different keys, so together with this count they also rule out an
    // extra one. A new key in the map has to be added here.
    EXPECT_EQ(map.size(), 18u);
    EXPECT_EQ(text(map, "name"), "sRGB Color Space Profile");
    EXPECT_EQ(text(map, "description"), "sRGB IEC61966-2.1");
    EXPECT_EQ(text(map, "model"), "RGB");
    EXPECT_EQ(at(map, "numberOfComponents"), EncodableValue(int32_t{3}));
    EXPECT_EQ(at(map, "isWideGamut"), EncodableValue(false));
    EXPECT_EQ(text(map, "iccProfilePath"), path);
    EXPECT_EQ(text(map, "fullProfilePath"), path);
    // The second version byte holds two digits, one per half: 0x10 reads as minor 1, fix 0.
    EXPECT_EQ(text(map, "profileType"), "ICC 2.1.0 Display Profile");
    EXPECT_TRUE(at(map, "profileURL").isNull());
    EXPECT_EQ(at(map, "dataSize"), EncodableValue(static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(text(map, "creationDate"), "2024-03-07 09:05:01");
    EXPECT_EQ(text(map, "deviceClass"), "Display");
    EXPECT_EQ(text(map, "deviceManufacturer"), "QLMR");
    EXPECT_EQ(text(map, "deviceModel"), "P16A");
    EXPECT_EQ(text(map, "profileSource"), "Windows ICM");
    // The timestamp is the caller's third argument passed through, fraction included; it is not
    // derived from the header date.
    EXPECT_EQ(at(map, "lastUpdated"), EncodableValue(1767225600.25));
    EXPECT_EQ(at(map, "isSystemProfile"), EncodableValue(true));
    EXPECT_EQ(at(map, "isCustomProfile"), EncodableValue(false));

    // The colour space map repeats six entries of the profile map and adds isSupported, compared
    // as a whole so that a stray key fails too.
    EXPECT_EQ(ColorSpaceMapFor(map),
              (EncodableMap{{EncodableValue("name"), EncodableValue("sRGB Color Space Profile")},
                            {EncodableValue("description"), EncodableValue("sRGB IEC61966-2.1")},
                            {EncodableValue("model"), EncodableValue("RGB")},
                            {EncodableValue("numberOfComponents"), EncodableValue(int32_t{3})},
                            {EncodableValue("isWideGamut"), EncodableValue(false)},
                            {EncodableValue("iccProfilePath"), EncodableValue(path)},
                            {EncodableValue("isSupported"), EncodableValue(true)}}));
}

// Day, hour and minute keep the builder's values 7, 9 and 5, which shows the zero padding in the
// date. The path uses forward slashes, and only the last extension is dropped from
// "scanner.v4.icc".
TEST(ProfileMap, V4ProfileWithMlucAndHeaderNames) {
    IccProfileBuilder builder;
    builder.versionMajor = 4;
    builder.versionMinorAndFix = 0x30;
    builder.deviceClass = "scnr";
    builder.colorSpace = "GRAY";
    builder.date[0] = 2025;
    builder.date[1] = 12;
    builder.date[5] = 59;
    builder.tag("desc", mlucElement(u"Écran"));
    const EncodableMap map = BuildProfileMap("D:/profiles/scanner.v4.icc", builder.build(), 0);
    EXPECT_EQ(text(map, "description"), "Écran");
    EXPECT_EQ(text(map, "name"), "scanner.v4");
    EXPECT_EQ(text(map, "model"), "Gray");
    EXPECT_EQ(text(map, "deviceClass"), "Input");
    EXPECT_EQ(text(map, "profileType"), "ICC 4.3.0 Input Profile");
    EXPECT_EQ(text(map, "creationDate"), "2025-12-07 09:05:59");
    EXPECT_EQ(at(map, "isCustomProfile"), EncodableValue(true));
}

// The inputs are in the trimmed form that SignatureText returns, hence "RGB" without its space. An
// unlisted class such as "odd!" comes back as it is.
TEST(ProfileMap, HeaderSignatureNames) {
    const std::pair<const char*, const char*> classes[] = {
        {"mntr", "Display"},     {"scnr", "Input"},    {"prtr", "Output"},      {"link", "Device Link"},
        {"spac", "Color Space"}, {"abst", "Abstract"}, {"nmcl", "Named Color"}, {"odd!", "odd!"}};
    for (const auto& [signature, name] : classes)
        EXPECT_EQ(DeviceClassName(signature), name);
    const std::pair<const char*, const char*> spaces[] = {{"RGB", "RGB"}, {"GRAY", "Gray"}, {"CMYK", "CMYK"},
                                                          {"Lab", "Lab"}, {"XYZ", "XYZ"},   {"YCbr", "YCbr"}};
    for (const auto& [signature, name] : spaces)
        EXPECT_EQ(ColorSpaceName(signature), name);
}

// The match ignores case and may sit anywhere in the text, as "bt.2020" does. "sRGB built-in"
// guards against taking a bare "RGB" as a sign of wide gamut.
TEST(ProfileMap, WideGamutFromTheDescriptionInAnyCase) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"Display P3", true},     {u"ADOBE RGB (1998)", true}, {u"ITU-R bt.2020", true},
        {u"sRGB built-in", false}, {u"Rec. 709", false},
    };
    for (const auto& [description, wide] : cases) {
        const auto bytes = IccProfileBuilder().tag("desc", mlucElement(description)).build();
        EXPECT_EQ(at(BuildProfileMap("C:\\Users\\me\\panel.icm", bytes, 0), "isWideGamut"),
                  EncodableValue(wide));
    }
}

// Name and description stand in for each other. A missing description takes the file name without
// its extension, or the full file name if that leaves nothing; an empty name then takes the
// description. So ".icm" yields ".icm" twice, or the name "Panel" when the profile has a
// description.
TEST(ProfileMap, WithoutDescriptionTheNamesComeFromTheFileName) {
    const auto bytes = IccProfileBuilder().build();
    const EncodableMap map = BuildProfileMap("C:\\Users\\me\\Documents\\wide.icm", bytes, 0);
    EXPECT_EQ(text(map, "name"), "wide");
    EXPECT_EQ(text(map, "description"), "wide");
    EXPECT_EQ(at(map, "isCustomProfile"), EncodableValue(true));
    EXPECT_EQ(at(map, "isSystemProfile"), EncodableValue(false));

    // A name that is all extension: the description stands in for the name.
    const EncodableMap dotted = BuildProfileMap("C:\\p\\.icm", bytes, 0);
    EXPECT_EQ(text(dotted, "description"), ".icm");
    EXPECT_EQ(text(dotted, "name"), ".icm");
    const auto described = IccProfileBuilder().tag("desc", descElement("Panel")).build();
    EXPECT_EQ(text(BuildProfileMap("C:\\p\\.icm", described, 0), "name"), "Panel");
    EXPECT_EQ(text(BuildProfileMap("noext", described, 0), "name"), "noext");
}

TEST(ProfileMap, ManufacturerOfZeroBytesIsUnknown) {
    IccProfileBuilder builder;
    builder.manufacturer = std::string(4, '\0');
    EXPECT_EQ(text(BuildProfileMap("C:\\p\\a.icm", builder.build(), 0), "deviceManufacturer"), "Unknown");
}

// Fewer than 128 bytes is treated like no file at all: dataSize is 0, not 100, and the profile
// type carries no version. isWideGamut stays false although the file is called "display p3", so a
// description borrowed from the file name does not count for the gamut.
TEST(ProfileMap, UnreadOrShortFileKeepsTheDefaults) {
    const auto full = IccProfileBuilder().tag("desc", descElement("Display P3")).build();
    const std::vector<uint8_t> hundred(full.begin(), full.begin() + 100);
    const std::vector<uint8_t> exactHeader(full.begin(), full.begin() + 128);
    for (const auto& file : {std::optional<IccBytes>(hundred), std::optional<IccBytes>()}) {
        const EncodableMap map = BuildProfileMap("C:\\Users\\me\\display p3.icm", file, 0);
        EXPECT_EQ(text(map, "name"), "display p3");
        EXPECT_EQ(text(map, "description"), "display p3");
        EXPECT_EQ(text(map, "model"), "RGB");
        EXPECT_EQ(at(map, "isWideGamut"), EncodableValue(false));
        EXPECT_EQ(text(map, "profileType"), "ICC Display Profile");
        EXPECT_EQ(at(map, "dataSize"), EncodableValue(int64_t{0}));
        EXPECT_TRUE(at(map, "creationDate").isNull());
        EXPECT_EQ(text(map, "deviceClass"), "Display");
        EXPECT_EQ(text(map, "deviceManufacturer"), "Unknown");
        EXPECT_EQ(text(map, "deviceModel"), "Unknown");
    }
    // 128 bytes: the header counts as read even without a tag table.
    const EncodableMap header = BuildProfileMap("C:\\p\\a.icm", exactHeader, 0);
    EXPECT_EQ(at(header, "dataSize"), EncodableValue(int64_t{128}));
    EXPECT_EQ(text(header, "profileType"), "ICC 2.1.0 Display Profile");
}

} // namespace
