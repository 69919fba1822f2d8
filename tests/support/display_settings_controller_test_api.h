#pragma once

// What tests and the OSD bench read of the OSD controller's write state; the
// program itself asks neither.

#include "app/modules/display_settings/display_settings_controller.h"

namespace qelmor::testing {

struct DisplaySettingsControllerTestApi {
    // A drain of the write queue is running.
    static bool drainActive(const app::DisplaySettingsController& controller) {
        return controller.writes_->draining();
    }
    // The user colour preset is selected for the RGB gains this session.
    static bool customPresetActive(const app::DisplaySettingsController& controller) {
        return controller.writer_.customPresetActive();
    }
};

} // namespace qelmor::testing
