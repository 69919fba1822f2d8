#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/frame/app_controllers.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "app/modules/display_settings/osd_write_queue.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qelmor::app {

class PanelBridgeDisplayApi;

// The app's model of the monitor's own OSD settings: the last known value of
// each, the DDC/CI reads that bring them up to date, one write queue that
// sends the user's changes, and the preference cache that shows plausible
// values before the monitor answers.
//
// Writes are serialised: at most one DDC/CI write is in flight, 120 ms apart,
// and a command written again to the same monitor while waiting keeps its
// place in the queue with the newest value, so a slider drag sends one write
// per drain round. Each write and read is bound to the monitor it was made
// for: a write whose monitor has gone is dropped, never sent to another one,
// and a reading never replaces a value still on its way to the monitor.
class DisplaySettingsController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered at home start-up")
    Q_PROPERTY(int brightness READ brightness NOTIFY updated)
    Q_PROPERTY(int contrast READ contrast NOTIFY updated)
    Q_PROPERTY(int sharpness READ sharpness NOTIFY updated)
    Q_PROPERTY(int blueLightFilter READ blueLightFilter NOTIFY updated)
    Q_PROPERTY(int colorMode READ colorModeIndex NOTIFY updated)
    Q_PROPERTY(double redLevel READ redLevel NOTIFY updated)
    Q_PROPERTY(double greenLevel READ greenLevel NOTIFY updated)
    Q_PROPERTY(double blueLevel READ blueLevel NOTIFY updated)
    Q_PROPERTY(int sceneMode READ sceneModeIndex NOTIFY updated)
    Q_PROPERTY(int aspectRatio READ aspectRatioIndex NOTIFY updated)
    Q_PROPERTY(int hdrMode READ hdrModeIndex NOTIFY updated)
    Q_PROPERTY(int dcrMode READ dcrModeIndex NOTIFY updated)
    Q_PROPERTY(int volume READ volume NOTIFY updated)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY updated)
    Q_PROPERTY(bool isDisplayAdjustmentEnabled READ isDisplayAdjustmentEnabled NOTIFY updated)
    Q_PROPERTY(bool isHdrOverriding READ isHdrOverriding NOTIFY updated)
    // The monitor selector: whether the inventory lists any display, the
    // names of the maker's displays, and the entry shown (-1 when none).
    Q_PROPERTY(bool hasDisplays READ hasDisplays NOTIFY updated)
    Q_PROPERTY(QStringList monitorNames READ monitorNames NOTIFY updated)
    // The same as the selector's items: {value: index, text: name}.
    Q_PROPERTY(QVariantList monitorItems READ monitorItems NOTIFY updated)
    Q_PROPERTY(int shownMonitorIndex READ shownMonitorIndex NOTIFY updated)
    // What the pages show instead of, or with, the controls (MonitorState).
    Q_PROPERTY(int monitorState READ monitorStateIndex NOTIFY updated)
