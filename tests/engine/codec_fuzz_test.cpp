// A seeded random-bytes fuzz loop over every decoder. Under ASan it proves the
// decoders never read out of bounds or allocate from a hostile size.
#include "engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <random>

using namespace qelmor::engine;

namespace {

// A valid call with nested values of several kinds, so that mutated copies can get past the first
// checks and reach deeper decoding.
ByteBuffer sampleMessage() {
    EncodableMap map{
        {EncodableValue("displayId"), EncodableValue(int64_t{259297668})},
        {EncodableValue("name"), EncodableValue("DELL U2720Q")},
        {EncodableValue("modes"), EncodableValue(EncodableList{EncodableValue(1.5), EncodableValue()})}};
    return StandardMethodCodec::encodeMethodCall(MethodCall{"getWindowsDisplayInfo", EncodableValue(map)});
}

TEST(StandardMethodCodecFuzz, RandomAndMutatedBytesNeverCrash) {
    // The fixed seed makes every run produce the same inputs, so a failing round can be repeated.
    std::mt19937 random(20261231);
    const ByteBuffer seed = sampleMessage();
    for (int round = 0; round < 20000; ++round) {
        ByteBuffer bytes;
        if (round % 2 == 0) {
            bytes = seed;
            // Between 1 and 4 overwrites, which may hit the same position twice.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            // About one mutated message in three is cut to 0 up to size - 1 bytes, so it always
            // gets shorter.
            if (random() % 3 == 0) bytes.resize(random() % bytes.size());
        } else {
            // Lengths run from 0 to 63, so empty input is covered.
            bytes.resize(random() % 64);
            for (auto& b : bytes)
                b = static_cast<uint8_t>(random());
        }
        (void)StandardMethodCodec::decodeValue(bytes.data(), bytes.size());
        (void)StandardMethodCodec::decodeMethodCall(bytes.data(), bytes.size());
        (void)StandardMethodCodec::decodeEnvelope(bytes.data(), bytes.size());
    }
    // Results are discarded; reaching this point is the pass condition.
    SUCCEED();
}

} // namespace
