#include "app/modules/other_settings/other_settings_controller.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"

namespace qelmor::app {

OtherSettingsController::OtherSettingsController(ListedDisplays& listedDisplays, OsdReset osd,
                                                 FailureNotice notice, QObject* parent)
    : Controller(parent), listedDisplays_(listedDisplays), osd_(std::move(osd)), notice_(std::move(notice)) {
    connect(&listedDisplays_, &ListedDisplays::changed, this, &OtherSettingsController::update);
    if (!notice_)
        notice_ = [](QObject* context) {
            if (context != nullptr)
                SimpleToast::instance().error(
                    context, AppLocale::instance().localizations().text("factory_reset_failed_message"));
        };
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

void OtherSettingsController::confirmFactoryReset(QObject* context) {
    if (!dialogOpen_ || resetRunning_) return; // a second press while the dialog closes
    dialogOpen_ = false;
    resetRunning_ = true;
    update();
    spawn(factoryReset(QPointer<QObject>(context)), "OtherSettingsController.factoryReset");
}

QCoro::Task<void> OtherSettingsController::factoryReset(QPointer<QObject> context) {
    // The OSD controller outlives this page's controller: keep what is
    // needed, the page may go while the reset runs.
    OsdReset osd = osd_;
    FailureNotice notice = notice_;
    bool reset = false;
    if (osd.resetOSDMenu) reset = co_await osd.resetOSDMenu();
    if (!reset) {
        Log::error("❌ 恢复出厂设置失败: 显示器未接受");
        if (context) notice(context);
    }
    // What the monitor holds now, reset or not, is what the page shows.
    if (osd.syncAllSettingsFromDevice) co_await guarded(this, osd.syncAllSettingsFromDevice());
    resetRunning_ = false;
    update();
}

} // namespace qelmor::app
