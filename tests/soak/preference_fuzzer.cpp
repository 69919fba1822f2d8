// libFuzzer target: the preference-store file decoder on arbitrary bytes (a
// file any program of the user could have written). Values it accepts must
// come back unchanged through the encoder.
#include "app/core/preference_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qelmor::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString problem;
    const auto values = decodePreferenceFile(bytes, &problem);
    if (!values) return 0;
    const auto again = decodePreferenceFile(encodePreferenceFile(*values));
    if (again != values) {
        std::fprintf(stderr, "preference_fuzzer: accepted values do not survive encoding\n");
        std::abort();
    }
    return 0;
}
