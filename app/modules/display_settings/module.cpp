#include "app/core/tasks.h"
#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/display_settings/hotkey_controller.h"
#include "app/modules/display_settings/inventory_display_target.h"
#include "app/modules/display_settings/monitor_support.h"
#include "app/modules/display_settings/osd_wake_restore.h"

namespace qelmor::app::modules::display_settings {

namespace {

// The OSD side of a wake, beside the controller: once the display list has
// settled after a wake the monitor is read again and given the user's values.
void addWakeRestore(DisplaySettingsController& controller, StagedRescan& wakeRescan) {
    OsdWakeRestore* restore = OsdWakeRestore::attachTo(controller);
    QObject::connect(&wakeRescan, &StagedRescan::settled, restore,
                     [restore] { spawn(restore->afterWake(), "OsdWakeRestore.afterWake"); });
    spawn(restore->load(), "OsdWakeRestore.load");
}

} // namespace

void registerModule(AppModules& modules) {
    modules.addNavigationPage("/displaySettings", "modules/display_settings/DisplaySettingsPage.qml",
                              {"monitor_settings", "assets/images/svg/ic_color_setting.svg", 14,
                               /*hiddenWithPortraitPanel=*/true, /*refreshesOsdSettings=*/true});
    // Permanent: the home page registers it at start and it lives until the app ends.
    modules.addController<DisplaySettingsController>(
        [](AppRoot& root) {
            const AppServices& services = root.services();
            // Reads and writes go to the display the inventory has selected.
            auto controller = std::make_unique<DisplaySettingsController>(
                services.displayApi, std::make_unique<InventoryDisplayTarget>(root), services.scheduler);
            // What that monitor supports, found out once per monitor and kept on disk.
            controller->setSupport(new MonitorSupport(
                services.displayApi, std::make_unique<InventoryDisplayTarget>(root),
                std::make_unique<SupportedCodesCache>(SupportedCodesCache::defaultFile()), controller.get()));
            addWakeRestore(*controller, services.wakeRescan);
            return controller;
        },
        AppModules::Lifetime::permanent);
    modules.addOverlay("modules/display_settings/HotkeyIndicatorWindow.qml");
    // Permanent: the shortcuts are held from the start to the end of the app.
    modules.addController<HotkeyController>(
        [](AppRoot& root) {
            return std::make_unique<HotkeyController>(root.services().hotkeys,
                                                      *root.acquire<DisplaySettingsController>(),
                                                      root.services().scheduler);
        },
        AppModules::Lifetime::permanent);
}

} // namespace qelmor::app::modules::display_settings
