// The EDID base-block decoder and the identity across ports built from it.
#include "plugins/common/display_identity.h"
#include "plugins/common/edid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qelmor::plugins;

namespace {

// A base block as monitors ship them (E-EDID 1.4 layout), with the
// checksum made right unless told otherwise.
struct EdidFields {
    std::string manufacturer = "DEL";
    uint16_t product = 0xA0B7;
    // Stored low byte first, as 53 31 42 4C.
    uint32_t serial = 0x4C423153;
    uint8_t week = 12;
    // The block stores the year as an offset: 24 stands for 2014.
    uint8_t yearSince1990 = 24;
    std::string name = "DELL U2415";
    std::string serialText = "CFV9N7CK0F3L";
    // Also sets the length of the result: one extension makes 256 bytes, none makes 128.
    uint8_t extensions = 1;
    uint16_t width = 1920, height = 1200;
    bool breakChecksum = false;
};

// Fills an 18-byte descriptor: the tag at byte 3 and the text in bytes 5 to 17. "DELL U2415" takes
// bytes 5 to 14, the line feed goes to 15 and spaces to 16 and 17. Text past 13 characters is
// dropped.
void PutText(std::vector<uint8_t>& edid, std::size_t offset, uint8_t tag, const std::string& text) {
    edid[offset + 3] = tag;
    std::size_t i = 0;
    for (; i < text.size() && i < 13; ++i)
        edid[offset + 5 + i] = static_cast<uint8_t>(text[i]);
    // The i++ steps past the line feed so that the padding does not overwrite it. A text of 13
    // characters has no room for one and ends with the descriptor.
    if (i < 13) edid[offset + 5 + i++] = 0x0A;
    for (; i < 13; ++i)
        edid[offset + 5 + i] = 0x20;
}

std::vector<uint8_t> Edid(const EdidFields& f = {}) {
    // Extension blocks stay zero; the checksum below covers the base block only.
    std::vector<uint8_t> edid(128 + 128 * f.extensions, 0);
    const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    uint16_t packed = 0;
    // Packs three letters into five bits each, with A as 1: DEL is 4, 5, 12, which gives 0x10AC.
    // This field is stored high byte first, unlike the product code and serial after it.
    for (const char c : f.manufacturer)
        packed = static_cast<uint16_t>((packed << 5) | (c - 'A' + 1));
    edid[8] = static_cast<uint8_t>(packed >> 8);
    edid[9] = static_cast<uint8_t>(packed);
    edid[10] = static_cast<uint8_t>(f.product);
    edid[11] = static_cast<uint8_t>(f.product >> 8);
    for (int i = 0; i < 4; ++i)
        edid[12 + i] = static_cast<uint8_t>(f.serial >> (8 * i));
    edid[16] = f.week;
    edid[17] = f.yearSince1990;
    edid[18] = 1;
    edid[19] = 4;
    // The pixel clock counts 10 kHz steps, low byte first: 0x3C28 is 15400. It must not be zero,
    // as a zero clock marks a descriptor that holds no timing.
    edid[54] = 0x28; // 154 MHz
    edid[55] = 0x3C;
    edid[56] = static_cast<uint8_t>(f.width);
    // The upper four bits of a size share a byte with the blanking, which stays 0 here: 1920 is
    // 0x780, so byte 56 gets 0x80 and byte 58 gets 0x70. Sizes above 4095 do not fit.
    edid[58] = static_cast<uint8_t>((f.width >> 8) << 4);
    edid[59] = static_cast<uint8_t>(f.height);
    edid[61] = static_cast<uint8_t>((f.height >> 8) << 4);
    // Without a serial text the descriptor is left as zeros, so the block has no serial tag at
    // all, not an empty text under one.
    if (!f.serialText.empty()) PutText(edid, 72, 0xFF, f.serialText);
    PutText(edid, 90, 0xFC, f.name);
    PutText(edid, 108, 0xFD, ""); // range limits: not text
    edid[126] = f.extensions;
    uint8_t sum = 0;
    for (std::size_t i = 0; i < 127; ++i)
        sum = static_cast<uint8_t>(sum + edid[i]);
    // Makes the 128 bytes add up to 0 modulo 256: a sum of 0x30 gives 0xD0, and a sum of 0 gives
    // 0x100, which the cast cuts to 0. This must come after the other fields are written.
    edid[127] = static_cast<uint8_t>(0x100 - sum + (f.breakChecksum ? 1 : 0));
    return edid;
}

TEST(EdidDecoder, ReadsTheBaseBlockOfMonitorsAsTheyShip) {
    struct Case {
        const char* what;
        EdidFields fields;
    };
    EdidFields laptop;
    laptop.manufacturer = "BOE";
    laptop.product = 0x0AC8;
    laptop.serial = 0; // panels often leave it zero and carry no serial text
    laptop.serialText = "";
    laptop.name = "NE160QDM-NY1";
    laptop.extensions = 0;
    laptop.width = 2560;
    laptop.height = 1600;
    EdidFields modelYear;
    modelYear.week = 0xFF; // the year is the model year
    // 1990 + 33 makes 2023.
    modelYear.yearSince1990 = 33;
    EdidFields longName;
    longName.name = "QELMOR COMPANION"; // 16 letters: the descriptor keeps 13, no line feed
    const Case cases[] = {{"desktop monitor with an extension", {}},
                          {"laptop panel", laptop},
                          {"model year", modelYear},
                          {"name filling the descriptor", longName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Edid(c.fields);
        const EdidDecoding decoding = DecodeEdid(bytes);
        ASSERT_TRUE(decoding.edid) << decoding.error;
        const DecodedEdid& edid = *decoding.edid;
        EXPECT_EQ(edid.manufacturer, c.fields.manufacturer);
        EXPECT_EQ(edid.productCode, c.fields.product);
        EXPECT_EQ(edid.serialNumber, c.fields.serial);
        EXPECT_EQ(edid.week, c.fields.week);
        EXPECT_EQ(edid.modelYear, c.fields.week == 0xFF);
        EXPECT_EQ(edid.year, 1990 + c.fields.yearSince1990);
        EXPECT_EQ(edid.version, 1);
        EXPECT_EQ(edid.revision, 4);
        EXPECT_EQ(edid.serialText, c.fields.serialText);
        // The field keeps the full name, so the expected value is cut the same way: "QELMOR
        // COMPANION" reads back as "QELMOR COMPAN".
        EXPECT_EQ(edid.productName, c.fields.name.substr(0, 13));
        EXPECT_EQ(edid.preferredWidth, c.fields.width);
        EXPECT_EQ(edid.preferredHeight, c.fields.height);
        EXPECT_EQ(edid.extensionCount, c.fields.extensions);
        // The size counts the extension blocks too, 256 bytes for the desktop monitor and 128 for
        // the panel.
        EXPECT_EQ(edid.size, bytes.size());
        EXPECT_TRUE(edid.checksumValid);
    }
}

TEST(EdidDecoder, RefusesWhatIsNoEdidAndReadsDamagedOnesWithWhatIsWrong) {
    std::vector<uint8_t> badHeader = Edid();
    badHeader[3] = 0x00;
    std::vector<uint8_t> truncated = Edid();
    truncated.resize(100);
    EXPECT_EQ(DecodeEdid({}).error, "empty");
    EXPECT_EQ(DecodeEdid(truncated).error, "too short (100 bytes)");
    EXPECT_EQ(DecodeEdid(badHeader).error, "bad header");
    // Long enough for a base block, but the header must start with 0x00.
    EXPECT_FALSE(DecodeEdid(std::vector<uint8_t>(128, 0xFF)).edid);

    EdidFields wrongSum;
    wrongSum.breakChecksum = true;
    const auto checksum = DecodeEdid(Edid(wrongSum));
    ASSERT_TRUE(checksum.edid);
    // A wrong checksum is reported beside the decoded fields and does not make the decoder refuse
    // the block.
    EXPECT_FALSE(checksum.edid->checksumValid);

    // The extension count promises a block the registry value lacks: the
    // base block still reads.
    std::vector<uint8_t> missingExtension = Edid();
    missingExtension.resize(128);
    const auto extension = DecodeEdid(missingExtension);
    ASSERT_TRUE(extension.edid);
    EXPECT_EQ(extension.edid->extensionCount, 1);

    // Control bytes and bytes past ASCII in a text never reach a report.
    std::vector<uint8_t> controls = Edid();
    // The serial text descriptor starts at 72 and its text at 72 + 5, so these are its first two
    // characters. One "?" replaces each bad byte, which keeps the length.
    controls[72 + 5] = 0x07;
    controls[72 + 6] = 0xC3;
    const auto text = DecodeEdid(controls);
    ASSERT_TRUE(text.edid);
    EXPECT_EQ(text.edid->serialText.substr(0, 2), "??");

    // Letters outside A-Z (a zero field, the reserved bit): no manufacturer.
    std::vector<uint8_t> noLetters = Edid();
    // Sets the reserved top bit and leaves the first letter's five bits at 0, where A would be 1.
    // The other two letters are still valid, yet the whole manufacturer is dropped.
    noLetters[8] = 0x80;
    const auto manufacturer = DecodeEdid(noLetters);
    ASSERT_TRUE(manufacturer.edid);
    EXPECT_EQ(manufacturer.edid->manufacturer, "");
    EXPECT_EQ(EdidManufacturerCode(0), std::nullopt);
}

TEST(EdidDecoder, HexAndHashCoverEveryByte) {
    EXPECT_EQ(EdidHex(std::vector<uint8_t>{0x00, 0xFF, 0x1E}), "00ff1e");
    auto a = Edid();
    auto b = a;
    // The last byte lies in the extension block, so a hash over the base block alone would not see
    // the change.
    b.back() ^= 1;
    EXPECT_NE(EdidHash(a), EdidHash(b));
    EXPECT_EQ(EdidHash(a), EdidHash(Edid()));
}

// The hash part of an identity: "#" and eight upper-case hex digits.
std::string HashText(const std::vector<uint8_t>& edid) {
    // Room for "#", eight digits and the terminating zero.
    char hex[10];
    std::snprintf(hex, sizeof hex, "#%08X", EdidHash(edid));
    return hex;
}

IdentitySource Source(const char16_t* connector, std::vector<uint8_t> edid, MonitorIdentity pnp = {}) {
    return IdentitySource{connector, std::move(edid), pnp};
}

TEST(DisplayIdentity, TellsMonitorsApartWithTheFewestFieldsThatDo) {
    EdidFields twin;
    twin.serial = 0x4C423154; // the same model, another unit
    twin.serialText = "CFV9N7CK0F3M";
    EdidFields noSerial;
    noSerial.serial = 0;
    noSerial.serialText = "";
    // Only the week and, through it, the checksum differ from noSerial, so nothing but the hash
    // can tell the two apart.
    EdidFields noSerialOtherWeek = noSerial;
    noSerialOtherWeek.week = 30;
    EdidFields separators;
    separators.serialText = "A:B#C@D";
    // The PnP id as numbers: 7908 is 0x1EE4, the packed letters GWD, and 16704 is 0x4140.
    const MonitorIdentity companion{7908, 16704};

    struct Case {
        const char* what;
        std::vector<IdentitySource> sources;
        std::vector<std::string> identities;
    };
    const std::string noSerialHash = HashText(Edid(noSerial));
    const Case cases[] = {
        {"one monitor: manufacturer, product, serial and serial text",
         {Source(u"\\\\.\\DISPLAY2", Edid())},
         {"DEL:A0B7:4C423153:CFV9N7CK0F3L"}},
        {"the same monitor on another output keeps its identity",
         {Source(u"\\\\.\\DISPLAY7", Edid())},
         {"DEL:A0B7:4C423153:CFV9N7CK0F3L"}},
        {"two units of one model: their serials tell them apart",
         {Source(u"\\\\.\\DISPLAY2", Edid()), Source(u"\\\\.\\DISPLAY3", Edid(twin))},
         {"DEL:A0B7:4C423153:CFV9N7CK0F3L", "DEL:A0B7:4C423154:CFV9N7CK0F3M"}},
        {"no serials, EDIDs that differ elsewhere: the EDID hash",
         {Source(u"\\\\.\\DISPLAY2", Edid(noSerial)), Source(u"\\\\.\\DISPLAY3", Edid(noSerialOtherWeek))},
         {"DEL:A0B7::" + noSerialHash, "DEL:A0B7::" + HashText(Edid(noSerialOtherWeek))}},
        {"identical EDIDs: the connector last",
         {Source(u"\\\\.\\DISPLAY2", Edid(noSerial)), Source(u"\\\\.\\DISPLAY3", Edid(noSerial))},
         {"DEL:A0B7::" + noSerialHash + "@DISPLAY2", "DEL:A0B7::" + noSerialHash + "@DISPLAY3"}},
        {"no readable EDID: the PnP id",
         {Source(u"\\\\.\\DISPLAY2", std::vector<uint8_t>(40, 0xFF), companion)},
         {"GWD:4140::"}},
        {"two without EDIDs of one model: the connector",
         {Source(u"\\\\.\\DISPLAY2", {}, companion), Source(u"\\\\.\\DISPLAY3", {}, companion)},
         {"GWD:4140::@DISPLAY2", "GWD:4140::@DISPLAY3"}},
        {"nothing known: the connector alone", {Source(u"\\\\.\\DISPLAY1", {})}, {"@DISPLAY1"}},
        {"separators inside a field are replaced",
         {Source(u"\\\\.\\DISPLAY1", Edid(separators))},
         {"DEL:A0B7:4C423153:A_B_C_D"}},
    };
    // A case passes all its monitors at once because an identity depends on the others present:
    // the same PnP id gives "GWD:4140::" alone but gains "@DISPLAY2" beside a second one.
    // Identities come back in the order of the sources.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AssignIdentities(c.sources), c.identities);
    }
}

} // namespace
