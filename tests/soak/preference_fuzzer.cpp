// libFuzzer target: the preference-store file decoder on arbitrary bytes (a
// file any program of the user could have written, or one cut short). Values
// it accepts, from a whole file or salvaged from a damaged one, must come back
// unchanged through the encoder; a whole file salvages to what it holds.
#include "app/core/preference_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qelmor::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PreferenceDecoding salvaged = decodePreferenceEntries(bytes);
    if (decodePreferenceFile(encodePreferenceFile(salvaged.values)) != salvaged.values) {
        std::fprintf(stderr, "preference_fuzzer: salvaged values do not survive encoding\n");
        std::abort();
    }
    QString problem;
    const auto values = decodePreferenceFile(bytes, &problem);
    if (!values) return 0;
    if (!salvaged.whole || salvaged.values != *values) {
        std::fprintf(stderr, "preference_fuzzer: a whole file salvages to something else\n");
        std::abort();
    }
    return 0;
}
