#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "contracts/osd_settings.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qelmor::app {

class PanelBridgeDisplayApi;

using DualScreenMode = contracts::osd_settings::DualScreenMode;
using ScreenRotation = contracts::osd_settings::ScreenRotation;

// The companion monitor's dual-screen mode (VCP 0xAB) and top-screen
// rotation (VCP 0xAA, effective in mirror mode only), read afresh on each
// visit of the page. Writes are not retried: the user sees at once whether
// the tile took.
//
// With several companions listed, the page acts on the one its selector
// shows: the display the inventory has selected when it is a companion, else
// the first companion (as the monitor page does). Switching re-reads both
// values; a tap goes to the monitor its values were read from, and only while
// that monitor is still attached. With none listed (a Windows mirror group
// hides it), the companion is reached by its model.
class DualScreenController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the dual screen page")
    Q_PROPERTY(int dualScreenMode READ dualScreenModeIndex NOTIFY updated)
    Q_PROPERTY(int screenRotation READ screenRotationIndex NOTIFY updated)
    Q_PROPERTY(QVariantList monitorItems READ monitorItems NOTIFY updated)
    Q_PROPERTY(int shownMonitorIndex READ shownMonitorIndex NOTIFY updated)
    Q_PROPERTY(bool isReading READ isReading NOTIFY updated)
    // Whether each value came from the monitor (read, or written and taken):
    // the page selects nothing it did not read.
    Q_PROPERTY(bool modeKnown READ modeKnown NOTIFY updated)
    Q_PROPERTY(bool rotationKnown READ rotationKnown NOTIFY updated)
    // The last read found no companion monitor attached (laptop alone).
    Q_PROPERTY(bool companionAbsent READ companionAbsent NOTIFY updated)
public:
    // Without a display inventory: the first companion, by its model.
    explicit DualScreenController(PanelBridgeDisplayApi& displayApi, QObject* parent = nullptr);
    DualScreenController(PanelBridgeDisplayApi& displayApi, std::unique_ptr<OsdDisplayTarget> displays,
                         QObject* parent = nullptr);
    DualScreenController(PanelBridgeDisplayApi& displayApi, OsdDisplayTarget& displays,
                         QObject* parent = nullptr);

    void onInit() override;

    DualScreenMode dualScreenMode() const { return dualScreenMode_; }
    ScreenRotation screenRotation() const { return screenRotation_; }
    int dualScreenModeIndex() const { return static_cast<int>(dualScreenMode_); }
    int screenRotationIndex() const { return static_cast<int>(screenRotation_); }
    bool isReading() const { return readsRunning_ > 0; }
    bool modeKnown() const { return modeKnown_; }
    bool rotationKnown() const { return rotationKnown_; }
    bool companionAbsent() const { return companionAbsent_; }

    // The companions listed, and the one the page acts on (nullopt: none
    // listed, the model is addressed).
    std::vector<OsdDisplay> companions() const;
    std::optional<OsdDisplay> shownCompanion() const;
    QVariantList monitorItems() const;
    int shownMonitorIndex() const;
    Q_INVOKABLE void chooseMonitor(int index);

    QCoro::Task<void> syncSettingsFromDevice();
    QCoro::Task<std::optional<DualScreenMode>> getDualScreenMode(std::optional<int64_t> displayId = {});
    QCoro::Task<std::optional<ScreenRotation>> getScreenRotation(std::optional<int64_t> displayId = {});
    QCoro::Task<bool> setDualScreenMode(DualScreenMode mode, std::optional<int64_t> displayId = {});
    QCoro::Task<bool> setScreenRotation(ScreenRotation rotation, std::optional<int64_t> displayId = {});
    QCoro::Task<void> switchDualScreenMode(DualScreenMode mode, std::optional<int64_t> displayId = {});
    QCoro::Task<void> switchScreenRotation(ScreenRotation rotation, std::optional<int64_t> displayId = {});

    // The page's taps, by member index; the rotation only while in mirror mode.
    Q_INVOKABLE void chooseDualScreenMode(int index);
    Q_INVOKABLE void chooseScreenRotation(int index);

private:
    static std::optional<int64_t> idOf(const std::optional<OsdDisplay>& display);
    // The monitor a tap goes to, or false when none may be written now.
    bool tapTarget(std::optional<int64_t>& target) const;
    // Whether a request for this companion (nullopt: by model) would reach
    // it and no other monitor, on a fresh enumeration.
    QCoro::Task<bool> reachable(std::optional<int64_t> displayId);
    void followDisplays();

    PanelBridgeDisplayApi& displayApi_;
    std::unique_ptr<OsdDisplayTarget> ownedDisplays_;
    OsdDisplayTarget& displays_;
    DualScreenMode dualScreenMode_ = DualScreenMode::mirror;
    ScreenRotation screenRotation_ = ScreenRotation::automatic;
    // The monitor the shown values were read from; unset before the first read.
    std::optional<std::optional<int64_t>> readFrom_;
    std::optional<int64_t> readingFor_; // the monitor of the latest read started
    std::vector<OsdDisplay> companionsShown_;
    int readsRunning_ = 0;
    bool modeKnown_ = false;
    bool rotationKnown_ = false;
    bool companionAbsent_ = false;
    uint64_t readGeneration_ = 0;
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
