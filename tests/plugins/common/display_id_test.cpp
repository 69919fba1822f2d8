#include "plugins/common/display_id.h"

#include <gtest/gtest.h>

using qelmor::plugins::ComputeDisplayId;

TEST(DisplayId, KnownDeviceNamesAndCaseInsensitivity) {
    EXPECT_EQ(ComputeDisplayId(u"\\\\.\\DISPLAY1"), 259297668);
    EXPECT_EQ(ComputeDisplayId(u"\\\\.\\DISPLAY2"), 24903871);
    EXPECT_EQ(ComputeDisplayId(u"\\\\.\\display1"), 259297668);
    EXPECT_EQ(ComputeDisplayId(u"\\\\.\\DiSpLaY2"), 24903871);
    // The top bit is always clear, also for names whose hash sets it.
    for (const char16_t* name : {u"", u"\\\\.\\DISPLAY3", u"\\\\.\\DISPLAY10", u"显示器"}) {
        const auto id = ComputeDisplayId(name);
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 0x7FFFFFFF);
    }
}
