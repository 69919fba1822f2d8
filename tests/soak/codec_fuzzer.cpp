// libFuzzer target: the channel decoder on arbitrary bytes. Beyond never
// reading outside the input (ASan), a decoded value must encode to bytes that
// decode and encode to the same bytes again: one wire form per value.
#include "engine/standard_method_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qelmor::engine::StandardMethodCodec;

namespace {

void requireStableEncoding(const qelmor::engine::EncodableValue& value) {
    const auto once = StandardMethodCodec::encodeValue(value);
    const auto again = StandardMethodCodec::decodeValue(once.data(), once.size());
    if (!again || StandardMethodCodec::encodeValue(*again) != once) {
        std::fprintf(stderr, "codec_fuzzer: a decoded value does not survive encoding\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto value = StandardMethodCodec::decodeValue(data, size)) requireStableEncoding(*value);
    (void)StandardMethodCodec::decodeMethodCall(data, size);
    (void)StandardMethodCodec::decodeEnvelope(data, size);
    return 0;
}
