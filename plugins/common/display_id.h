#pragma once

#include <cstdint>
#include <string_view>

namespace qelmor::plugins {

// The system-wide id of a display output: 31-bit FNV-1a over the lower-cased
// UTF-16 units of its GDI device name, each unit fed low byte first.
// "\\.\DISPLAY1" gives 259297668. Both plug-ins use this one function, so an
// id from one addresses the same output in the other.
int64_t ComputeDisplayId(std::u16string_view deviceName);

} // namespace qelmor::plugins
