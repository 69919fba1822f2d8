#pragma once

// What tests read of the touch link: the time stamp its log lines carry.

#include "app/touch/hid_touch_controller.h"

#include <string>

namespace qelmor::testing {

struct HidTouchControllerTestApi {
    static std::string timestamp(const app::HidTouchController& controller) {
        return controller._getTimestamp();
    }
};

} // namespace qelmor::testing
