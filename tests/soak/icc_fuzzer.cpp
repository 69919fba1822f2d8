// libFuzzer target: the ICC reader on arbitrary files, exactly as the
// display_tuner plug-in reads a profile from the user's disk.
#include "plugins/display_tuner_plugin/icc_profile.h"

#include <cstdint>
#include <optional>

using namespace qelmor::plugins::display_tuner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const IccBytes bytes(data, size);
    const auto profile = BuildProfileMap("C:\\Windows\\System32\\spool\\drivers\\color\\fuzz.icc",
                                         std::optional<IccBytes>(bytes), 1767225600.0);
    (void)ColorSpaceMapFor(profile);
    (void)FindDescription(bytes);
    for (size_t offset : {size_t{0}, size_t{12}, size_t{16}, size / 2, size})
        (void)SignatureText(bytes, offset);
    return 0;
}
