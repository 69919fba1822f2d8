#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qelmor::plugins::panel_bridge {

// The scale percentages Windows offers, in step order; a percentage's index
// is its absolute step.
inline constexpr std::array<int64_t, 12> kScaleStepTable{100, 125, 150, 175, 200, 225,
                                                         250, 300, 350, 400, 450, 500};

inline std::optional<int32_t> AbsoluteScaleStep(int64_t percent) {
    for (std::size_t i = 0; i < kScaleStepTable.size(); ++i)
        if (kScaleStepTable[i] == percent) return static_cast<int32_t>(i);
    return std::nullopt;
}

// What the display configuration reports for one source, in steps relative
// to the scale Windows recommends (step 0). The minimum is the step of 100 %.
struct ScaleSteps {
    int32_t minimum = 0;
    int32_t current = 0;
    int32_t maximum = 0;
};

// The relative step to request for an absolute step, or none when it lies
// outside what the source supports.
inline std::optional<int32_t> RelativeScaleStep(int32_t absoluteStep, const ScaleSteps& steps) {
    const int64_t target = int64_t{absoluteStep} + steps.minimum;
    if (target < steps.minimum || target > steps.maximum) return std::nullopt;
    return static_cast<int32_t>(target);
}

} // namespace qelmor::plugins::panel_bridge
