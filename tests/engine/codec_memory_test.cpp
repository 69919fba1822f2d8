// Peak memory of decoding, measured by counting every allocation of this
// executable (the codec is compiled into it, so it is counted on every
// platform).
#include "engine/standard_method_codec.h"
#include "tests/support/codec_inputs.h"
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

using namespace qelmor::engine;
using qelmor::testing::AllocationCounter;

namespace {

// Every decoded element stands for at least one input byte and takes one
// EncodableValue; vectors growing by doubling hold up to three times their
// elements while they move. Anything above that is not paid for by input.
constexpr size_t kBytesPerInputByte = 4 * sizeof(EncodableValue);

TEST(CodecMemory, DecodingPeakStaysWithinAConstantFactorOfTheInput) {
    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    const Case cases[] = {
        {"64 KiB of nested lists each claiming all that follows",
         qelmor::testing::overclaimingNestedLists(64 * 1024, kMaxNestingDepth)},
        {"a wide list", qelmor::testing::wideList(16 * 1024)},
        {"equal nested keys", qelmor::testing::mapWithEqualNestedKeys(kMaxNestingDepth - 1, 64)},
    };
    for (const Case& c : cases) {
        const size_t baseline = AllocationCounter::inUse().load();
        AllocationCounter::resetPeak();
        { const auto decoded = StandardMethodCodec::decodeValue(c.bytes.data(), c.bytes.size()); }
        const size_t peak = AllocationCounter::peakSince(baseline);
        EXPECT_GT(peak, 0u) << c.what << ": the counter sees the decoder";
        EXPECT_LE(peak, kBytesPerInputByte * c.bytes.size())
            << c.what << ": " << peak << " bytes at peak for " << c.bytes.size() << " input bytes";
    }
}

} // namespace
