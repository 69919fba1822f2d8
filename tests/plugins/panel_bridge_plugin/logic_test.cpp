// The Windows-independent rules of the plug-in: monitor identity and names,
// the display map, target selection, value mappings and
// scale steps.
#include "plugins/panel_bridge_plugin/display_record.h"
#include "plugins/panel_bridge_plugin/display_scale.h"
#include "plugins/panel_bridge_plugin/target_selection.h"
#include "plugins/panel_bridge_plugin/vcp_rotation.h"

#include "platform/windows/text.h"

#include <gtest/gtest.h>

#include <map>

using namespace qelmor::plugins::panel_bridge;
using qelmor::engine::EncodableList;
using qelmor::engine::EncodableMap;
using qelmor::engine::EncodableValue;

namespace {

// Checks the plug-in's rules as plain functions on hand-built records, with no simulated machine.
// ApplyMonitor fills a record from one monitor at a time, ToDisplayMap turns the record into the
// channel reply, and FindTargetDisplay and FindDisplayById choose among records; the rotation and
// scale functions map raw values and refuse unknown ones with an empty optional. Many of the tests
// walk a table of cases, and where SCOPED_TRACE is used a failure names its row.
struct IdentityCase {
    std::u16string deviceId;
    // Expected result of ApplyMonitor: true once the id is long enough to settle the matter, even
    // if the vendor or product in it cannot be read.
    bool decides;
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
};

// Three letters make the vendor id, five bits each with A as 1, and four hex digits make the
// product id. GWD is 7 * 1024 + 23 * 32 + 4 = 7908, and 4140 is 0x4140 = 16704.
TEST(PanelBridgeMonitorIdentity, FromDeviceIds) {
    // The two halves are read independently: AB3C702 loses its vendor to the digit but keeps
    // product 0xC702 = 50946. Default_Monitor is cut to its first seven units, so DEF gives 4 *
    // 1024 + 5 * 32 + 6 = 4262 while ault is not hexadecimal.
    const std::vector<IdentityCase> cases{
        {u"MONITOR\\GWD4140\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", true, 7908, 16704},
        {u"MONITOR\\aoc2702\\{x}\\0000", true, 1507, 9986},          // letters upper-cased
        {u"MONITOR\\AB3C702\\{x}\\0000", true, std::nullopt, 50946}, // digit among the letters
        {u"MONITOR\\XXX0003", true, 25368, 3},                       // no backslash after the id
        {u"MONITOR\\GWD41404567\\x", true, 7908, 16704},             // units after the seventh ignored
        {u"MONITOR\\GWDZ140\\x", true, 7908, std::nullopt},          // not hexadecimal
        {u"MONITOR\\Default_Monitor\\{x}\\0000", true, 4262, std::nullopt},
        {u"MONITOR\\ABC12\\x", false, std::nullopt, std::nullopt},   // 5 units: too short
        {u"monitor\\GWD4140\\x", false, std::nullopt, std::nullopt}, // marker is case-sensitive
        {u"MONITORGWD4140", false, std::nullopt, std::nullopt},
        {u"", false, std::nullopt, std::nullopt},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(qelmor::platform::windows::Utf16ToUtf8(c.deviceId));
        DisplayRecord record;
        EXPECT_EQ(ApplyMonitor(record, {u"Model", c.deviceId}), c.decides);
        EXPECT_EQ(record.vendorId, c.vendorId);
        EXPECT_EQ(record.productId, c.productId);
    }
}

// One record is fed the monitors of an output in order. Until one decides, the first non-empty
// name stays, so Second does not displace First; the deciding monitor then overrides it with its
// own name.
TEST(PanelBridgeMonitorIdentity, NameComesFromFirstNamedMonitorUntilOneDecides) {
    DisplayRecord record;
    EXPECT_FALSE(ApplyMonitor(record, {u"", u"MONITOR\\AB\\x"}));
    EXPECT_FALSE(ApplyMonitor(record, {u"First", u"MONITOR\\ABC12\\x"}));
    EXPECT_FALSE(ApplyMonitor(record, {u"Second", u"no id"}));
    EXPECT_EQ(record.displayName, u"First");
    EXPECT_TRUE(ApplyMonitor(record, {u"Deciding", u"MONITOR\\GWD4140\\x"}));
    EXPECT_EQ(record.displayName, u"Deciding");

    // A deciding monitor without a name must not erase the one already found.
    DisplayRecord unnamedDecider;
    ApplyMonitor(unnamedDecider, {u"Earlier", u"MONITOR\\X\\y"});
    ApplyMonitor(unnamedDecider, {u"", u"MONITOR\\GWD4140\\x"});
    EXPECT_EQ(unnamedDecider.displayName, u"Earlier");
}

// The comparison is exact, so another letter case or a trailing space is enough to keep a name.
TEST(PanelBridgeMonitorIdentity, OnlyExactGenericNamesAreReplaced) {
    EXPECT_TRUE(IsUninformativeMonitorName(u""));
    EXPECT_TRUE(IsUninformativeMonitorName(u"Generic PnP Monitor"));
    EXPECT_TRUE(IsUninformativeMonitorName(u"Generic Non-PnP Monitor"));
    EXPECT_FALSE(IsUninformativeMonitorName(u"generic PnP Monitor"));
    EXPECT_FALSE(IsUninformativeMonitorName(u"Generic PnP Monitor "));
    EXPECT_FALSE(IsUninformativeMonitorName(u"QELMOR Dual"));
}

// Each step is a quarter turn, 3 * 90 = 270; a value past the four known orientations counts as
// unrotated.
TEST(PanelBridgeDisplayRecordConversions, OrientationDegrees) {
    EXPECT_EQ(RotationFromOrientation(0), 0);
    EXPECT_EQ(RotationFromOrientation(1), 90);
    EXPECT_EQ(RotationFromOrientation(2), 180);
    EXPECT_EQ(RotationFromOrientation(3), 270);
    EXPECT_EQ(RotationFromOrientation(4), 0);
}

// Expected values are written in the type the channel carries: 64-bit integers for the ids,
// doubles for position and size, a 32-bit integer for rotation.
TEST(PanelBridgeDisplayRecordConversions, DisplayMapHasElevenKeysAndTheIdentityWithChannelTypes) {
    // The fields are set by position, so reordering the struct's members would shift these values.
    // The empty product id is there to show that its key stays in the map with a null value.
    DisplayRecord record{24903871,     u"\\\\.\\DISPLAY2",  u"Dual", -1080, 0, 1080, 1920, false, 90, 7908,
                         std::nullopt, "GWD:4140:0000162E:"};
    const EncodableValue map = ToDisplayMap(record);
    ASSERT_TRUE(map.is<EncodableMap>());
    EXPECT_EQ(map.get<EncodableMap>().size(), 12u);
    EXPECT_EQ(*map.find("identity"), EncodableValue("GWD:4140:0000162E:"));
    EXPECT_EQ(*map.find("displayId"), EncodableValue(int64_t{24903871}));
    EXPECT_EQ(*map.find("displayName"), EncodableValue("Dual"));
    EXPECT_EQ(*map.find("deviceName"), EncodableValue("\\\\.\\DISPLAY2"));
    EXPECT_EQ(*map.find("x"), EncodableValue(-1080.0));
    EXPECT_EQ(*map.find("width"), EncodableValue(1080.0));
    EXPECT_EQ(*map.find("height"), EncodableValue(1920.0));
    EXPECT_EQ(*map.find("isMain"), EncodableValue(false));
    EXPECT_EQ(*map.find("vendorId"), EncodableValue(int64_t{7908}));
    ASSERT_NE(map.find("productId"), nullptr);
    EXPECT_TRUE(map.find("productId")->isNull());
    EXPECT_EQ(*map.find("rotation"), EncodableValue(int32_t{90}));
}

// Sets just the fields that target selection is tested on; name and geometry keep their defaults.
DisplayRecord Display(int64_t id, bool isMain, std::optional<int64_t> vendorId = std::nullopt,
                      std::optional<int64_t> productId = std::nullopt) {
    DisplayRecord record;
    record.displayId = id;
    record.isMain = isMain;
    record.vendorId = vendorId;
    record.productId = productId;
    return record;
}

struct TargetCase {
    const char* what;
    std::vector<DisplayRecord> displays;
    // Filled by position: displayId, vendorId, productId, then the exact flag. Empty braces mean
    // the argument was not given.
    TargetQuery query;
    std::optional<int64_t> chosenId; // none: display_not_found
};

// The order of preference is a listed displayId, then the first secondary that matches the given
// ids, then the first secondary of all. With 1, 3, 2 listed, stale id 99 plus the companion's ids
// gives 2, while 99 alone gives 3. The primary is reached only by its displayId, so a lone laptop
// asked for by model yields null.
TEST(PanelBridgeTargetSelection, FindTargetDisplay) {
    const DisplayRecord laptop = Display(1, true, 1507, 9986);
    const DisplayRecord companion = Display(2, false, 7908, 16704);
    const DisplayRecord portrait = Display(3, false, 25368, 3);
    const DisplayRecord anonymous = Display(4, false);
    const DisplayRecord otherProduct = Display(5, false, 7908, 1);
    const std::vector<TargetCase> cases{
        {"displayId picks the primary too", {laptop, companion}, {1, 7908, 16704}, 1},
        {"displayId picks a secondary", {laptop, companion, portrait}, {3, 7908, 16704}, 3},
        {"vendor and product", {laptop, portrait, companion}, {{}, 7908, 16704}, 2},
        {"vendor only", {laptop, portrait, otherProduct, companion}, {{}, 7908, {}}, 5},
        {"product only", {laptop, otherProduct, companion}, {{}, {}, 16704}, 2},
        {"primary never matches by identity",
         {Display(1, true, 7908, 16704), portrait},
         {{}, 7908, 16704},
         3},
        {"display without ids never matches", {laptop, anonymous, companion}, {{}, 7908, 16704}, 2},
        {"no match falls back to first secondary", {laptop, anonymous, portrait}, {{}, 7908, 16704}, 4},
        {"no arguments: first secondary", {laptop, portrait, companion}, {}, 3},
        {"stale displayId falls through to identity", {laptop, portrait, companion}, {99, 7908, 16704}, 2},
        {"stale displayId falls through to first secondary", {laptop, portrait, companion}, {99}, 3},
        {"single display", {laptop}, {{}, 1507, 9986}, std::nullopt},
        {"single display, its own id", {laptop}, {1}, 1},
        {"no displays", {}, {}, std::nullopt},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayRecord* chosen = FindTargetDisplay(c.displays, c.query);
        if (!c.chosenId) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->displayId, *c.chosenId);
        }
    }
}

