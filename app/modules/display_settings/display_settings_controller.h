#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/frame/app_controllers.h"
#include "app/modules/display_settings/monitor_support.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "app/modules/display_settings/osd_monitor_choice.h"
#include "app/modules/display_settings/osd_write_queue.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <array>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qelmor::testing {
struct DisplaySettingsControllerTestApi;
}

namespace qelmor::app {

class PanelBridgeDisplayApi;

// The app's model of the monitor's own OSD settings: the last known value of
// each row of the settings table (contracts/osd_settings.h), the DDC/CI reads
// that bring them up to date, the write queue that sends the user's changes
// (OsdWriteQueue: one at a time, the newest value per monitor and command),
// and the preference cache that shows plausible values before the monitor
// answers. Each write and read is bound to the monitor it was made for: a
// write whose monitor has gone is dropped, never sent to another one, and a
// reading never replaces a value still on its way to the monitor.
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
    // Which controls the shown monitor has (null where nobody finds out).
    Q_PROPERTY(qelmor::app::MonitorSupport* support READ support CONSTANT)
public:
    // noDevice: no monitor of the maker's to address; reading: the monitor
    // shown has not answered yet (the values are the cache's, or another
    // monitor's); ready: its values were read; notAnswering: it is attached
    // but answers no DDC/CI read.
    enum class MonitorState { noDevice, reading, ready, notAnswering };
    using OsdCommand = contracts::osd_settings::OsdCommand;
    using SceneMode = osd::SceneMode;
    using ColorMode = osd::ColorMode;
    using AspectRatioType = osd::AspectRatioType;
    using HDRMode = osd::HDRMode;
    using GravitySensor = osd::GravitySensor;
    using DCRMode = osd::DCRMode;
    // What saveSettingToCache stores: an integer, a bool, or a double as text.
    using CacheValue = std::variant<int64_t, bool, double>;

    static constexpr int64_t kMakerVendorId = OsdMonitorChoice::kMakerVendorId;
    static constexpr int64_t kCompanionProductId = OsdMonitorChoice::kCompanionProductId;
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

    // Which controls the shown monitor has; set once, by the module, before
    // any page reads it. Owned by the caller (a child of this, normally).
    MonitorSupport* support() const { return support_; }
    void setSupport(MonitorSupport* support) { support_ = support; }

    // ---- fields ----
    int brightness() const { return intValue(OsdCommand::brightness); }
    int contrast() const { return intValue(OsdCommand::contrast); }
    int sharpness() const { return intValue(OsdCommand::sharpness); }
    int blueLightFilter() const { return intValue(OsdCommand::lowBlueLight); }
    ColorMode colorMode() const { return static_cast<ColorMode>(intValue(OsdCommand::colorMode)); }
    double redLevel() const { return value(OsdCommand::redGain); }
    double greenLevel() const { return value(OsdCommand::greenGain); }
    double blueLevel() const { return value(OsdCommand::blueGain); }
    SceneMode sceneMode() const { return static_cast<SceneMode>(intValue(OsdCommand::sceneMode)); }
    AspectRatioType aspectRatio() const {
        return static_cast<AspectRatioType>(intValue(OsdCommand::aspectRatio));
    }
    // None until the user chooses one: no VCP code reports it.
    std::optional<HDRMode> hdrMode() const {
        const int index = intValue(OsdCommand::hdr);
        return index < 0 ? std::nullopt : std::optional<HDRMode>(static_cast<HDRMode>(index));
    }
    GravitySensor gravitySensor() const { return static_cast<GravitySensor>(toInt(values_[kGravityRow])); }
    DCRMode dcrMode() const { return static_cast<DCRMode>(intValue(OsdCommand::dynamicContrast)); }
    int volume() const { return intValue(OsdCommand::volume); }
    bool isMuted() const { return value(OsdCommand::mute) != 0; }
    int languageCode() const { return intValue(OsdCommand::osdLanguage); }
    bool isDdcCiReady() const { return isDdcCiReady_; }
    MonitorState monitorState() const;
    int monitorStateIndex() const { return static_cast<int>(monitorState()); }
    // HDR overrides the picture settings only while it is known to be on:
    // "auto" follows the signal, and an HDR state nobody read or chose
    // must not lock the user out.
    bool isHdrOverriding() const { return hdrMode() == HDRMode::hdr2084; }
    bool isDisplayAdjustmentEnabled() const {
        return sceneMode() == SceneMode::standard && !isHdrOverriding() && dcrMode() == DCRMode::off;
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

    std::optional<OsdDisplay> currentDisplay() const { return choice_.selected(); }
    // The monitor the pages show (OsdMonitorChoice).
    std::optional<OsdTarget> _selectedDdcCiDisplay() const { return choice_.shown(); }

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
    bool hasDisplays() const { return choice_.hasDisplays(); }
    std::vector<OsdDisplay> makerDisplays() const { return choice_.makerDisplays(); }
    QStringList monitorNames() const;
    QVariantList monitorItems() const;
    int shownMonitorIndex() const { return choice_.shownIndex(); }

    int colorModeIndex() const { return intValue(OsdCommand::colorMode); }
    int sceneModeIndex() const { return intValue(OsdCommand::sceneMode); }
    int aspectRatioIndex() const { return intValue(OsdCommand::aspectRatio); }
    // -1 while unknown.
    int hdrModeIndex() const { return intValue(OsdCommand::hdr); }
    int dcrModeIndex() const { return intValue(OsdCommand::dynamicContrast); }

private:
    friend struct testing::DisplaySettingsControllerTestApi;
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
    bool isShown(const OsdTarget& target) const { return choice_.isShown(target); }
    bool listed(const OsdTarget& target) const { return choice_.listed(target); }
    void followTarget();
    static constexpr size_t rowIndex(OsdCommand command) {
        return contracts::osd_settings::OsdSettingIndex(command);
    }
    static constexpr size_t kGravityRow = contracts::osd_settings::OsdSettingIndex("gravity-sensor");
    static int toInt(double value);
    double value(OsdCommand command) const { return values_[rowIndex(command)]; }
    int intValue(OsdCommand command) const { return toInt(value(command)); }
    // Sets a row's user value, logs it with what the OSD gets, writes and caches it.
    void change(OsdCommand command, double user, const std::string& shown);
    CacheValue cacheValue(size_t row) const;
    void saveFieldToCache(int command);
    QCoro::Task<void> loadFields();

    // Sets a field's device value and its cache key, neither awaited.
    void startWrite(int command, int64_t value, const char* description);
    void startSave(const char* key, CacheValue value);

    PanelBridgeDisplayApi& displayApi_;
    std::unique_ptr<OsdDisplayTarget> ownedDisplays_;
    OsdDisplayTarget& displays_;
    QPointer<MonitorSupport> support_;
    OsdMonitorChoice choice_;
    Scheduler& timers_;

    // Each row's user value (contracts/osd_settings.h), in table order.
    std::array<double, contracts::osd_settings::kOsdSettings.size()> values_;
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
