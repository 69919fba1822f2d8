#include "plugins/common/display_id.h"

namespace qelmor::plugins {

namespace {
// towlower in the C locale, which is what the device names see: GDI device
// names are ASCII ("\\.\DISPLAYn"), so only A-Z change.
char16_t lowerUnit(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}
} // namespace

int64_t ComputeDisplayId(std::u16string_view deviceName) {
    constexpr uint32_t kFnvOffsetBasis = 2166136261u;
    constexpr uint32_t kFnvPrime = 16777619u;
    uint32_t hash = kFnvOffsetBasis;
    for (char16_t unit : deviceName) {
        const char16_t lowered = lowerUnit(unit);
        for (uint8_t byte : {static_cast<uint8_t>(lowered & 0xFF), static_cast<uint8_t>(lowered >> 8)}) {
            hash ^= byte;
            hash *= kFnvPrime;
        }
    }
    return static_cast<int64_t>(hash & 0x7FFFFFFFu);
}

} // namespace qelmor::plugins
