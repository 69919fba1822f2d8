/*
 * Extracts a monitor's vendor and product numbers from its device path by upper-casing a copy,
 * cutting out the hardware id and decoding its first seven characters. For example, ABC12EF gives
 * vendor 1 * 1024 + 2 * 32 + 3 = 1091 and product 0x12EF = 4847.
 */
#include "runner/logic/monitor_ids.h"

#include <string>

namespace qelmor::runner {

namespace {

char16_t toUpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Accepts capitals only, which is enough because the path is upper-cased first.
std::optional<int> hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return std::nullopt;
}

} // namespace

std::optional<MonitorIds> monitorIdsFromDevicePath(std::u16string_view devicePath) {
    std::u16string upper(devicePath);
    for (char16_t& c : upper)
        c = toUpperAscii(c);

    constexpr std::u16string_view marker = u"DISPLAY#";
    const size_t markerAt = upper.find(marker);
    if (markerAt == std::u16string::npos) return std::nullopt;
    const size_t idStart = markerAt + marker.size();
    const size_t idEnd = upper.find(u'#', idStart);
    // Without a closing '#', the id runs to the end of the path. The view points into upper, which
    // outlives it.
    const std::u16string_view hardwareId = std::u16string_view(upper).substr(
        idStart, idEnd == std::u16string::npos ? std::u16string::npos : idEnd - idStart);
    // Keeps the fixed indexes 0 to 6 below in range.
    if (hardwareId.size() < 7) return std::nullopt;

    MonitorIds ids;
    for (size_t i = 0; i < 3; ++i) {
        const char16_t letter = hardwareId[i];
        if (letter < u'A' || letter > u'Z') return std::nullopt;
        ids.vendorId = (ids.vendorId << 5) | (letter - u'A' + 1);
    }
    for (size_t i = 3; i < 7; ++i) {
        const std::optional<int> digit = hexDigit(hardwareId[i]);
        if (!digit) return std::nullopt;
        ids.productId = (ids.productId << 4) | *digit;
    }
    return ids;
}

} // namespace qelmor::runner
