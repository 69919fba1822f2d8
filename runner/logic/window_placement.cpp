/*
 * Turns a logical window rectangle into physical pixels with one factor for all four values: 1280
 * at 144 DPI gives 1920.
 */
#include "runner/logic/window_placement.h"

namespace qelmor::runner {

WindowRect scaleForDpi(const WindowRect& logical, unsigned dpi) {
    const double factor = static_cast<double>(dpi) / static_cast<double>(kBaseDpi);
    const auto scale = [factor](int value) { return static_cast<int>(value * factor); };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

} // namespace qelmor::runner
