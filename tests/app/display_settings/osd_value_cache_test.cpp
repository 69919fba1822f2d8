// The OSD values alone: what each row tells when it changes, and how its
// preference kind keeps it.

#include "app/modules/display_settings/osd_value_cache.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace qelmor::app {
namespace {

using OsdCommand = OsdValueCache::OsdCommand;

TEST(OsdValueCache, ARowTellsItsOwnChangeOnceAndASameValueNotAtAll) {
    OsdValueCache values;
    std::vector<int> changed;
    QObject::connect(&values, &OsdValueCache::valueChanged, [&changed](int row) { changed.push_back(row); });
    // The signal carries a row index, not a command, so the expected value goes through rowOf.
    const int brightness = static_cast<int>(OsdValueCache::rowOf(OsdCommand::brightness));
    values.set(OsdCommand::brightness, 70);
    values.set(OsdCommand::brightness, 70);
    EXPECT_EQ(changed, std::vector<int>{brightness});
    EXPECT_EQ(values.intValue(OsdCommand::brightness), 70);
    // A row that was never set still answers with its initial value from the settings table.
    EXPECT_EQ(values.intValue(OsdCommand::contrast),
              contracts::osd_settings::kOsdSettings[OsdValueCache::rowOf(OsdCommand::contrast)].initial);
}

TEST(OsdValueCache, EachRowIsKeptAsItsPreferenceKind) {
    OsdValueCache values;
    values.set(OsdCommand::brightness, 64);
    values.set(OsdCommand::mute, 1);
    values.set(OsdCommand::redGain, 62.5);
    // std::get throws when the variant holds another alternative, so these three lines check the
    // kind as well as the value: a whole number for brightness, a bool for mute although it was
    // set with 1, and a double for a gain, whose fraction must survive.
    EXPECT_EQ(std::get<int64_t>(values.cacheValue(OsdValueCache::rowOf(OsdCommand::brightness))), 64);
    EXPECT_TRUE(std::get<bool>(values.cacheValue(OsdValueCache::rowOf(OsdCommand::mute))));
    EXPECT_EQ(std::get<double>(values.cacheValue(OsdValueCache::rowOf(OsdCommand::redGain))), 62.5);
}

} // namespace
} // namespace qelmor::app
