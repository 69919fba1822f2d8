#include "runner/logic/monitor_ids.h"

#include <gtest/gtest.h>

#include <string>

using qelmor::runner::MonitorIds;
using qelmor::runner::monitorIdsFromDevicePath;

TEST(MonitorIdsFromDevicePath, ReadsTheHardwareIdAfterDisplayMarker) {
    struct Case {
        const char16_t* path;
        std::optional<MonitorIds> expected;
    };
    const Case cases[] = {
        // The portrait panel: X is the 24th letter, 24*1024 + 24*32 + 24.
        {u"\\\\?\\DISPLAY#XXX0003#5&1f2e3d4c&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}",
         MonitorIds{25368, 3}},
        {u"\\\\?\\DISPLAY#GWD4140#4&abc&0&UID1#{e6f07b5f}", MonitorIds{7908, 0x4140}},
        {u"\\\\?\\display#abc12ef#x", MonitorIds{1 * 1024 + 2 * 32 + 3, 0x12EF}}, // lower case is upper-cased
        {u"\\\\?\\DISPLAY#ABC1234", MonitorIds{1091, 0x1234}},                    // no closing '#'
        {u"\\\\?\\DISPLAY#ABC1234XYZ#x", MonitorIds{1091, 0x1234}},               // past the seventh: ignored
        {u"\\\\?\\DISPLAY#ABC123#x", std::nullopt},                               // six characters
        {u"\\\\?\\DISPLAY#A1C1234#x", std::nullopt},                              // digit among the letters
        {u"\\\\?\\DISPLAY#ABC12G4#x", std::nullopt},                              // G is no hex digit
        {u"\\\\?\\DISPLAY#Default_Monitor#0000&0000#{e6f07b5f}", std::nullopt},   // Wine's generic monitor
        {u"MONITOR\\GWD4140\\{4d36e96e}\\0001", std::nullopt},                    // no "DISPLAY#"
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitorIdsFromDevicePath(c.path), c.expected) << std::u16string(c.path).size() << " units";
    }
}
