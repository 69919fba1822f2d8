// What the user last set, per monitor: kept across a restart, bounded, and
// compared with what a monitor holds after a wake.

#include "app/modules/display_settings/osd_user_values.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

// Only three of the five calls are kept: the unknown row and the empty identity are refused
// without disturbing the rest. The order of setting matters as well as the values, because the
// second half of the test continues from the restored copy and expects it to know that serial-1
// was set after serial-2.
TEST(OsdUserValues, SurvivesItsTextAndForgetsTheLeastRecentMonitorBeyondTheBound) {
    OsdUserValues memory;
    memory.remember("GWD4140:serial-1", "brightness", 30);
    memory.remember("GWD4140:serial-2", "brightness", 70);
    memory.remember("GWD4140:serial-1", "red", 42.5);
    memory.remember("GWD4140:serial-1", "no-such-row", 1);
    memory.remember("", "brightness", 1);
    const OsdUserValues restored = OsdUserValues::fromText(memory.toText());
    EXPECT_EQ(restored.of("GWD4140:serial-1"), (OsdUserValues::Values{{"brightness", 30}, {"red", 42.5}}));
    EXPECT_EQ(restored.of("GWD4140:serial-2"), (OsdUserValues::Values{{"brightness", 70}}));
    EXPECT_TRUE(restored.of("").empty());

    OsdUserValues many = restored;
    // The two restored monitors plus kMaxMonitors - 1 new ones make one more than the bound, so
    // exactly one has to go. It is serial-2, whose last value was set before serial-1 got its red.
    for (std::size_t i = 0; i < OsdUserValues::kMaxMonitors - 1; ++i)
        many.remember("monitor-" + std::to_string(i), "contrast", 50);
    EXPECT_TRUE(many.of("GWD4140:serial-2").empty()) << "the least recently set goes";
    EXPECT_FALSE(many.of("GWD4140:serial-1").empty());

    for (const char* text : {"", "not json", "[]", R"({"monitors": 5})",
                             R"({"monitors": [{"identity": 3, "values": {"brightness": 1}}]})"})
        EXPECT_TRUE(OsdUserValues::fromText(text).empty()) << text;
    EXPECT_EQ(OsdUserValues::fromText(R"({"monitors": [{"identity": "x", "values": {"brightness": "30"}}]})")
                  .of("x"),
              OsdUserValues::Values{})
        << "a value that is no number is dropped";
}

TEST(OsdUserValues, DifferingRowsAreThoseTheMonitorReportsWithAnotherOsdValueInTableOrder) {
    const OsdUserValues::Values remembered{
        {"volume", 20}, {"brightness", 30}, {"contrast", 50}, {"red", 40.2}};
    // Brightness differs and is returned with the remembered 30, the value to write back, not the
    // 80 the monitor holds.
    const OsdUserValues::Values afterWake{{"brightness", 80}, {"contrast", 50}, {"red", 40.4}};
    EXPECT_EQ(OsdUserValues::differing(remembered, afterWake),
              (std::vector<std::pair<std::string, double>>{{"brightness", 30}}))
        << "contrast held, red rounds to the same OSD value, volume not reported";
    EXPECT_TRUE(OsdUserValues::differing({}, afterWake).empty());
}

} // namespace
} // namespace qelmor::app
