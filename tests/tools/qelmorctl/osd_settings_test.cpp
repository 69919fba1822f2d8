// The OSD setting mappings the app's OSD controller and qelmorctl share.
#include "contracts/osd_settings.h"

#include <gtest/gtest.h>

namespace osd = qelmor::contracts::osd_settings;

namespace {

TEST(OsdSettings, ReadingsBecomeTheSettingsValues) {
    struct Reading {
        int64_t current, maximum, percent;
    };
    for (const Reading r : {Reading{75, 100, 75}, {30, 60, 50}, {120, 0, 100}, {-5, 100, 0}, {1, 3, 33}})
        EXPECT_EQ(osd::ScaleDdcCiValueToPercent(r.current, r.maximum), r.percent)
            << r.current << "/" << r.maximum;
    EXPECT_EQ(osd::SharpnessFromDdcCi(3, 4), 3);
    EXPECT_EQ(osd::SharpnessFromDdcCi(50, 100), 2);
    EXPECT_EQ(osd::SharpnessFromDdcCi(9, 4), 4);
    EXPECT_EQ(osd::DdcCiColorPresetToColorMode(2), osd::ColorMode::custom);
    EXPECT_EQ(osd::DdcCiColorPresetToColorMode(11), osd::ColorMode::custom);
    EXPECT_EQ(osd::DdcCiColorPresetToColorMode(5), osd::ColorMode::warm);
    EXPECT_EQ(osd::DdcCiColorPresetToColorMode(9), osd::ColorMode::cool);
    EXPECT_EQ(osd::DdcCiColorPresetToColorMode(1), osd::ColorMode::srgb);
    EXPECT_EQ(osd::ScreenRotationFromDevice(180), osd::ScreenRotation::rotate180);
    EXPECT_EQ(osd::DualScreenModeFromDevice(3), std::nullopt);
}

TEST(OsdSettings, WritesGoThroughTheOsdValueToTheVcpValue) {
    // Colour modes become MCCS presets: sRGB 1, 6500 K 5, 9300 K 8, user 11.
    const std::pair<osd::ColorMode, int64_t> presets[] = {{osd::ColorMode::srgb, 1},
                                                          {osd::ColorMode::warm, 5},
                                                          {osd::ColorMode::cool, 8},
                                                          {osd::ColorMode::custom, 11}};
    for (const auto& [mode, preset] : presets)
        EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::colorMode, osd::ColorModeToDevice(mode)),
                  preset);
    EXPECT_EQ(osd::HidColorPresetToDdcCi(7), osd::kUserColorPreset);
    // A gain of 50 % travels as 128 in the OSD protocol and as 50 over DDC/CI.
    EXPECT_EQ(osd::UiColorToDevice(50.0), 128);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::greenGain, 128), 50);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::blueGain, 400), 100);
    EXPECT_EQ(osd::PercentToDevice(150), 100);
    EXPECT_EQ(osd::SharpnessToDevice(-1), 0);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::brightness, 300), 300);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(osd::OsdCommand::lowBlueLight), std::nullopt);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(osd::OsdCommand::volume), 0x62);
    EXPECT_EQ(osd::RoundHalfAwayFromZero(-2.5), -3);
}

} // namespace