// A cloned output has one record, which here carries the laptop's ids, so the companion can only
// be found through the list of monitors behind the output. That lookup ranks below an extended
// monitor of the model and above the first-secondary fallback.
TEST(PanelBridgeTargetSelection, AModelInsideACloneGroupIsReachedThroughTheGroupsOutput) {
    using qelmor::plugins::MonitorIdentity;
    const MonitorIdentity laptopModel{1507, 9986};
    const MonitorIdentity companionModel{7908, 16704};
    // Has neither id; it sits between the two models in output 1, so the search has to pass over
    // it and go on.
    const MonitorIdentity unreadable{};
    // The laptop mirrored onto the companion: one primary output listing both.
    const DisplayRecord mirrored = Display(1, true, 1507, 9986);
    const DisplayRecord companion = Display(2, false, 7908, 16704);
    const DisplayRecord portrait = Display(3, false, 25368, 3);
    const DisplayRecord companionAsPrimary = Display(4, true, 7908, 16704);
    const DisplayRecord laptopAlone = Display(6, true, 1507, 9986);
    // Monitors behind each output, by displayId. Only output 1 lists more than one, which is what
    // makes it a group. The callback uses at(), which throws on an unknown id, so a new record in
    // the table needs an entry here too.
    const std::map<int64_t, std::vector<MonitorIdentity>> outputs{
        {1, {laptopModel, unreadable, companionModel}},
        {2, {companionModel}},
        {3, {{25368, 3}}},
        {4, {companionModel}},
        {5, {companionModel}},
        {6, {laptopModel}},
    };
    const OutputMonitors cloneMembers = [&outputs](const DisplayRecord& display) {
        return outputs.at(display.displayId);
    };
    // The exact flag removes the fallbacks. When display 2 is gone, its model is still accepted
    // inside a clone group, but display 5 of the same model is not, as it may be another unit.
    // With no displayId given, an extended monitor of the model is still a match.
    const std::vector<TargetCase> cases{
        {"mirrored with the laptop", {mirrored}, {{}, 7908, 16704}, 1},
        {"vendor only", {mirrored}, {{}, 7908, {}}, 1},
        {"stale displayId of the companion's extended output", {mirrored}, {2, 7908, 16704}, 1},
        {"a group wins over an unrelated secondary", {mirrored, portrait}, {{}, 7908, 16704}, 1},
        {"an extended monitor of the model wins over the group", {mirrored, companion}, {{}, 7908, 16704}, 2},
        {"a model nobody is falls back to the first secondary", {mirrored, portrait}, {{}, 1, 2}, 3},
        {"a model nobody is, no secondary", {mirrored}, {{}, 1, 2}, std::nullopt},
        {"no model: nothing is guessed inside the group", {mirrored}, {}, std::nullopt},
        // A primary output with one monitor is no group: the primary is never
        // chosen by identity.
        {"the model as the extended primary", {companionAsPrimary, portrait}, {{}, 7908, 16704}, 3},
        {"the model as the only display", {companionAsPrimary}, {{}, 7908, 16704}, std::nullopt},
        // An exact request reaches the monitor it names or nothing.
        {"exact: the attached display", {mirrored, companion}, {2, 7908, 16704, true}, 2},
        {"exact: stale displayId, the monitor mirrored since", {mirrored}, {2, 7908, 16704, true}, 1},
        {"exact: stale displayId, another extended one of the model",
         {laptopAlone, Display(5, false, 7908, 16704)},
         {2, 7908, 16704, true},
         std::nullopt},
        {"exact: stale displayId, never the first secondary",
         {laptopAlone, portrait},
         {2, 7908, 16704, true},
         std::nullopt},
        {"exact: the model unplugged, never the first secondary",
         {mirrored, portrait},
         {{}, 1, 2, true},
         std::nullopt},
        {"exact: the model extended", {mirrored, portrait, companion}, {{}, 7908, 16704, true}, 2},
        {"exact: laptop alone", {laptopAlone}, {{}, 7908, 16704, true}, std::nullopt},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayRecord* chosen = FindTargetDisplay(c.displays, c.query, cloneMembers);
        if (!c.chosenId) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->displayId, *c.chosenId);
        }
    }
    // Without the outputs' members the group stays out of reach.
    EXPECT_EQ(FindTargetDisplay({mirrored}, {{}, 7908, 16704}), nullptr);
}

