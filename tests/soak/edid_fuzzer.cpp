// libFuzzer target: the EDID decoder and the identity built from it, on
// arbitrary bytes as a monitor's registry value may hold them. Decoded texts
// are printable ASCII within a descriptor's 13 bytes, and two monitors with
// different connectors always get different identities.
#include "plugins/common/display_identity.h"
#include "plugins/common/edid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

using namespace qelmor::plugins;

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "edid_fuzzer: %s\n", what);
    std::abort();
}

bool Printable(const std::string& text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return text.size() <= 13;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const EdidDecoding decoding = DecodeEdid(bytes);
    Check(decoding.edid.has_value() != !decoding.error.empty(), "a decoding is either an EDID or a reason");
    if (decoding.edid) {
        Check(Printable(decoding.edid->serialText) && Printable(decoding.edid->productName),
              "a descriptor text is not printable ASCII");
        for (const auto& text : decoding.edid->texts)
            Check(Printable(text.text), "a descriptor text is not printable ASCII");
    }
    Check(EdidHex(bytes).size() == 2 * size, "the hex is not two digits a byte");

    // The same bytes on two outputs, and cut in half on a third.
    const std::vector<uint8_t> edid(bytes.begin(), bytes.end());
    const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size / 2));
    const auto identities = AssignIdentities(
        {{u"\\\\.\\DISPLAY1", edid, {}}, {u"\\\\.\\DISPLAY2", edid, {}}, {u"\\\\.\\DISPLAY3", half, {}}});
    Check(identities.size() == 3, "one identity per monitor");
    for (std::size_t i = 0; i < identities.size(); ++i)
        for (std::size_t j = i + 1; j < identities.size(); ++j)
            Check(identities[i] != identities[j], "two monitors share an identity");
    return 0;
}
