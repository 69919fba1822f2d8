#pragma once

// The parts of an ICC.1 profile the colour view shows: the 128-byte header,
// the tag table and the profile description tag. Every number is big-endian
// (ICC.1, clause 7.1). Every routine here takes untrusted bytes from a file
// anywhere on the user's disk and never reads outside them.

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qelmor::plugins::display_tuner {

using IccBytes = std::span<const uint8_t>;

// ICC.1 clause 7.2: the fixed header; the tag count follows it.
inline constexpr size_t kIccHeaderSize = 128;

// The four-byte signature at `offset` as text: bytes outside 0x20-0x7E become
// spaces, trailing spaces go; "Unknown" when the bytes are missing or blank.
std::string SignatureText(IccBytes bytes, size_t offset);

// The profileDescriptionTag text (textDescriptionType "desc" or the first
// record of a multiLocalizedUnicodeType "mluc"), as UTF-8; nothing when no
// tag yields a non-empty text.
std::optional<std::string> FindDescription(IccBytes bytes);

// Header colour space (bytes 16-19) and profile class (bytes 12-15) names.
std::string ColorSpaceName(std::string_view signature);
std::string DeviceClassName(std::string_view signature);

// The 18-key profile map for the profile at `fullPath` (UTF-8, as Windows
// reported it). `file` is the whole file, or nothing when it could not be
// read; the header counts as read only for a file of at least 128 bytes.
// `lastUpdated` is the moment of the call in seconds since 1970.
engine::EncodableMap BuildProfileMap(std::string_view fullPath, const std::optional<IccBytes>& file,
                                     double lastUpdated);

// The colour-space map offered for a profile map.
engine::EncodableMap ColorSpaceMapFor(const engine::EncodableMap& profile);

} // namespace qelmor::plugins::display_tuner