public:
    // noDevice: no monitor of the maker's to address; reading: the monitor
    // shown has not answered yet (the values are the cache's, or another
    // monitor's); ready: its values were read; notAnswering: it is attached
    // but answers no DDC/CI read.
    enum class MonitorState { noDevice, reading, ready, notAnswering };
    using SceneMode = osd::SceneMode;
    using ColorMode = osd::ColorMode;
    using AspectRatioType = osd::AspectRatioType;
    using HDRMode = osd::HDRMode;
    using GravitySensor = osd::GravitySensor;
    using DCRMode = osd::DCRMode;
    // What saveSettingToCache stores: an integer, a bool, or a double as text.
    using CacheValue = std::variant<int64_t, bool, double>;

    // The maker's displays, the only ones the monitor selector lists (packed PnP code).
    static constexpr int64_t kMakerVendorId = 7908;
    // The companion model (packed "GWD", product 0x4140), addressed where it is mirrored.
    static constexpr int64_t kCompanionProductId = 16704;
    static constexpr Milliseconds kSyncSettle{100};
    static constexpr Milliseconds kReadGap{20};

    // `displays` is the display inventory (selected display, listed displays).
    DisplaySettingsController(PanelBridgeDisplayApi& displayApi, OsdDisplayTarget& displays,
                              Scheduler& timers, QObject* parent = nullptr);
    // The same with a target the controller owns.
    DisplaySettingsController(PanelBridgeDisplayApi& displayApi, std::unique_ptr<OsdDisplayTarget> displays,
                              Scheduler& timers, QObject* parent = nullptr);
    ~DisplaySettingsController() override;

    void onInit() override;
    void onClose() override;

    // ---- fields ----
    int brightness() const { return brightness_; }
    int contrast() const { return contrast_; }
    int sharpness() const { return sharpness_; }
    int blueLightFilter() const { return blueLightFilter_; }
    ColorMode colorMode() const { return colorMode_; }
    double redLevel() const { return redLevel_; }
    double greenLevel() const { return greenLevel_; }
    double blueLevel() const { return blueLevel_; }
    SceneMode sceneMode() const { return sceneMode_; }
    AspectRatioType aspectRatio() const { return aspectRatio_; }
    // None until the user chooses one: no VCP code reports it.
    std::optional<HDRMode> hdrMode() const { return hdrMode_; }
    GravitySensor gravitySensor() const { return gravitySensor_; }
    DCRMode dcrMode() const { return dcrMode_; }
    int volume() const { return volume_; }
    bool isMuted() const { return isMuted_; }
    int languageCode() const { return languageCode_; }
    bool isDdcCiReady() const { return isDdcCiReady_; }
    bool customPresetActive() const { return customPresetActive_; }
    bool drainActive() const { return writes_->draining(); }
    MonitorState monitorState() const;
    int monitorStateIndex() const { return static_cast<int>(monitorState()); }
    // HDR overrides the picture settings only while it is known to be on:
    // "auto" follows the signal, and an HDR state nobody read or chose
    // must not lock the user out.
    bool isHdrOverriding() const { return hdrMode_ == HDRMode::hdr2084; }
    bool isDisplayAdjustmentEnabled() const {
        return sceneMode_ == SceneMode::standard && !isHdrOverriding() && dcrMode_ == DCRMode::off;
    }

    // ---- start-up and reading ----
    QCoro::Task<bool> initialize();
    QCoro::Task<bool> _initializeDdcCi();
    bool _checkAvailability();
    QCoro::Task<void> syncAllSettingsFromDevice();
    QCoro::Task<void> refreshAllSettings();
    QCoro::Task<void> queryAllOSDSettings();
    QCoro::Task<std::optional<int64_t>> _readDdcCiValue(int command);
    void _applyDdcCiValue(int command, int64_t current, int64_t maximum);

    std::optional<OsdDisplay> currentDisplay() const;
    // The monitor the pages show: the maker's display the selector shows;
    // none listed, the maker's model (reached only where it is mirrored);
    // nothing while no display is listed.
    std::optional<OsdTarget> _selectedDdcCiDisplay() const;

    // ---- user changes ----
    Q_INVOKABLE void updateBrightness(int value);
    Q_INVOKABLE void updateContrast(int value);
    Q_INVOKABLE void updateSharpness(int value);
    Q_INVOKABLE void updateBlueLightFilter(int value);
    Q_INVOKABLE void updateRedLevel(double value);
    Q_INVOKABLE void updateGreenLevel(double value);
    Q_INVOKABLE void updateBlueLevel(double value);
    void updateDCR(DCRMode mode);
    void updateHDRMode(HDRMode mode);
    void updateAspectRatio(AspectRatioType ratio);
    Q_INVOKABLE void updateVolume(int value);
    Q_INVOKABLE void updateMute(bool muted);
    QCoro::Task<void> updateSceneMode(SceneMode mode);
    QCoro::Task<void> updateColorMode(ColorMode mode);
    // MCCS 0x04 (restore factory defaults) to the monitor shown, after the
    // writes already queued; false when it refused or none is shown. The
    // caller reads the monitor again.
    QCoro::Task<bool> resetOSDMenu();

    // The page's calls with enum indexes (out-of-range indexes are ignored).
    Q_INVOKABLE void chooseSceneMode(int index);
    Q_INVOKABLE void chooseColorMode(int index);
    Q_INVOKABLE void chooseDCR(int index);
    Q_INVOKABLE void chooseHDRMode(int index);
    Q_INVOKABLE void chooseAspectRatio(int index);
    // The monitor selector's entry `index` (of monitorNames).
    Q_INVOKABLE void chooseMonitor(int index);
    // Reads the shown monitor again (the "not answering" state's retry).
    Q_INVOKABLE void retryMonitor();
    // Where a failed write is told (a toast over this item's window).
    Q_INVOKABLE void attachNotices(QObject* page);

    // ---- writing ----
    QCoro::Task<void> _setOsdValue(int command, int64_t value, std::string description);
    QCoro::Task<void> _writeDdcCiValue(int command, int64_t value);
    QCoro::Task<bool> _setDdcCiVcpFeatureWithRetry(OsdTarget display, int64_t value, int64_t vcpCode);

    // ---- cache ----
    QCoro::Task<void> saveAllSettingsToCache();
    QCoro::Task<void> saveSettingToCache(std::string key, CacheValue value);
    QCoro::Task<void> loadAllSettingsFromCache();

    // ---- monitor selector ----
    bool hasDisplays() const { return displays_.inventoryAvailable() && !displays_.displays().empty(); }
    std::vector<OsdDisplay> makerDisplays() const;
    QStringList monitorNames() const;
    QVariantList monitorItems() const;
    int shownMonitorIndex() const;

    int colorModeIndex() const { return static_cast<int>(colorMode_); }
    int sceneModeIndex() const { return static_cast<int>(sceneMode_); }
    int aspectRatioIndex() const { return static_cast<int>(aspectRatio_); }
    // -1 while unknown.
    int hdrModeIndex() const { return hdrMode_ ? static_cast<int>(*hdrMode_) : -1; }
    int dcrModeIndex() const { return static_cast<int>(dcrMode_); }

