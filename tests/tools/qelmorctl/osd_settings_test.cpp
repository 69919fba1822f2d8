// The OSD settings table and mappings the app's OSD controller and qelmorctl share.
#include "contracts/osd_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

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
        EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::colorMode, osd::ColorModeToDevice(mode), 11),
                  preset);
    EXPECT_EQ(osd::HidColorPresetToDdcCi(7), osd::kUserColorPreset);
    // A gain of 50 % travels as 128 in the OSD protocol and as 50 over DDC/CI.
    EXPECT_EQ(osd::UiColorToDevice(50.0), 128);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::greenGain, 128, 100), 50);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::blueGain, 400, 100), 100);
    EXPECT_EQ(osd::PercentToDevice(150), 100);
    EXPECT_EQ(osd::SharpnessToDevice(-1), 0);
    // Past the scale is the top of the monitor's range, not past it.
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::brightness, 300, 100), 100);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::brightness, 300, 0), 100);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(osd::OsdCommand::factoryReset), 0x04);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::mute, 1, 1), 1);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(osd::OsdCommand::lowBlueLight), std::nullopt);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(osd::OsdCommand::volume), 0x62);
    EXPECT_EQ(osd::RoundHalfAwayFromZero(-2.5), -3);
}

// Rounding as std::round rounds, into int64_t without leaving it.
TEST(OsdSettings, RoundingIsHalfAwayFromZeroAtEveryMagnitude) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const double twoTo52 = 4503599627370496.0;
    struct Case {
        double value;
        int64_t rounded;
    } cases[] = {
        {0.49999999999999994, 0}, // adding 0.5 first gives 1
        {-0.49999999999999994, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.5, 2},
        {2.5, 3},
        {-2.5, -3},
        {2.4999999999999996, 2},
        {twoTo52 + 1, 4503599627370497}, // adding 0.5 first gives 2^52 + 2
        {-(twoTo52 + 1), -4503599627370497},
        {twoTo52 - 0.5, 4503599627370496},
        {9007199254740993.0, 9007199254740992}, // 2^53 + 1 is no double: 2^53
        {9223372036854774784.0, 9223372036854774784},
        {9223372036854775808.0, kMax}, // 2^63
        {-9223372036854775808.0, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(osd::RoundHalfAwayFromZero(c.value), c.rounded) << std::hexfloat << c.value;
        if (std::isfinite(c.value) && std::fabs(c.value) < 9e18) {
            EXPECT_EQ(osd::RoundHalfAwayFromZero(c.value), std::llround(c.value)) << std::hexfloat << c.value;
        }
    }
    static_assert(osd::RoundHalfAwayFromZero(0.49999999999999994) == 0);
}

TEST(OsdSettings, ScalingClampsBeforeItConverts) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Reading {
        int64_t current, maximum, percent, sharpness;
    } readings[] = {
        {int64_t{1} << 62, 2, 100, 4}, // a huge reply is the top, not 0
        {kMax, 255, 100, 4},
        {kMax, kMax, 100, 4},
        {kMin, 255, 0, 0},
        {kMax, 0, 100, 4},
        {kMin, 0, 0, 0},
        {-1, 10, 0, 0},
        {1, 200, 1, 0}, // 0.5 %: half away from zero
        {1, 201, 0, 0},
        {5, 10, 50, 2},
        {8, 10, 80, 3},
        {kMax / 2, kMax, 50, 2},
    };
    for (const Reading& r : readings) {
        EXPECT_EQ(osd::ScaleDdcCiValueToPercent(r.current, r.maximum), r.percent)
            << r.current << "/" << r.maximum;
        EXPECT_EQ(osd::SharpnessFromDdcCi(r.current, r.maximum), r.sharpness)
            << r.current << "/" << r.maximum;
    }
    for (const int64_t setting : {kMin, int64_t{-1}, int64_t{101}, kMax})
        for (const int64_t maximum : {int64_t{0}, int64_t{1}, int64_t{255}, kMax}) {
            const int64_t written =
                osd::NormalizeDdcCiWriteValue(osd::OsdCommand::brightness, setting, maximum);
            EXPECT_GE(written, 0) << setting << " of " << maximum;
            EXPECT_LE(written, maximum < 1 ? 100 : maximum) << setting << " of " << maximum;
        }
}

