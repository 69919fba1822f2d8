#pragma once

// The DDC/CI capabilities string of a monitor (VESA MCCS: a parenthesised
// list of segments such as "prot(monitor)type(lcd)model(X24)cmds(01 02 03)
// vcp(10 12 14(05 08 0B) 60(0F 11))mccs_ver(2.2)"), read leniently: real
// monitors leave out spaces, the outer parentheses or a segment's name,
// send nested value lists, duplicate codes, stray bytes, or a string cut
// off mid-way. What can be read is kept and each oddity is noted.
//
// Work is linear in the input and memory bounded: at most kMaxInput bytes
// are read, a code is listed once (256 at most) with each value once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::plugins::mccs {

// Far beyond a real string (a few hundred bytes to about 2 KiB): the rest
// of a longer one is ignored and noted.
inline constexpr std::size_t kMaxInput = 64 * 1024;
// A text segment's value (model, type, version) is cut to this many bytes.
inline constexpr std::size_t kMaxTextValue = 64;

struct VcpCapability {
    uint8_t code = 0;
    // The values the monitor lists for a non-continuous code, in its order;
    // empty for a continuous one. Nested sub-lists (a value's own options,
    // as some monitors send) are skipped.
    std::vector<uint8_t> values;
};

struct Capabilities {
    bool vcpListed = false;         // a vcp(...) segment was found
    std::vector<VcpCapability> vcp; // first-listed order
    std::vector<uint8_t> commands;  // cmds(...)
    std::optional<std::string> mccsVersion;
    std::optional<std::string> type;
    std::optional<std::string> model;
    // What was odd about the string, in reading order (for diagnostics).
    std::vector<std::string> problems;

    bool lists(uint8_t code) const;
};

Capabilities ParseCapabilities(std::string_view text);

// The string as printable ASCII: other bytes as \xNN, for logs and channels
// (a broken monitor sends binary noise); at most kMaxInput bytes are read.
std::string PrintableCapabilities(std::string_view text);

} // namespace qelmor::plugins::mccs
