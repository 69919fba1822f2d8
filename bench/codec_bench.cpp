// Decode time and peak memory of the channel codec over generated inputs of
// growing size, one line per size, so that growth with the input shows:
// both columns should grow in step with the bytes.
//
//   codec_bench [--max-bytes N]   (default 1 MiB)
//
// Peak memory counts this program's allocations while one decode runs.
#include "engine/standard_method_codec.h"
#include "tests/support/codec_inputs.h"
#include "tests/support/counting_allocator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using qelmor::engine::ByteBuffer;
using qelmor::engine::kMaxNestingDepth;
using qelmor::engine::StandardMethodCodec;
using qelmor::testing::AllocationCounter;

namespace {

struct Measurement {
    double milliseconds = 0;
    size_t peakBytes = 0;
    bool decoded = false;
};

Measurement measure(const ByteBuffer& bytes) {
    Measurement best;
    best.milliseconds = 1e300;
    // The fastest of a few runs: the first one pays for cold caches.
    for (int run = 0; run < 3; ++run) {
        const size_t baseline = AllocationCounter::inUse().load();
        AllocationCounter::resetPeak();
        const auto start = std::chrono::steady_clock::now();
        bool decoded = false;
        {
            const auto value = StandardMethodCodec::decodeValue(bytes.data(), bytes.size());
            decoded = value.has_value();
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best.milliseconds = std::min(best.milliseconds, took.count());
        best.peakBytes = std::max(best.peakBytes, AllocationCounter::peakSince(baseline));
        best.decoded = decoded;
    }
    return best;
}

void series(const char* name, size_t maxBytes, const std::function<ByteBuffer(size_t)>& make) {
    std::printf("%-22s %12s %12s %14s %12s %8s\n", name, "bytes", "ms", "peak bytes", "peak/byte", "result");
    for (size_t target = 1024; target <= maxBytes; target *= 2) {
        const ByteBuffer bytes = make(target);
        const Measurement m = measure(bytes);
        std::printf("%-22s %12zu %12.3f %14zu %12.1f %8s\n", "", bytes.size(), m.milliseconds, m.peakBytes,
                    static_cast<double>(m.peakBytes) / static_cast<double>(bytes.size()),
                    m.decoded ? "ok" : "rejected");
        std::fflush(stdout);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    size_t maxBytes = 1024 * 1024;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-bytes") == 0 && i + 1 < argc) {
            maxBytes = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--max-bytes N]\n", argv[0]);
            return 2;
        }
    }
    const int keyDepth = kMaxNestingDepth - 1;
    series("deeply nested", maxBytes,
           [](size_t bytes) { return qelmor::testing::overclaimingNestedLists(bytes, kMaxNestingDepth); });
    // An int32 takes 5 bytes on the wire.
    series("wide", maxBytes, [](size_t bytes) { return qelmor::testing::wideList(bytes / 5); });
    // Two keys of `keyDepth` levels with `width` nulls each.
    series("equal nested keys", maxBytes, [keyDepth](size_t bytes) {
        const size_t width = std::max<size_t>(1, bytes / (2 * static_cast<size_t>(keyDepth)));
        return qelmor::testing::mapWithEqualNestedKeys(keyDepth, width);
    });
    return 0;
}
