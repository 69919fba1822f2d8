// libFuzzer target: the device-id and device-path parsers on arbitrary
// UTF-16 text (two input bytes a unit), as Windows reports it for any
// monitor. A hardware id found must lie inside the text it came from.
#include "plugins/common/monitor_identity.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace qelmor::plugins;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::u16string_view view(text);

    (void)ParseHardwareId(view);
    (void)IdentityOfDevicePath(view);
    if (const auto hardwareId = HardwareIdOfDeviceId(view)) {
        if (hardwareId->data() < view.data() ||
            hardwareId->data() + hardwareId->size() > view.data() + view.size()) {
            std::fprintf(stderr, "monitor_identity_fuzzer: the hardware id lies outside the device id\n");
            std::abort();
        }
        (void)ParseHardwareId(*hardwareId);
    }
    return 0;
}
