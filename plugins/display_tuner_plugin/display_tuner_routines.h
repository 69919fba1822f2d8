#pragma once

// The display-tuner routines that talk to Windows, each through the seam and
// each releasing what it acquires on every path.

#include "engine/encodable_value.h"
#include "platform/windows/windows_api.h"
#include "plugins/common/result.h"
#include "plugins/display_tuner_plugin/display_modes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::plugins::display_tuner {

namespace win = platform::windows;

// Every mode the output lists, as mode maps (see ModeList).
engine::EncodableList ListModes(win::DisplayConfigApi& displays, const std::u16string& deviceName);
Result<win::DevMode> ReadCurrentMode(win::DisplayConfigApi& displays, const std::u16string& deviceName);
// Applies width, height and the optional rate at once and stores them as the
// output's setting (no test pass first).
Status ApplyResolution(win::DisplayConfigApi& displays, const std::u16string& deviceName, int64_t width,
                       int64_t height, std::optional<double> refreshRate);

// The path of the ICC profile Windows associates with the output.
Result<std::u16string> GetProfilePath(win::ColorProfileApi& profiles, const std::u16string& deviceName);

// Profiles are small; anything above this is not a profile worth reading.
inline constexpr int64_t kMaxProfileFileSize = 0x4000000; // 64 MiB
Result<std::vector<uint8_t>> ReadWholeFile(win::FileApi& files, const std::u16string& path);

// The profile map of the output's profile. Only a missing path is a failure;
// an unreadable file gives the map built from the path alone.
Result<engine::EncodableMap> ReadIccProfile(win::WindowsApi& windows, const std::u16string& deviceName);

} // namespace qelmor::plugins::display_tuner
