/*
 * Checks the arithmetic of a group of monitors whose brightness moves together. Linking takes the
 * first member's brightness as the group's level and keeps each member's distance from it as an
 * offset. A move changes the level and returns level plus offset for each member, held to 0..100
 * in the returned value alone, so a member pinned at an end gets its distance back later. The
 * tests need no fixture, clock or monitor.
 */
#include "app/model/linked_brightness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qelmor::app {
namespace {

using Values = std::map<std::string, int>;

// Keys the values by monitor, so comparisons do not depend on the order in which the group returns
// them.
Values byId(const std::vector<LinkedBrightness::Value>& values) {
    Values out;
    for (const auto& value : values)
        out[value.id] = value.brightness;
    return out;
}

// A laptop panel, the companion monitor 20 brighter, the portrait panel 10 darker.
LinkedBrightness desk() {
    // The level becomes 50, with offsets 0, +20 and -10.
    return LinkedBrightness::link({{"laptop", 50}, {"companion", 70}, {"portrait", 40}});
}

TEST(LinkedBrightness, MembersKeepTheOffsetsTheyWereLinkedWith) {
    LinkedBrightness group = desk();
    EXPECT_EQ(group.level(), 50);
    EXPECT_EQ(byId(group.moveTo(60)), (Values{{"laptop", 60}, {"companion", 80}, {"portrait", 50}}));
    // Relative to the level of 60 just set, so the group is now at 35.
    EXPECT_EQ(byId(group.moveBy(-25)), (Values{{"laptop", 35}, {"companion", 55}, {"portrait", 25}}));
}

TEST(LinkedBrightness, TheEndsClampEachMemberAndGiveTheOffsetsBackAfterwards) {
    const struct {
        const char* what;
        int level;
        Values there;
    } ends[] = {
        {"near the top: only the brighter one pinned",
         95,
         {{"laptop", 95}, {"companion", 100}, {"portrait", 85}}},
        {"far past the top: all at 100", 500, {{"laptop", 100}, {"companion", 100}, {"portrait", 100}}},
        {"near the bottom: only the darker one pinned",
         5,
         {{"laptop", 5}, {"companion", 25}, {"portrait", 0}}},
        {"far past the bottom: all at 0", -500, {{"laptop", 0}, {"companion", 0}, {"portrait", 0}}},
    };
    // Each row starts from a fresh group. At level 95 the companion would be 115 and shows 100;
    // back at level 50 it is 70 again, so its offset was not cut to +5.
    for (const auto& [what, level, there] : ends) {
        SCOPED_TRACE(what);
        LinkedBrightness group = desk();
        EXPECT_EQ(byId(group.moveTo(level)), there);
        EXPECT_EQ(byId(group.moveTo(50)), (Values{{"laptop", 50}, {"companion", 70}, {"portrait", 40}}));
    }
}

TEST(LinkedBrightness, HeldStepsStopAtTheEndAndRetraceTheirWayBack) {
    LinkedBrightness group = desk();
    // Up to where every member is at 100 (the darkest needs level 110), never beyond.
    for (int press = 0; press < 10; ++press)
        group.moveBy(10);
    // Ten steps would lead to 150, but the level stops at 110, where the portrait panel, 10
    // darker, reaches 100.
    EXPECT_EQ(group.level(), group.highestLevel());
    EXPECT_EQ(group.highestLevel(), 110);
    std::vector<LinkedBrightness::Value> values;
    // Six steps lead from 110 back to 50. Had the level run on to 150, they would end at 90 and
    // the key would seem dead at first.
    for (int press = 0; press < 6; ++press)
        values = group.moveBy(-10);
    EXPECT_EQ(byId(values), (Values{{"laptop", 50}, {"companion", 70}, {"portrait", 40}}));
    for (int press = 0; press < 10; ++press)
        group.moveBy(-10);
    // The lower end is where the brightest member reaches 0: -20 plus its offset of 20.
    EXPECT_EQ(group.level(), -20);
    // A move by 0 returns the present values without changing the level.
    EXPECT_EQ(byId(group.moveBy(0)), (Values{{"laptop", 0}, {"companion", 0}, {"portrait", 0}}));
}

TEST(LinkedBrightness, AMembersSliderMovesTheGroupSoThatItLandsThere) {
    LinkedBrightness group = desk();
    // The level is the wanted value less the member's offset: 90 - 20 = 70 for the companion, then
    // 0 + 10 = 10 for the portrait panel.
    EXPECT_EQ(byId(*group.memberMovedTo("companion", 90)),
              (Values{{"laptop", 70}, {"companion", 90}, {"portrait", 60}}));
    EXPECT_EQ(byId(*group.memberMovedTo("portrait", 0)),
              (Values{{"laptop", 10}, {"companion", 30}, {"portrait", 0}}));
    EXPECT_EQ(byId(*group.memberMovedTo("portrait", 250)),
              (Values{{"laptop", 100}, {"companion", 100}, {"portrait", 100}}));
    // An unknown monitor gives no values and leaves the level where it was.
    EXPECT_FALSE(group.memberMovedTo("projector", 50).has_value());
    EXPECT_EQ(group.level(), 110);
}

TEST(LinkedBrightness, LinkingTakesOutOfRangeValuesAsTheEndsAndEachMonitorOnce) {
    // 120 counts as 100 and -5 as 0, so b's offset is -100. The second a is ignored; the first one
    // sets the level.
    LinkedBrightness group = LinkedBrightness::link({{"a", 120}, {"b", -5}, {"a", 30}});
    ASSERT_EQ(group.members().size(), 2u);
    EXPECT_EQ(group.level(), 100);
    EXPECT_EQ(group.members()[1].offset, -100);
    EXPECT_EQ(byId(group.moveTo(group.level())), (Values{{"a", 100}, {"b", 0}}));

    LinkedBrightness none = LinkedBrightness::link({});
    EXPECT_TRUE(none.moveTo(50).empty());
    EXPECT_FALSE(none.memberMovedTo("a", 50).has_value());
}

} // namespace
} // namespace qelmor::app
