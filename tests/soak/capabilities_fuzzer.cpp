// libFuzzer target: the MCCS capabilities parser on arbitrary bytes, as a
// monitor's DDC/CI reply may carry anything. Whatever it reads, a code is
// listed once, each of its values once, texts stay within their cap and the
// printable form holds printable ASCII only.
#include "plugins/common/mccs_capabilities.h"

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace qelmor::plugins::mccs;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "capabilities_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Capabilities caps = ParseCapabilities(text);
    std::bitset<256> codes;
    for (const auto& feature : caps.vcp) {
        if (codes.test(feature.code)) Fail("a code is listed twice");
        codes.set(feature.code);
        std::bitset<256> values;
        for (uint8_t value : feature.values) {
            if (values.test(value)) Fail("a value is listed twice");
            values.set(value);
        }
    }
    if (!caps.vcpListed && !caps.vcp.empty()) Fail("codes without a vcp segment");
    for (const auto* field : {&caps.model, &caps.type, &caps.mccsVersion})
        if (*field && (*field)->size() > kMaxTextValue) Fail("a text value past its cap");
    if (caps.problems.size() > 25) Fail("problems past their cap");
    for (char c : PrintableCapabilities(text))
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            Fail("the printable form holds a byte that is not printable");
    return 0;
}
