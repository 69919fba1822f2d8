// A seeded mutation fuzz loop over the ICC reader. Under ASan it proves that
// hostile profiles never make it read outside the file. Bounded: a fixed
// number of rounds, a couple of seconds under the sanitizers.
#include "plugins/display_tuner_plugin/icc_profile.h"

#include "tests/plugins/display_tuner_plugin/icc_builder.h"

#include <gtest/gtest.h>

#include <random>

using namespace qelmor::plugins::display_tuner;
using namespace qelmor::testing;

namespace {

std::vector<std::vector<uint8_t>> seedProfiles() {
    return {
        IccProfileBuilder().tag("desc", descElement("sRGB IEC61966-2.1")).build(),
        IccProfileBuilder()
            .tag("cprt", mlucElement(u"c"))
            .tag("desc", mlucElement(u"Display P3 \U0001F5A5"))
            .build(),
        IccProfileBuilder().tag("desc", descElement("")).tag("mluc", mlucElement(u"x")).build(),
    };
}

// The fields whose values steer the reader: the tag count, each entry's
// offset and size, and the counts and offsets inside the first elements.
uint32_t hostileValue(std::mt19937& random) {
    static const uint32_t values[] = {0,           1,           11,          12,          0x7FFFFFFFu,
                                      0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu, 0x15555556u, 0x10000u};
    return random() % 2 ? values[random() % std::size(values)] : static_cast<uint32_t>(random());
}

TEST(IccReaderFuzz, MutatedAndRandomProfilesNeverReadOutOfBounds) {
    std::mt19937 random(20261231);
    const auto seeds = seedProfiles();
    for (int round = 0; round < 15000; ++round) {
        std::vector<uint8_t> bytes = seeds[random() % seeds.size()];
        switch (round % 4) {
        case 0: { // overwrite a 32-bit field on a 4-byte boundary
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < edits; ++i)
                putU32(bytes, 4 * (random() % (bytes.size() / 4)), hostileValue(random));
            break;
        }
        case 1: { // flip bytes, then maybe cut the file
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            if (random() % 2) bytes.resize(random() % bytes.size());
            break;
        }
        case 2: // cut anywhere
            bytes.resize(random() % (bytes.size() + 1));
            break;
        default: // random bytes behind a plausible tag count
            bytes.assign(128 + random() % 256, 0);
            for (auto& b : bytes)
                b = static_cast<uint8_t>(random());
            if (bytes.size() >= 132) putU32(bytes, 128, random() % 24);
            break;
        }
        // Exact-size copies, so ASan catches a read one byte past the end.
        const std::vector<uint8_t> file(bytes.begin(), bytes.end());
        (void)FindDescription(file);
        (void)BuildProfileMap("C:\\p\\fuzz.icm", std::optional<IccBytes>(file), 0);
    }
    SUCCEED();
}

} // namespace
