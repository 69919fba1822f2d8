#include "plugins/display_tuner_plugin/display_modes.h"

#include "contracts/display_tuner.h"

#include <cmath>
#include <limits>

namespace qelmor::plugins::display_tuner {

using engine::EncodableMap;
using engine::EncodableValue;
namespace key = contracts::display_tuner::key;

EncodableValue ModeToMap(const ModeFields& mode) {
    return EncodableValue(EncodableMap{
        {EncodableValue(key::kWidth), EncodableValue(static_cast<double>(mode.width))},
        {EncodableValue(key::kHeight), EncodableValue(static_cast<double>(mode.height))},
        {EncodableValue(key::kRefreshRate), EncodableValue(static_cast<double>(ReportedFrequency(mode)))},
    });
}

bool ModeList::add(const ModeFields& mode) {
    if (mode.width == 0 || mode.height == 0) return false;
    if (!seen_.emplace(mode.width, mode.height, ReportedFrequency(mode)).second) return false;
    modes_.push_back(ModeToMap(mode));
    return true;
}

namespace {
uint32_t Saturated(int64_t value) {
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value > kMax ? kMax : value);
}
} // namespace

std::optional<ModeRequest> MakeModeRequest(int64_t width, int64_t height, std::optional<double> refreshRate) {
    if (width < 1 || height < 1) return std::nullopt;
    ModeRequest request;
    request.width = Saturated(width);
    request.height = Saturated(height);
    request.fields = kDmPelsWidth | kDmPelsHeight;
    // NaN fails the comparison and leaves the rate to Windows like 0 does.
    if (refreshRate && *refreshRate > 0) {
        const double rounded = std::round(*refreshRate); // halves away from zero
        constexpr double kMax = std::numeric_limits<uint32_t>::max();
        request.frequency =
            rounded >= kMax ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(rounded);
        request.fields |= kDmDisplayFrequency;
    }
    return request;
}

std::string ChangeFailedMessage(int32_t code) {
    return "ChangeDisplaySettingsEx failed with code " + std::to_string(code);
}

} // namespace qelmor::plugins::display_tuner
