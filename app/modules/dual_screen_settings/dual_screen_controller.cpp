#include "app/modules/dual_screen_settings/dual_screen_controller.h"

#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/tasks.h"
#include "app/panel_bridge/panel_bridge_display_api.h"
#include "contracts/panel_bridge_display.h"

#include <QPointer>

namespace qelmor::app {

DualScreenController::DualScreenController(PanelBridgeDisplayApi& displayApi, QObject* parent)
    : Controller(parent), displayApi_(displayApi) {}

void DualScreenController::onInit() {
    spawn(syncSettingsFromDevice(), "DualScreenController.syncSettingsFromDevice");
}

namespace {

namespace osd = contracts::osd_settings;

// A reading the monitor should not give (or none) leaves the field as it was.
std::optional<DualScreenMode> dualScreenModeOf(std::optional<int64_t> value) {
    return value ? osd::DualScreenModeFromDevice(*value) : std::nullopt;
}

std::optional<ScreenRotation> screenRotationOf(std::optional<int64_t> value) {
    return value ? osd::ScreenRotationFromDevice(*value) : std::nullopt;
}

} // namespace

QCoro::Task<void> DualScreenController::syncSettingsFromDevice() {
    QPointer<DualScreenController> self(this);
    update();
    std::string failure;
    try {
        // Both reads start before either is awaited.
        QCoro::Task<std::optional<DualScreenMode>> mode = getDualScreenMode();
        QCoro::Task<std::optional<ScreenRotation>> rotation = getScreenRotation();
        const std::optional<DualScreenMode> readMode = co_await std::move(mode);
        const std::optional<ScreenRotation> readRotation = co_await std::move(rotation);
        if (!self) co_return;
        if (readMode) dualScreenMode_ = *readMode;
        if (readRotation) screenRotation_ = *readRotation;
        modeKnown_ = readMode.has_value();
        rotationKnown_ = readRotation.has_value();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) Log::error("Windows DDC/CI dual screen sync failed: " + failure);
    if (self) update();
}

QCoro::Task<std::optional<DualScreenMode>> DualScreenController::getDualScreenMode() {
    std::string failure;
    try {
        const std::optional<int64_t> value = co_await displayApi_.getDdcCiDualScreenMode();
        companionAbsent_ = false;
        co_return dualScreenModeOf(value);
    } catch (const ChannelError& e) {
        failure = e.what();
        companionAbsent_ = e.code() == contracts::panel_bridge_display::error::kDisplayNotFound;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI read dual screen mode failed: " + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScreenRotation>> DualScreenController::getScreenRotation() {
    std::string failure;
    try {
        co_return screenRotationOf(co_await displayApi_.getDdcCiScreenRotationMode());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI read screen rotation mode failed: " + failure);
    co_return std::nullopt;
}

QCoro::Task<bool> DualScreenController::setDualScreenMode(DualScreenMode mode) {
    QPointer<DualScreenController> self(this);
    std::string failure;
    try {
        const bool ok = co_await displayApi_.setDdcCiDualScreenMode(osd::DualScreenModeToDevice(mode));
        if (ok && self) {
            dualScreenMode_ = mode;
            modeKnown_ = true;
            update();
        }
        co_return ok;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI set dual screen mode failed: " + failure);
    co_return false;
}

QCoro::Task<bool> DualScreenController::setScreenRotation(ScreenRotation rotation) {
    QPointer<DualScreenController> self(this);
    std::string failure;
    try {
        const bool ok =
            co_await displayApi_.setDdcCiScreenRotationMode(osd::ScreenRotationToDevice(rotation));
        if (ok && self) {
            screenRotation_ = rotation;
            rotationKnown_ = true;
            update();
        }
        co_return ok;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("Windows DDC/CI set screen rotation mode failed: " + failure);
    co_return false;
}

QCoro::Task<void> DualScreenController::switchDualScreenMode(DualScreenMode mode) {
    co_await setDualScreenMode(mode);
}

QCoro::Task<void> DualScreenController::switchScreenRotation(ScreenRotation rotation) {
    co_await setScreenRotation(rotation);
}

void DualScreenController::chooseDualScreenMode(int index) {
    if (index < 0 || index > 2) return;
    spawn(switchDualScreenMode(static_cast<DualScreenMode>(index)),
          "DualScreenController.switchDualScreenMode");
}

void DualScreenController::chooseScreenRotation(int index) {
    if (index < 0 || index > 2 || !modeKnown_ || dualScreenMode_ != DualScreenMode::mirror) return;
    spawn(switchScreenRotation(static_cast<ScreenRotation>(index)),
          "DualScreenController.switchScreenRotation");
}

} // namespace qelmor::app