// Addresses are compared, so the result points into the caller's vector and is valid only while
// that vector is unchanged. Of two records with the same id the first wins.
TEST(PanelBridgeTargetSelection, FindDisplayByIdAllowsPrimaryAndNeverFallsBack) {
    const std::vector<DisplayRecord> displays{Display(1, true), Display(2, false), Display(2, false)};
    EXPECT_EQ(FindDisplayById(displays, 1), &displays[0]);
    EXPECT_EQ(FindDisplayById(displays, 2), &displays[1]);
    EXPECT_EQ(FindDisplayById(displays, 99), nullptr);
}

// Small values are read as the flags 1, 2, 4 and 8 for successive quarter turns, with 3 also
// accepted as 180, so 3 and 4 give the same angle. 90, 180 and 270 are taken as degrees, but 360
// is refused.
TEST(PanelBridgeVcpRotation, AcceptsMccsBitFlagAndDegreeDialects) {
    const std::vector<std::pair<uint32_t, std::optional<int32_t>>> cases{
        {0, 0},
        {1, 0},
        {2, 90},
        {3, 180},
        {4, 180},
        {8, 270},
        {90, 90},
        {180, 180},
        {270, 270},
        {5, std::nullopt},
        {16, std::nullopt},
        {360, std::nullopt},
        {0xFFFFFFFFu, std::nullopt},
    };
    for (const auto& [value, rotation] : cases)
        EXPECT_EQ(RotationFromVcpValue(value), rotation) << "value " << value;
}

