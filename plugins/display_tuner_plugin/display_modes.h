#pragma once

// The display-mode rules that need no Windows: how a DEVMODEW's size and
// frequency become a mode map, which enumerated modes are listed, and what a
// change request asks Windows for.

#include "contracts/display_tuner.h"
#include "engine/encodable_value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace qelmor::plugins::display_tuner {

// The DEVMODEW fields a mode map is made of.
struct ModeFields {
    uint32_t width = 0;     // dmPelsWidth
    uint32_t height = 0;    // dmPelsHeight
    uint32_t frequency = 0; // dmDisplayFrequency; 0 or 1 mean "hardware default"
};

// Drivers report 0 for "the hardware's default rate"; the app shows 60 for it.
inline uint32_t ReportedFrequency(const ModeFields& mode) {
    return mode.frequency == 0 ? 60 : mode.frequency;
}

// {"width", "height", "refreshRate"}, all doubles.
engine::EncodableValue ModeToMap(const ModeFields& mode);

// The mode list of one display, built in Windows' enumeration order: zero
// sizes are skipped, and of the modes that share (width, height, reported
// frequency) only the first is kept, so colour-depth, scaling and interlace
// variants collapse into one entry.
class ModeList {
public:
    // Returns whether the mode was listed.
    bool add(const ModeFields& mode);
    engine::EncodableList take() { return std::move(modes_); }

private:
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen_;
    engine::EncodableList modes_;
};

// DEVMODEW dmFields bits (wingdi.h).
inline constexpr uint32_t kDmPelsWidth = 0x00080000;
inline constexpr uint32_t kDmPelsHeight = 0x00100000;
inline constexpr uint32_t kDmDisplayFrequency = 0x00400000;

// What "setDisplayResolution" asks Windows for, on top of the current mode.
struct ModeRequest {
    uint32_t width = 0;
    uint32_t height = 0;
    std::optional<uint32_t> frequency; // only when a positive rate was passed
    uint32_t fields = 0;               // replaces dmFields
};

inline constexpr const char* kSizeNotPositiveMessage = contracts::display_tuner::error::kSizeNotPositive;

// The request for a width, height and optional refresh rate, or the failure
// message when the size is not positive. The rate is rounded half away from
// zero. Values beyond what DEVMODEW's 32-bit fields hold are saturated, so
// Windows refuses them as a mode it cannot show instead of the plug-in
// silently asking for a truncated one.
std::optional<ModeRequest> MakeModeRequest(int64_t width, int64_t height, std::optional<double> refreshRate);

// "ChangeDisplaySettingsEx failed with code <n>", n signed decimal.
std::string ChangeFailedMessage(int32_t code);

} // namespace qelmor::plugins::display_tuner