// Every continuous setting's write is the inverse of its read, for every
// maximum a monitor may report (1 … 255) and every value it may hold.
TEST(OsdSettings, WritesAreTheInverseOfReadsForEveryMaximum) {
    struct Mapping {
        const char* name;
        int64_t scale;
        std::function<int64_t(int64_t current, int64_t maximum)> read;
        std::function<int64_t(int64_t setting, int64_t maximum)> write;
    };
    auto percentWrite = [](osd::OsdCommand command) {
        return [command](int64_t setting, int64_t maximum) {
            return osd::NormalizeDdcCiWriteValue(command, osd::PercentToDevice(setting), maximum);
        };
    };
    const Mapping mappings[] = {
        {"brightness", 100, osd::ScaleDdcCiValueToPercent, percentWrite(osd::OsdCommand::brightness)},
        {"contrast", 100, osd::ScaleDdcCiValueToPercent, percentWrite(osd::OsdCommand::contrast)},
        {"volume", 100, osd::ScaleDdcCiValueToPercent, percentWrite(osd::OsdCommand::volume)},
        {"sharpness", 4, osd::SharpnessFromDdcCi,
         [](int64_t setting, int64_t maximum) {
             return osd::NormalizeDdcCiWriteValue(osd::OsdCommand::sharpness, osd::SharpnessToDevice(setting),
                                                  maximum);
         }},
        // A gain in percent travels as 0 … 255 in the OSD protocol first.
        {"red gain", 100, osd::ScaleDdcCiValueToPercent,
         [](int64_t setting, int64_t maximum) {
             return osd::NormalizeDdcCiWriteValue(
                 osd::OsdCommand::redGain, osd::UiColorToDevice(static_cast<double>(setting)), maximum);
         }},
    };
    for (const Mapping& mapping : mappings) {
        for (int64_t maximum = 1; maximum <= 255; ++maximum) {
            // What the monitor holds, shown and written back, stays where it is.
            for (int64_t held = 0; held <= maximum; ++held) {
                const int64_t shown = mapping.read(held, maximum);
                const int64_t written = mapping.write(shown, maximum);
                ASSERT_EQ(mapping.read(written, maximum), shown)
                    << mapping.name << ": " << held << " of " << maximum << " shown " << shown;
                // Where the monitor's steps are coarser, it is the very value.
                if (maximum <= mapping.scale) {
                    ASSERT_EQ(written, held) << mapping.name << ": " << held << " of " << maximum;
                }
            }
            // Every value of the setting lands inside the monitor's range, one
            // step up never goes down, and with steps at least as fine it
            // reads back as itself.
            for (int64_t setting = 0; setting <= mapping.scale; ++setting) {
                const int64_t written = mapping.write(setting, maximum);
                ASSERT_GE(written, 0) << mapping.name << " " << setting << " of " << maximum;
                ASSERT_LE(written, maximum) << mapping.name << " " << setting << " of " << maximum;
                if (setting > 0) {
                    ASSERT_GE(written, mapping.write(setting - 1, maximum))
                        << mapping.name << " " << setting << " of " << maximum;
                }
                if (maximum >= mapping.scale) {
                    ASSERT_EQ(mapping.read(written, maximum), setting)
                        << mapping.name << " " << setting << " of " << maximum;
                }
            }
        }
    }
    // The companion's sharpness: 5 of 10 shows 2; one step up sends 8, which reads 3.
    EXPECT_EQ(osd::SharpnessFromDdcCi(5, 10), 2);
    EXPECT_EQ(osd::NormalizeDdcCiWriteValue(osd::OsdCommand::sharpness, 3, 10), 8);
    EXPECT_EQ(osd::SharpnessFromDdcCi(8, 10), 3);
}

