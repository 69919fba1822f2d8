// Writes the seed inputs of the fuzz targets, one folder per target under the
// given folder, from the same builders and examples the unit tests use. The
// scenario target is seeded with the shipped scenario files themselves.
#include "app/core/preference_store.h"
#include "engine/standard_method_codec.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/plugins/display_tuner_plugin/icc_builder.h"
#include "tests/support/codec_inputs.h"
#include "tests/support/mccs_capabilities_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qelmor;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::StandardMethodCodec;

namespace {

// Each inner vector becomes one binary file, named by its position: three seeds give seed-0,
// seed-1 and seed-2. Missing parent folders are created too, so the root given on the command line
// need not exist. A rerun overwrites files of the same number but deletes nothing, so a list that
// has become shorter leaves its old higher-numbered files behind.
void writeSeeds(const fs::path& folder, const std::vector<std::vector<uint8_t>>& seeds) {
    fs::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        // Binary mode keeps Windows from turning each 0x0A byte into 0x0D 0x0A, which would shift
        // everything after it in a seed.
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
    }
}

std::vector<std::vector<uint8_t>> codecSeeds() {
    // One map that mixes value types: strings, a 32-bit and a 64-bit integer, a double, booleans,
    // and a nested list holding a null. The serial, 1 << 40, is 1099511627776 and cannot fit in 32
    // bits, so it needs the wide integer form.
    const EncodableValue display(EncodableMap{
        {EncodableValue("displayId"), EncodableValue(std::string("0x1a2b3c4d"))},
        {EncodableValue("vendorId"), EncodableValue(int32_t{0x1C5D})},
        {EncodableValue("serial"), EncodableValue(int64_t{1} << 40)},
        {EncodableValue("scale"), EncodableValue(1.25)},
        {EncodableValue("primary"), EncodableValue(true)},
        {EncodableValue("modes"), EncodableValue(EncodableList{EncodableValue(1920), EncodableValue(1080),
                                                               EncodableValue(), EncodableValue(false)})},
    });
    return {
        StandardMethodCodec::encodeValue(display),
        StandardMethodCodec::encodeMethodCall({"getDisplays", display}),
        StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(EncodableList{display, display})),
        StandardMethodCodec::encodeErrorEnvelope("display_not_found", "No such display", display),
        testing::wideList(8),
        testing::overclaimingNestedLists(64, 4),
    };
}

std::vector<std::vector<uint8_t>> iccSeeds() {
    using testing::IccProfileBuilder;
    // Named because the version fields must be set before build() turns the builder into bytes.
    // 0x30 holds the minor version in its high half and the fix in its low half, which makes this
    // profile 4.3.0.
    IccProfileBuilder version4;
    version4.versionMajor = 4;
    version4.versionMinorAndFix = 0x30;
    return {
        IccProfileBuilder().tag("desc", testing::descElement("sRGB IEC61966-2.1")).build(),
        version4.tag("cprt", testing::mlucElement(u"c"))
            .tag("desc", testing::mlucElement(u"Display P3"))
            .build(),
        IccProfileBuilder()
            .tag("desc", testing::descElement(""))
            .tag("mluc", testing::mlucElement(u"x"))
            .build(),
    };
}

// Low byte first whatever the host's byte order, matching how monitor_identity_fuzzer joins two
// input bytes into a unit: 'M' (0x004D) becomes 4D 00.
std::vector<uint8_t> utf16le(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Both forms the parsers meet, backslash-separated device ids and #-separated device paths, with a
// lower-case path, an id without a vendor code, and a bare hardware id that has no separators at
// all.
std::vector<std::vector<uint8_t>> identitySeeds() {
    return {
        utf16le(u"MONITOR\\GWD4140\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"),
        utf16le(u"\\\\?\\DISPLAY#GWD4140#5&1f2e&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"),
        utf16le(u"\\\\?\\display#qlm0a16#4&aa&0&UID0#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"),
        utf16le(u"MONITOR\\Default_Monitor\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000"),
        utf16le(u"GWD4140"),
    };
}

// EDIDs as the simulated monitors report them, one with a serial text and
// an extension block promised, and cut ones.
std::vector<std::vector<uint8_t>> edidSeeds() {
    namespace sim = platform::windows::sim;
    // The serial text has to be set before EdidOf is called, since the bytes are built from the
    // spec as it stands then.
    auto companion = sim::CompanionMonitor();
    companion.edidSerialText = u"QLM-A-0001";
    std::vector<uint8_t> extended = sim::EdidOf(companion);
    // Byte 126 of an EDID counts its extension blocks. The resize then fills only the added bytes
    // with 0x02, up to two blocks of 128.
    extended[126] = 1;
    extended.resize(256, 0x02);
    // Kept in a variable so that the cut copies below take both iterators from the same vector.
    // They keep 64 bytes, half a base block, and 8 bytes, just the fixed header.
    const std::vector<uint8_t> laptop = sim::EdidOf(sim::LaptopPanel());
    return {sim::EdidOf(companion), laptop, extended,
            std::vector<uint8_t>(laptop.begin(), laptop.begin() + 64),
            std::vector<uint8_t>(laptop.begin(), laptop.begin() + 8)};
}

std::vector<std::vector<uint8_t>> preferenceSeeds() {
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a decoder that
    // went through a double would return ...992.
    const app::PreferenceMap values{
        {"language", std::string("zh_CN")},       {"launchAtLogin", true},  {"windowX", int64_t{-1280}},
        {"lastCheck", int64_t{9007199254740993}}, {"empty", std::string()},
    };
    // The cuts below are measured on this encoding. The second ends right after the word true,
    // which only launchAtLogin's value contains, so that value is complete but the braces after it
    // are gone.
    const QByteArray whole = app::encodePreferenceFile(values);
    std::vector<std::vector<uint8_t>> seeds;
    // Whole files, and damaged ones for the salvage: cut inside and between
    // entries, and an entry out of range.
    for (const QByteArray& file :
         {whole, app::encodePreferenceFile({}), whole.left(whole.size() / 2),
          whole.left(whole.indexOf("true") + 4),
          QByteArray(R"({"format": 1, "values": {"a": {"int": "99999999999999999999"}, "b": {"int": "1.5"}, )"
                     R"("c": {"string": "x\"y"}, "d": {"bool": true}})")})
        seeds.emplace_back(file.begin(), file.end());
    return seeds;
}

// The real monitors' strings of the parser's table test.
std::vector<std::vector<uint8_t>> capabilitiesSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& fixture : testing::kCapabilitiesFixtures)
        seeds.emplace_back(fixture.text.begin(), fixture.text.end());
    return seeds;
}

} // namespace

// Takes exactly one argument; with any other count it returns 2 before touching the disk. The
// subfolder names keep each target's seeds apart, as every set starts again at seed-0.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soak_seeds <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    writeSeeds(root / "codec", codecSeeds());
    writeSeeds(root / "icc", iccSeeds());
    writeSeeds(root / "monitor_identity", identitySeeds());
    writeSeeds(root / "edid", edidSeeds());
    writeSeeds(root / "preference", preferenceSeeds());
    writeSeeds(root / "capabilities", capabilitiesSeeds());
    return 0;
}
