#pragma once

// The home page's navigation places as the tests name them: the order the
// page modules register their navigation entries in (app/modules/modules.cmake).

namespace qelmor::app {

struct SettingsPageType {
    enum : int { systemDisplay, display, dualScreen, freeScreen, other };
};

} // namespace qelmor::app