TEST(PanelBridgeDisplayScale, StepsRelativeToRecommended150Percent) {
    // Recommended 150 %: 100 % is two steps below, the source allows three above.
    const ScaleSteps steps{-2, 0, 3};
    // The absolute step counts from 100 % as 0, and adding the minimum makes it relative: 175 % is
    // step 3, and 3 - 2 = 1. 225 % is step 5 and lands on the maximum, 3.
    const std::vector<std::pair<int64_t, std::optional<int32_t>>> cases{
        {100, -2},
        {125, -1},
        {150, 0},
        {175, 1},
        {200, 2},
        {225, 3},
        // Absolute step 6 is relative step 4, past the maximum of 3.
        {250, std::nullopt},
        {300, std::nullopt},
        {500, std::nullopt},
    };
    for (const auto& [percent, relative] : cases) {
        SCOPED_TRACE(percent);
        const auto absolute = AbsoluteScaleStep(percent);
        // Also shows that 250, 300 and 500 are known percentages, refused only by this display's
        // range, unlike the values after the loop, which have no step at all.
        ASSERT_TRUE(absolute);
        EXPECT_EQ(RelativeScaleStep(*absolute, steps), relative);
    }
    EXPECT_EQ(AbsoluteScaleStep(110), std::nullopt);
    EXPECT_EQ(AbsoluteScaleStep(0), std::nullopt);
    EXPECT_EQ(AbsoluteScaleStep(-100), std::nullopt);
    // A minimum above zero (the source reports nonsense) cannot reach below it.
    EXPECT_EQ(RelativeScaleStep(0, ScaleSteps{1, 1, 0}), std::nullopt);
}

} // namespace
