#include "app/tools/shot_pages.h"

#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/free_screen_settings/free_screen_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/system_display_settings/system_display_controller.h"

namespace qelmor::app {

void openHomePage(AppRoot& root, int page) {
    root.acquire<SystemDisplayController>();
    root.acquire<HomeController>()->switchPage(page);
}

bool pagesSettled(AppRoot& root) {
    const auto* inventory = root.controllers().find<SystemDisplayController>();
    if (inventory != nullptr &&
        (inventory->isLoading() || inventory->isLoadingResolutions() || inventory->isLoadingRefreshRates() ||
         inventory->isLoadingColorProfileSelector() || inventory->isApplyingChange()))
        return false;
    const auto* osd = root.controllers().find<DisplaySettingsController>();
    if (osd != nullptr && inventory != nullptr && osd->hasDisplays() == inventory->displays().empty())
        return false;
    // The monitor pages show what the monitor answered, not their busy row.
    if (osd != nullptr && osd->monitorState() == DisplaySettingsController::MonitorState::reading)
        return false;
    const auto* freeScreen = root.controllers().find<FreeScreenController>();
    return freeScreen == nullptr || !freeScreen->isSwitching();
}

} // namespace qelmor::app
