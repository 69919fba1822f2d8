#pragma once

#include "app/core/controller_registry.h"
#include "app/core/listed_displays.h"
#include "app/frame/app_controllers.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>

namespace qelmor::app {

// The other-settings page's own concern: the factory-reset confirmation. The
// speaker settings belong to the OSD settings controller and the touch switch
// to the touch link; the page binds to those directly.
class OtherSettingsController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built for the other-settings page")
    // False while the display inventory lists no display: the page shows its empty state.
    Q_PROPERTY(bool hasDisplays READ hasDisplays NOTIFY updated)
    Q_PROPERTY(bool factoryResetDialogOpen READ factoryResetDialogOpen NOTIFY updated)
    // From "sure" until the monitor has been read again: the button is busy.
    Q_PROPERTY(bool factoryResetRunning READ factoryResetRunning NOTIFY updated)
public:
    // The OSD controller's reset (awaited; false when the monitor refused it)
    // and the full re-read that follows it.
    struct OsdReset {
        std::function<QCoro::Task<bool>()> resetOSDMenu;
        std::function<QCoro::Task<void>()> syncAllSettingsFromDevice;
    };
    // Tells the user, in the UI language, that the monitor refused the reset.
    using FailureNotice = std::function<void(QObject* context)>;

    // `notice`: empty shows the app's error toast.
    OtherSettingsController(ListedDisplays& listedDisplays, OsdReset osd, FailureNotice notice = {},
                            QObject* parent = nullptr);
    ~OtherSettingsController() override;

    bool hasDisplays() const { return !listedDisplays_.vendorIds().empty(); }
    bool factoryResetDialogOpen() const { return dialogOpen_; }
    bool factoryResetRunning() const { return resetRunning_; }

    // Opens the confirmation dialog.
    Q_INVOKABLE void showFactoryResetDialog();
    // Cancel, a tap outside or Escape: closes it and sends nothing.
    Q_INVOKABLE void dismissFactoryResetDialog();
    // "sure": closes it, resets the monitor's OSD, then reads the monitor
    // again; `context` (the page) shows the notice when the monitor refused.
    Q_INVOKABLE void confirmFactoryReset(QObject* context = nullptr);
    QCoro::Task<void> factoryReset(QPointer<QObject> context);

private:
    ListedDisplays& listedDisplays_;
    OsdReset osd_;
    FailureNotice notice_;
    bool dialogOpen_ = false;
    bool resetRunning_ = false;
};

// The other-settings page's handle on its controller.
class OtherSettingsControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::OtherSettingsController* controller READ controller CONSTANT)
public:
    OtherSettingsControllerHandle() : ControllerHandle(typeid(OtherSettingsController)) {}
    OtherSettingsController* controller() { return static_cast<OtherSettingsController*>(acquired()); }
};

} // namespace qelmor::app
