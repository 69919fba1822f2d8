#pragma once

// Tests wait until the settings controller has read what its page shows.

#include "app/modules/settings/settings_controller.h"

namespace qelmor::testing {

struct SettingsControllerTestApi {
    // The loads onInit started have finished.
    static bool loaded(const app::SettingsController& controller) { return controller.loaded(); }
};

} // namespace qelmor::testing
