// The capabilities parser on strings real monitors sent (the fixture table
// cites each) and on the ways replies break.
#include "plugins/common/mccs_capabilities.h"
#include "tests/support/mccs_capabilities_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace qelmor::plugins::mccs;
using qelmor::testing::kCapabilitiesFixtures;

namespace {

const Capabilities ParseFixture(std::string_view name) {
    for (const auto& fixture : kCapabilitiesFixtures)
        if (fixture.name == name) return ParseCapabilities(fixture.text);
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

std::vector<uint8_t> Codes(const Capabilities& caps) {
    std::vector<uint8_t> codes;
    for (const auto& feature : caps.vcp)
        codes.push_back(feature.code);
    return codes;
}

std::vector<uint8_t> ValuesOf(const Capabilities& caps, uint8_t code) {
    for (const auto& feature : caps.vcp)
        if (feature.code == code) return feature.values;
    return {};
}

bool HasProblem(const Capabilities& caps, std::string_view part) {
    return std::any_of(caps.problems.begin(), caps.problems.end(),
                       [part](const std::string& p) { return p.find(part) != std::string::npos; });
}

struct Expectation {
    std::string_view fixture;
    bool vcpListed;
    std::vector<uint8_t> listed;    // codes that must be there
    std::vector<uint8_t> notListed; // codes that must not
    std::optional<std::string> mccsVersion;
    std::optional<std::string> model;
    std::string_view problem; // part of a noted problem; empty: none noted
};

TEST(MccsCapabilities, RealMonitorsTable) {
    const std::vector<Expectation> table = {
        {"viewsonic-vg2253",
         true,
         {0x10, 0x12, 0x14, 0x60, 0x62, 0x87, 0x8D, 0xDF},
         {0xAA},
         "2.2",
         "VG2253",
         ""},
        {"hp-x24ih",
         true,
         {0x10, 0x12, 0xDC, 0xE0, 0xE1, 0xEE, 0xF4, 0xFF},
         {0x62},
         "2.2",
         "HP X24ih",
         "EE is listed twice"},
        {"lg-19m38hb",
         true,
         {0x02, 0x10, 0x12, 0x14, 0x15, 0x60, 0x62, 0x8D, 0xFF},
         {0x01},
         "2.1",
         "MP76",
         ""},
        {"aoc-c24g2",
         true,
         {0x10, 0x12, 0x14, 0x60, 0x62, 0x8D, 0xDC, 0x86, 0xFF},
         {0x87},
         "2.2",
         "C24G2",
         ""},
        {"nec-lcd2090uxi", true, {0x10, 0x12, 0xAA, 0xFF}, {0x62}, "2.0", "LCD2090UXi", ""},
        {"msi-g274qpf-e2",
         true,
         {0x10, 0x12, 0x14, 0xAA, 0xFD},
         {0x62, 0x87},
         "2.1",
         std::nullopt,
         "unnamed text before cmds: \"G274QPF E2\""},
        {"lcdpb287",
         true,
         {0x10, 0x12, 0x62, 0x8D, 0xDF},
         {0x87},
         "2.1",
         "LCDPB287",
         "model without parentheses"},
        {"kuycon-p27ub", true, {0x02}, {0x10, 0x12}, "2.2", "RTK", ""},
        {"lg-ips226-noise", false, {}, {0x10}, std::nullopt, std::nullopt, "no vcp segment"},
        {"viewsonic-vg2253-cut",
         true,
         {0x02, 0x10, 0x12, 0x14},
         {0x16},
         std::nullopt,
         "VG2253",
         "cut off in vcp"},
        {"empty", false, {}, {}, std::nullopt, std::nullopt, "no vcp segment"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.fixture));
        const Capabilities caps = ParseFixture(row.fixture);
        EXPECT_EQ(caps.vcpListed, row.vcpListed);
        for (uint8_t code : row.listed)
            EXPECT_TRUE(caps.lists(code)) << "code " << int(code);
        for (uint8_t code : row.notListed)
            EXPECT_FALSE(caps.lists(code)) << "code " << int(code);
        EXPECT_EQ(caps.mccsVersion, row.mccsVersion);
        EXPECT_EQ(caps.model, row.model);
        if (row.problem.empty())
            EXPECT_TRUE(caps.problems.empty()) << caps.problems.front();
        else
            EXPECT_TRUE(HasProblem(caps, row.problem))
                << (caps.problems.empty() ? "none" : caps.problems.front());
        // A code is listed once, and each of its values once.
        auto codes = Codes(caps);
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    }
}

TEST(MccsCapabilities, ValueListsKeepTheirOrderAndSkipNestedOptions) {
    const Capabilities hp = ParseFixture("hp-x24ih");
    EXPECT_EQ(ValuesOf(hp, 0x14),
              (std::vector<uint8_t>{0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(ValuesOf(hp, 0x60), (std::vector<uint8_t>{0x0F, 0x11}));
    // DC (00 (00 10 ...) 01 02 03): the sub-list belongs to value 00.
    EXPECT_EQ(ValuesOf(hp, 0xDC), (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(ValuesOf(hp, 0xE1), (std::vector<uint8_t>{0x02, 0x03, 0x04, 0x0F, 0x10, 0x27}));
    EXPECT_TRUE(ValuesOf(hp, 0x10).empty());
    // Digits run together are read in pairs, in lists too.
    EXPECT_EQ(ValuesOf(ParseFixture("aoc-c24g2"), 0x14),
              (std::vector<uint8_t>{0x01, 0x05, 0x06, 0x08, 0x0B}));
    EXPECT_EQ(ParseFixture("aoc-c24g2").commands,
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x07, 0x0C, 0x4E, 0xF3, 0xE3}));
    // A list cut off loses the number that may be cut ("0"), not the ones before.
    EXPECT_EQ(ValuesOf(ParseFixture("viewsonic-vg2253-cut"), 0x14),
              (std::vector<uint8_t>{0x01, 0x04, 0x05, 0x06}));
    EXPECT_EQ(ParseFixture("viewsonic-vg2253").type, "LCD");
}

TEST(MccsCapabilities, BrokenShapes) {
    struct Case {
        std::string_view text;
        std::vector<uint8_t> codes;
        std::string_view problem;
    };
    const std::vector<Case> cases = {
        {"vcp(10 12)mccs_ver(2.1)", {0x10, 0x12}, "no outer parentheses"},
        {"(vcp(10 12 1", {0x10, 0x12}, "the last vcp code is cut off"},
        {"(vcp(10 12))trailing", {0x10, 0x12}, "text after the closing parenthesis"},
        {"(VCP((01 02) 10 12))", {0x10, 0x12}, "a value list with no vcp code before it"},
        {"(vcp(10 12 \x01\xfe 14))", {0x10, 0x12, 0x14}, "unexpected byte 0x01 in vcp"},
        {"(vcp(101 12))", {0x10, 0x12}, "an odd digit in vcp"},
        {"(vcp(5 8 B))", {0x05, 0x08, 0x0B}, ""},
        {"(vcp(10)vcp(12 10))", {0x10, 0x12}, "10 is listed twice"},
        {"(mccs_ver(two)vcp(10))", {0x10}, "mccs_ver is no version"},
        {"((((((", {}, "no vcp segment"},
        {"))))", {}, "a closing parenthesis without an opening one"},
        {std::string_view("(vcp(10 12))\0vcp(14))", 21), {0x10, 0x12}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const Capabilities caps = ParseCapabilities(c.text);
        EXPECT_EQ(Codes(caps), c.codes);
        if (c.problem.empty())
            EXPECT_TRUE(caps.problems.empty()) << caps.problems.front();
        else
            EXPECT_TRUE(HasProblem(caps, c.problem))
                << (caps.problems.empty() ? "none" : caps.problems.front());
    }
}

TEST(MccsCapabilities, WorkAndOutputStayBoundedOnHostileInput) {
    // Deep nesting, a flood of codes and values, a huge model: every code
    // once, each value once, texts cut, problems capped.
    std::string deep = "(vcp(10" + std::string(100000, '(') + ")";
    EXPECT_TRUE(ParseCapabilities(deep).lists(0x10));
    std::string flood = "(model(" + std::string(5000, 'M') + ")vcp(";
    for (int i = 0; i < 20000; ++i)
        flood += "14(01 02 03 01 02 03) 10 \x01 ";
    flood += "))";
    const Capabilities caps = ParseCapabilities(flood);
    EXPECT_EQ(Codes(caps), (std::vector<uint8_t>{0x14, 0x10}));
    EXPECT_EQ(ValuesOf(caps, 0x14), (std::vector<uint8_t>{0x01, 0x02, 0x03}));
    EXPECT_EQ(caps.model->size(), kMaxTextValue);
    EXPECT_LE(caps.problems.size(), 25u);
    EXPECT_TRUE(HasProblem(caps, "longer than 65536 bytes"));
}

TEST(MccsCapabilities, PrintableFormEscapesWhatIsNotText) {
    EXPECT_EQ(PrintableCapabilities("(vcp(10))"), "(vcp(10))");
    EXPECT_EQ(PrintableCapabilities(std::string_view("a\xff\\\0b", 5)), "a\\xFF\\x5C\\x00b");
}

} // namespace
