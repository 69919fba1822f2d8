#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"
#include "contracts/osd_settings.h"

#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <cstdint>
#include <optional>

namespace qelmor::app {

class PanelBridgeDisplayApi;

using DualScreenMode = contracts::osd_settings::DualScreenMode;
using ScreenRotation = contracts::osd_settings::ScreenRotation;

// The companion monitor's dual-screen mode (VCP 0xAB) and top-screen
// rotation (VCP 0xAA, effective in mirror mode only), read afresh on each
// visit of the page. Writes are not retried: the user sees at once whether
// the tile took.
class DualScreenController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the dual screen page")
    Q_PROPERTY(int dualScreenMode READ dualScreenModeIndex NOTIFY updated)
    Q_PROPERTY(int screenRotation READ screenRotationIndex NOTIFY updated)
    // Whether each value came from the monitor (read, or written and taken):
    // the page selects nothing it did not read.
    Q_PROPERTY(bool modeKnown READ modeKnown NOTIFY updated)
    Q_PROPERTY(bool rotationKnown READ rotationKnown NOTIFY updated)
    // The last read found no companion monitor attached (laptop alone).
    Q_PROPERTY(bool companionAbsent READ companionAbsent NOTIFY updated)
public:
    explicit DualScreenController(PanelBridgeDisplayApi& displayApi, QObject* parent = nullptr);

    void onInit() override;

    DualScreenMode dualScreenMode() const { return dualScreenMode_; }
    ScreenRotation screenRotation() const { return screenRotation_; }
    int dualScreenModeIndex() const { return static_cast<int>(dualScreenMode_); }
    int screenRotationIndex() const { return static_cast<int>(screenRotation_); }
    bool modeKnown() const { return modeKnown_; }
    bool rotationKnown() const { return rotationKnown_; }
    bool companionAbsent() const { return companionAbsent_; }

    QCoro::Task<void> syncSettingsFromDevice();
    QCoro::Task<std::optional<DualScreenMode>> getDualScreenMode();
    QCoro::Task<std::optional<ScreenRotation>> getScreenRotation();
    QCoro::Task<bool> setDualScreenMode(DualScreenMode mode);
    QCoro::Task<bool> setScreenRotation(ScreenRotation rotation);
    QCoro::Task<void> switchDualScreenMode(DualScreenMode mode);
    QCoro::Task<void> switchScreenRotation(ScreenRotation rotation);

    // The page's taps, by member index; the rotation only while in mirror mode.
    Q_INVOKABLE void chooseDualScreenMode(int index);
    Q_INVOKABLE void chooseScreenRotation(int index);

private:
    PanelBridgeDisplayApi& displayApi_;
    DualScreenMode dualScreenMode_ = DualScreenMode::mirror;
    ScreenRotation screenRotation_ = ScreenRotation::automatic;
    bool modeKnown_ = false;
    bool rotationKnown_ = false;
    bool companionAbsent_ = false;
};

class DualScreenControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::DualScreenController* controller READ controller CONSTANT)
public:
    DualScreenControllerHandle() : ControllerHandle(typeid(DualScreenController)) {}
    DualScreenController* controller() { return static_cast<DualScreenController*>(acquired()); }
};

} // namespace qelmor::app