// The app's fields through the table's rows (moved here with the mappings).
TEST(OsdSettingsTable, FieldsBecomeWrittenValues) {
    using osd::OsdCommand;
    const auto row = [](OsdCommand command) -> const osd::OsdSetting& {
        return *osd::FindOsdSetting(command);
    };
    EXPECT_EQ(osd::VcpCodeForOsdCommand(OsdCommand::brightness), 0x10);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(OsdCommand::sharpness), 0x87);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(OsdCommand::mute), 0x8D);
    EXPECT_EQ(osd::VcpCodeForOsdCommand(OsdCommand::factoryReset), 0x04);
    for (int unmapped : {4, 9, 10, 11, 12, 16})
        EXPECT_EQ(osd::VcpCodeForOsdCommand(static_cast<OsdCommand>(unmapped)), std::nullopt) << unmapped;
    // Colour mode: OSD value, then the MCCS preset.
    const osd::OsdSetting& color = row(OsdCommand::colorMode);
    const std::pair<osd::ColorMode, int64_t> modes[] = {{osd::ColorMode::srgb, 1},
                                                        {osd::ColorMode::warm, 5},
                                                        {osd::ColorMode::cool, 8},
                                                        {osd::ColorMode::custom, 11}};
    for (const auto& [mode, preset] : modes)
        EXPECT_EQ(color.toVcp(color.toOsd(static_cast<double>(mode)), 11), preset);
    EXPECT_EQ(color.toVcp(99, 0), 11);
    // Gains travel as 0 … 255 and reach the wire as percent again.
    const osd::OsdSetting& red = row(OsdCommand::redGain);
    EXPECT_EQ(red.toOsd(50.0), 128);
    EXPECT_EQ(red.toVcp(128, 100), 50);
    EXPECT_EQ(red.toVcp(128, 255), 128);
    EXPECT_TRUE(row(OsdCommand::sharpness).scaledToMaximum);
    EXPECT_FALSE(color.scaledToMaximum);
    EXPECT_EQ(red.toOsd(140.0), 255);
    EXPECT_EQ(red.toOsd(std::nan("")), 0);
    // Low blue light: 25-step slider to the 0 … 4 OSD scale.
    const std::pair<int64_t, int64_t> blue[] = {{0, 0},   {2, 0},   {13, 1}, {50, 2},
                                                {100, 4}, {250, 4}, {-3, 0}};
    for (const auto& [ui, device] : blue)
        EXPECT_EQ(row(OsdCommand::lowBlueLight).toOsd(static_cast<double>(ui)), device) << ui;
    // HDR: auto 1, HDR10 (ST 2084) 2, off 0; dynamic contrast on 1.
    EXPECT_EQ(row(OsdCommand::hdr).toOsd(0), 1);
    EXPECT_EQ(row(OsdCommand::hdr).toOsd(1), 2);
    EXPECT_EQ(row(OsdCommand::hdr).toOsd(2), 0);
    EXPECT_EQ(row(OsdCommand::dynamicContrast).toOsd(0), 1);
}

// What a row reads back is what was written, for every setting DDC/CI carries
// and every maximum where the monitor's scale is at least as fine.
TEST(OsdSettingsTable, EveryRowReadsBackWhatItWrote) {
    for (const osd::OsdSetting& row : osd::kOsdSettings) {
        if (!row.vcpCode || !row.fromVcp || !row.toOsd) continue;
        for (const int64_t maximum : {0, 100, 255}) {
            for (double user = row.minimum; user <= row.maximum; ++user) {
                const int64_t written = row.toVcp(row.toOsd(user), maximum);
                EXPECT_EQ(row.fromVcp(written, maximum), user) << row.name << " " << user << "/" << maximum;
            }
        }
    }
}

} // namespace
