#include "app/modules/other_settings/other_settings_controller.h"

#include "app/core/tasks.h"

namespace qelmor::app {

OtherSettingsController::OtherSettingsController(ListedDisplays& listedDisplays, OsdReset osd,
                                                 QObject* parent)
    : Controller(parent), listedDisplays_(listedDisplays), osd_(std::move(osd)) {
    connect(&listedDisplays_, &ListedDisplays::changed, this, &OtherSettingsController::update);
}

OtherSettingsController::~OtherSettingsController() = default;

void OtherSettingsController::showFactoryResetDialog() {
    if (dialogOpen_) return;
    dialogOpen_ = true;
    update();
}

void OtherSettingsController::dismissFactoryResetDialog() {
    if (!dialogOpen_) return;
    dialogOpen_ = false;
    update();
}

void OtherSettingsController::confirmFactoryReset() {
    if (!dialogOpen_) return; // a second press while the dialog closes
    dialogOpen_ = false;
    update();
    spawn(factoryReset(), "OtherSettingsController.factoryReset");
}

QCoro::Task<void> OtherSettingsController::factoryReset() {
    // The OSD controller outlives this page's controller: keep what is
    // needed, the page may go while the reset runs.
    OsdReset osd = osd_;
    if (!osd.resetOSDMenu) co_return;
    co_await osd.resetOSDMenu();
    if (osd.syncAllSettingsFromDevice) spawn(osd.syncAllSettingsFromDevice(), "syncAllSettingsFromDevice");
}

} // namespace qelmor::app