private:
    // How one read or one write ended.
    using Outcome = OsdWriteQueue::Outcome;
    using PendingWrite = OsdWriteQueue::Write;
    struct Reading {
        Outcome outcome = Outcome::failed;
        std::optional<int64_t> current;
        int64_t maximum = 0;
    };
    QCoro::Task<Reading> readFrom(OsdTarget target, int command);
    QCoro::Task<Outcome> _performDdcCiWrite(PendingWrite write);
    QCoro::Task<bool> _ensureDdcCiCustomColorPreset(OsdTarget display);
    // The maximum the monitor reports for the code (0: none), as last read;
    // read now when this monitor has not been read yet.
    QCoro::Task<int64_t> _ddcCiMaximum(OsdTarget display, int64_t vcpCode);
    QCoro::Task<bool> sendOnce(OsdTarget display, int64_t vcpCode, int64_t value);
    QCoro::Task<void> restoreAfterFailedWrite(PendingWrite write, bool tell);
    bool isShown(const OsdTarget& target) const;
    bool listed(const OsdTarget& target) const;
    void followTarget();
    void saveFieldToCache(int command);
    QCoro::Task<void> loadFields();

    // Sets a field's device value and its cache key, neither awaited.
    void startWrite(int command, int64_t value, const char* description);
    void startSave(const char* key, CacheValue value);

    PanelBridgeDisplayApi& displayApi_;
    std::unique_ptr<OsdDisplayTarget> ownedDisplays_;
    OsdDisplayTarget& displays_;
    Scheduler& timers_;

    int brightness_ = 50;
    int contrast_ = 50;
    int sharpness_ = 2;
    int blueLightFilter_ = 2;
    ColorMode colorMode_ = ColorMode::custom;
    double redLevel_ = 50.0;
    double greenLevel_ = 50.0;
    double blueLevel_ = 50.0;
    SceneMode sceneMode_ = SceneMode::standard;
    AspectRatioType aspectRatio_ = AspectRatioType::widescreen;
    std::optional<HDRMode> hdrMode_;
    GravitySensor gravitySensor_ = GravitySensor::on;
    DCRMode dcrMode_ = DCRMode::off;
    int volume_ = 50;
    bool isMuted_ = false;
    int languageCode_ = 0;
    bool isDdcCiReady_ = false;
    // A child: it goes after the controller's own waits have ended.
    OsdWriteQueue* writes_;
    // Per (monitor, command): the monitor's last known (current, maximum).
    std::map<std::pair<int64_t, int>, std::pair<int64_t, int64_t>> monitorHolds_;
    // The monitor the state is about, and what its last full read found.
    std::optional<OsdTarget> stateTarget_;
    std::optional<OsdTarget> querying_;
    MonitorState state_ = MonitorState::reading;
    bool initialized_ = false;
    QPointer<QObject> noticeContext_;
    // (displayId, VCP code) → the maximum that monitor reported: writes are
    // scaled to it, as reads are.
    std::map<std::pair<int64_t, int64_t>, int64_t> ddcCiMaxima_;
    bool customPresetActive_ = false;
};

// The pages' handle on the permanent DisplaySettingsController.
class DisplaySettingsControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::DisplaySettingsController* controller READ controller CONSTANT)
public:
    DisplaySettingsControllerHandle() : ControllerHandle(typeid(DisplaySettingsController)) {}
    DisplaySettingsController* controller() { return static_cast<DisplaySettingsController*>(acquired()); }
};

} // namespace qelmor::app
