#include "plugins/display_tuner_plugin/display_modes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qelmor::plugins::display_tuner;
using qelmor::engine::EncodableList;

namespace {

TEST(ModeList, KeepsWindowsOrderAndTheFirstOfEachTriple) {
    const ModeFields enumerated[] = {
        {1920, 1080, 60},                  // 16 bpp
        {1920, 1080, 60},                  // 32 bpp: same triple, dropped
        {0, 1080, 60},                     // zero sizes are skipped
        {1280, 0, 60},     {1280, 720, 0}, // hardware default: listed as 60
        {1280, 720, 60},                   // then the same triple as the one above
        {1280, 720, 75},   {800, 600, 60}, // not sorted: Windows' order is kept
        {1920, 1080, 144},
    };
    ModeList list;
    for (const auto& mode : enumerated)
        list.add(mode);
    EXPECT_EQ(list.take(), (EncodableList{ModeToMap({1920, 1080, 60}), ModeToMap({1280, 720, 60}),
                                          ModeToMap({1280, 720, 75}), ModeToMap({800, 600, 60}),
                                          ModeToMap({1920, 1080, 144})}));
    EXPECT_EQ(ModeToMap({1280, 720, 0}).find("refreshRate")->get<double>(), 60.0);
}

TEST(ModeRequest, SizeFieldsAlwaysAndTheRoundedRateOnlyWhenPositive) {
    struct Case {
        std::optional<double> rate;
        std::optional<uint32_t> frequency;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0.0, std::nullopt},
        {-60.0, std::nullopt},
        {std::nan(""), std::nullopt},
        {59.94, 60},
        {59.5, 60},
        {59.49, 59},
        {0.4, 0},
        {144.0, 144},
        {1e300, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        const auto request = MakeModeRequest(2560, 1440, c.rate);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->width, 2560u);
        EXPECT_EQ(request->height, 1440u);
        EXPECT_EQ(request->frequency, c.frequency) << (c.rate ? *c.rate : -1);
        EXPECT_EQ(request->fields, c.frequency ? 0x00580000u : 0x00180000u);
    }
}

TEST(ModeRequest, SizeBelowOneIsRefusedAndHugeSizesSaturate) {
    EXPECT_FALSE(MakeModeRequest(0, 1080, 60.0));
    EXPECT_FALSE(MakeModeRequest(1920, -1, std::nullopt));
    const auto huge = MakeModeRequest(int64_t{1} << 32 | 1920, 1080, std::nullopt);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width, 0xFFFFFFFFu); // not 1920: a truncated value would pick a real mode
    EXPECT_EQ(ChangeFailedMessage(-2), "ChangeDisplaySettingsEx failed with code -2");
}

} // namespace
