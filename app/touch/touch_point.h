#pragma once

#include "app/core/scheduler.h"

#include <cstdint>

namespace qelmor::app {

// One touch contact as the touch device reports it: the contact's id stays
// the same from press to release; the position is in the touch display's
// pixels.
struct TouchPoint {
    int64_t id = 0;
    double x = 0;
    double y = 0;
    Milliseconds time{0};

    bool operator==(const TouchPoint&) const = default;
};

} // namespace qelmor::app
