#pragma once

#include "platform/windows/windows_api.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qelmor::plugins {

// The EDID Windows keeps for every present monitor (its hardware key's
// "Device Parameters\EDID"), by lower-cased monitor device path, the path
// EnumDisplayDevicesW gives with EDD_GET_DEVICE_INTERFACE_NAME. A monitor
// whose key or value cannot be read is left out; every device list and key
// is released on every path.
using MonitorEdids = std::map<std::u16string, std::vector<uint8_t>>;
MonitorEdids ReadMonitorEdids(platform::windows::WindowsApi& windows);

// E-EDID allows 255 extension blocks after the base block: nothing larger is
// an EDID, so a larger value is not read.
inline constexpr uint32_t kMaxEdidBytes = 256 * 128;

} // namespace qelmor::plugins
