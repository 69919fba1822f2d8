#pragma once

// Generated channel messages that stress the decoder, shared by the engine
// tests and the codec benchmark.

#include "engine/standard_method_codec.h"

#include <cstddef>
#include <cstdint>

namespace qelmor::testing {

using engine::ByteBuffer;

inline void appendSize(ByteBuffer& out, size_t value) {
    do {
        uint8_t b = value & 0x7F;
        value >>= 7;
        if (value != 0) b |= 0x80;
        out.push_back(b);
    } while (value != 0);
}

// A size in LEB128 takes this many bytes.
inline size_t sizeBytes(size_t value) {
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// `depth` nested lists, each declaring as many elements as bytes remain after
// its header, followed by `totalBytes` worth of nulls: the count is plausible
// at every level, but only the innermost list gets its elements, so the
// message is rejected once the outer lists run dry.
inline ByteBuffer overclaimingNestedLists(size_t totalBytes, int depth) {
    ByteBuffer out;
    // Headers are written with a 5-byte size each (the largest LEB128), so
    // every level can claim exactly what follows it.
    constexpr size_t kHeader = 1 + 5;
    const size_t headers = kHeader * static_cast<size_t>(depth);
    const size_t filler = totalBytes > headers ? totalBytes - headers : 1;
    for (int level = 0; level < depth; ++level) {
        out.push_back(0x0C);
        size_t remaining = filler + kHeader * static_cast<size_t>(depth - level - 1);
        for (int i = 0; i < 5; ++i) {
            uint8_t b = remaining & 0x7F;
            remaining >>= 7;
            if (i < 4) b |= 0x80;
            out.push_back(b);
        }
    }
    out.insert(out.end(), filler, 0x00);
    return out;
}

// A list of `count` int32 values: the wide case.
inline ByteBuffer wideList(size_t count) {
    ByteBuffer out{0x0C};
    appendSize(out, count);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(0x03);
        const auto value = static_cast<uint32_t>(i);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    return out;
}

// A key `depth` lists deep; every level holds the next level and then
// `width` nulls.
inline void appendNestedKey(ByteBuffer& out, int depth, size_t width) {
    for (int level = 0; level < depth; ++level) {
        out.push_back(0x0C);
        appendSize(out, width + (level + 1 < depth ? 1 : 0));
    }
    for (int level = 0; level < depth; ++level)
        out.insert(out.end(), width, 0x00);
}

// A map of two entries whose keys are equal nested lists: decoding compares
// the keys in full, at every level.
inline ByteBuffer mapWithEqualNestedKeys(int depth, size_t width) {
    ByteBuffer out{0x0D, 0x02};
    for (int entry = 0; entry < 2; ++entry) {
        appendNestedKey(out, depth, width);
        out.push_back(0x03);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(entry));
    }
    return out;
}

} // namespace qelmor::testing
