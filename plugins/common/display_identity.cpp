/*
 * Builds a text identity for each monitor from its EDID, or from its Plug and Play id when the
 * EDID does not decode. AssignIdentities() starts from these base texts and lengthens the ones
 * that clash, first by EDID hash and then by connector, counting the clashes again between the two
 * passes.
 */
#include "plugins/common/display_identity.h"

#include "platform/windows/text.h"

#include <map>

namespace qelmor::plugins {

namespace {

// Fills from the right, so short values are zero-padded and digits beyond the width are dropped:
// Hex(0x162E, 8) gives "0000162E".
std::string Hex(uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// The separators of the identity never appear inside a field.
std::string Field(std::string text) {
    for (char& c : text)
        if (c == ':' || c == '#' || c == '@') c = '_';
    return text;
}

std::string ConnectorName(const std::u16string& connector) {
    std::string name = platform::windows::Utf16ToUtf8(connector);
    if (name.starts_with("\\\\.\\")) name.erase(0, 4);
    return Field(name);
}

// The PnP vendor id packs the same three letters as EDID bytes 8-9.
std::string VendorLetters(int64_t vendorId) {
    // The range is checked before the narrowing cast: 0x11EE4 would otherwise be cut to 0x1EE4 and
    // read as "GWD".
    if (vendorId < 0 || vendorId > 0x7FFF) return "";
    return EdidManufacturerCode(static_cast<uint16_t>(vendorId)).value_or("");
}

} // namespace

std::string BaseIdentity(const IdentitySource& source) {
    const auto decoded = DecodeEdid(source.edid);
    if (decoded.edid) {
        const DecodedEdid& edid = *decoded.edid;
        const std::string manufacturer =
            edid.manufacturer.empty() ? Hex(edid.manufacturerCode, 4) : edid.manufacturer;
        // A zero serial number means unused and leaves its field blank. With no serial text
        // either, the result has the same shape as the Plug and Play form below, "GWD:4140::".
        return manufacturer + ":" + Hex(edid.productCode, 4) + ":" +
               (edid.serialNumber ? Hex(edid.serialNumber, 8) : "") + ":" + Field(edid.serialText);
    }
    const auto& pnp = source.plugAndPlay;
    if (!pnp.vendorId && !pnp.productId) return "";
    const std::string letters = pnp.vendorId ? VendorLetters(*pnp.vendorId) : "";
    const std::string product = pnp.productId && *pnp.productId >= 0 && *pnp.productId <= 0xFFFF
                                    ? Hex(static_cast<uint32_t>(*pnp.productId), 4)
                                    : "";
    return letters + ":" + product + "::";
}

std::vector<std::string> AssignIdentities(const std::vector<IdentitySource>& sources) {
    std::vector<std::string> identities;
    identities.reserve(sources.size());
    for (const auto& source : sources)
        identities.push_back(BaseIdentity(source));

    // The flags are taken for the whole list before a pass changes it, so both members of a
    // clashing pair get the suffix, not just the first one visited. An empty identity counts as a
    // clash, which is how it ends up as "@" and its connector.
    const auto duplicates = [&identities] {
        std::map<std::string, int> counts;
        for (const auto& identity : identities)
            ++counts[identity];
        std::vector<bool> duplicated;
        for (const auto& identity : identities)
            duplicated.push_back(identity.empty() || counts[identity] > 1);
        return duplicated;
    };

    auto shared = duplicates();
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (shared[i] && !identities[i].empty() && DecodeEdid(sources[i].edid).edid)
            identities[i] += "#" + Hex(EdidHash(sources[i].edid), 8);
    // Counted again because equal EDIDs also hash equally, and sources without a decodable EDID
    // got no hash.
    shared = duplicates();
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (shared[i]) identities[i] += "@" + ConnectorName(sources[i].connector);
    return identities;
}

} // namespace qelmor::plugins
