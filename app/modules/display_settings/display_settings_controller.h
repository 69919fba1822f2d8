#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/ddc_faults/monitor_faults.h"
#include "app/frame/app_controllers.h"
#include "app/modules/display_settings/monitor_support.h"
#include "app/modules/display_settings/osd_control_availability.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "app/modules/display_settings/osd_monitor_choice.h"
#include "app/modules/display_settings/osd_reader.h"
#include "app/modules/display_settings/osd_user_values.h"
#include "app/modules/display_settings/osd_value_cache.h"
#include "app/modules/display_settings/osd_write_queue.h"
#include "app/modules/display_settings/osd_writer.h"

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

// The façade the OSD pages call over the app's model of the monitor's own OSD
// settings, composed of: the last known value of each row of the settings
// table and its preference copy (OsdValueCache), the DDC/CI reads that bring
// them up to date and the monitor state (OsdReader), the write queue that
// sends the user's changes (OsdWriteQueue: one at a time, the newest value per
// monitor and command) and what each write does (OsdWriter), and the monitor
// addressed (OsdMonitorChoice), what is learned about the monitors' DDC/CI
// (MonitorFaults) and which controls of the monitor shown cannot be used
// (OsdControlAvailability). Each write and read is bound to the monitor it
// was made for: a write whose monitor has gone is dropped, never sent to
// another one, and a reading never replaces a value still on its way to the
// monitor. Each value the page shows has its own change signal.
class DisplaySettingsController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered at home start-up")
    Q_PROPERTY(int brightness READ brightness NOTIFY brightnessChanged)
    Q_PROPERTY(int contrast READ contrast NOTIFY contrastChanged)
    Q_PROPERTY(int sharpness READ sharpness NOTIFY sharpnessChanged)
    Q_PROPERTY(int blueLightFilter READ blueLightFilter NOTIFY blueLightFilterChanged)
    Q_PROPERTY(int colorMode READ colorModeIndex NOTIFY colorModeChanged)
    Q_PROPERTY(double redLevel READ redLevel NOTIFY redLevelChanged)
    Q_PROPERTY(double greenLevel READ greenLevel NOTIFY greenLevelChanged)
    Q_PROPERTY(double blueLevel READ blueLevel NOTIFY blueLevelChanged)
    Q_PROPERTY(int sceneMode READ sceneModeIndex NOTIFY sceneModeChanged)
    Q_PROPERTY(int aspectRatio READ aspectRatioIndex NOTIFY aspectRatioChanged)
    Q_PROPERTY(int hdrMode READ hdrModeIndex NOTIFY hdrModeChanged)
    Q_PROPERTY(int dcrMode READ dcrModeIndex NOTIFY dcrModeChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isDisplayAdjustmentEnabled READ isDisplayAdjustmentEnabled NOTIFY pictureModeChanged)
    Q_PROPERTY(bool isHdrOverriding READ isHdrOverriding NOTIFY pictureModeChanged)
    // The monitor selector: whether the inventory lists any display, the
    // names of the maker's displays, and the entry shown (-1 when none).
    Q_PROPERTY(bool hasDisplays READ hasDisplays NOTIFY monitorsChanged)
    Q_PROPERTY(QStringList monitorNames READ monitorNames NOTIFY monitorsChanged)
    // The same as the selector's items: {value: index, text: name}.
    Q_PROPERTY(QVariantList monitorItems READ monitorItems NOTIFY monitorsChanged)
    Q_PROPERTY(int shownMonitorIndex READ shownMonitorIndex NOTIFY monitorsChanged)
    // What the pages show instead of, or with, the controls (MonitorState).
    Q_PROPERTY(int monitorState READ monitorStateIndex NOTIFY monitorStateChanged)
    // The indexes the page compares with and offers, named here once.
    Q_PROPERTY(int noDeviceState READ noDeviceState CONSTANT)
    Q_PROPERTY(int readingState READ readingState CONSTANT)
    Q_PROPERTY(int readyState READ readyState CONSTANT)
    Q_PROPERTY(int notAnsweringState READ notAnsweringState CONSTANT)
    Q_PROPERTY(int heldState READ heldState CONSTANT)
    // Which controls of the monitor shown cannot be used, and why.
    Q_PROPERTY(qelmor::app::OsdControlAvailability* availability READ availability CONSTANT)
    Q_PROPERTY(int customColorMode READ customColorMode CONSTANT)
    Q_PROPERTY(int widescreenAspect READ widescreenAspect CONSTANT)
    Q_PROPERTY(int fourThreeAspect READ fourThreeAspect CONSTANT)
    Q_PROPERTY(int automaticHdr READ automaticHdr CONSTANT)
    Q_PROPERTY(int hdr2084 READ hdr2084 CONSTANT)
    Q_PROPERTY(int hdrOff READ hdrOff CONSTANT)
    Q_PROPERTY(int dcrOn READ dcrOn CONSTANT)
    Q_PROPERTY(int dcrOff READ dcrOff CONSTANT)
    // The colour tiles take changes only in the scenes that leave the colour to the user.
    Q_PROPERTY(bool colorModeEditable READ colorModeEditable NOTIFY sceneModeChanged)
    // Which controls the shown monitor has (null where nobody finds out).
    Q_PROPERTY(qelmor::app::MonitorSupport* support READ support CONSTANT)
public:
    // What the pages show instead of, or with, the controls (OsdReader).
    using MonitorState = OsdMonitorState;
    using OsdCommand = contracts::osd_settings::OsdCommand;
    using SceneMode = osd::SceneMode;
    using ColorMode = osd::ColorMode;
    using AspectRatioType = osd::AspectRatioType;
    using HDRMode = osd::HDRMode;
    using GravitySensor = osd::GravitySensor;
    using DCRMode = osd::DCRMode;
    using CacheValue = OsdValueCache::CacheValue;

    static constexpr int64_t kMakerVendorId = OsdMonitorChoice::kMakerVendorId;
    static constexpr int64_t kCompanionProductId = OsdMonitorChoice::kCompanionProductId;
    static constexpr Milliseconds kSyncSettle{100};
    static constexpr Milliseconds kReadGap = OsdReader::kReadGap;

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
    void setSupport(MonitorSupport* support);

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
    GravitySensor gravitySensor() const {
        return static_cast<GravitySensor>(OsdValueCache::toInt(values_.value(kGravityRow)));
    }
    DCRMode dcrMode() const { return static_cast<DCRMode>(intValue(OsdCommand::dynamicContrast)); }
    int volume() const { return intValue(OsdCommand::volume); }
    bool isMuted() const { return value(OsdCommand::mute) != 0; }
    int languageCode() const { return intValue(OsdCommand::osdLanguage); }
    bool isDdcCiReady() const { return isDdcCiReady_; }
    MonitorState monitorState() const { return reader_.state(); }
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
    void _applyDdcCiValue(int command, int64_t current, int64_t maximum) {
        reader_.apply(command, current, maximum);
    }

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
    QCoro::Task<void> saveAllSettingsToCache() { return values_.saveAll(); }
    QCoro::Task<void> saveSettingToCache(std::string key, CacheValue value) {
        return values_.save(std::move(key), std::move(value));
    }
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

    static int noDeviceState() { return static_cast<int>(MonitorState::noDevice); }
    static int readingState() { return static_cast<int>(MonitorState::reading); }
    static int readyState() { return static_cast<int>(MonitorState::ready); }
    static int notAnsweringState() { return static_cast<int>(MonitorState::notAnswering); }
    static int heldState() { return static_cast<int>(MonitorState::held); }
    OsdControlAvailability* availability() { return &availability_; }
    const MonitorFaults& faults() const { return faults_; }
    static int customColorMode() { return static_cast<int>(ColorMode::custom); }
    static int widescreenAspect() { return static_cast<int>(AspectRatioType::widescreen); }
    static int fourThreeAspect() { return static_cast<int>(AspectRatioType::fourThree); }
    static int automaticHdr() { return static_cast<int>(HDRMode::automatic); }
    static int hdr2084() { return static_cast<int>(HDRMode::hdr2084); }
    static int hdrOff() { return static_cast<int>(HDRMode::off); }
    static int dcrOn() { return static_cast<int>(DCRMode::on); }
    static int dcrOff() { return static_cast<int>(DCRMode::off); }
    bool colorModeEditable() const {
        return sceneMode() == SceneMode::standard || sceneMode() == SceneMode::text;
    }

    // ---- after a wake (OsdWakeRestore) ----
    // The identity the shown monitor's remembered values are kept under.
    std::optional<std::string> shownIdentity() const;
    // Reads the shown monitor again; true when it answered.
    QCoro::Task<bool> readShownMonitor();
    // The shown monitor's values of the rows read over DDC/CI, by row name.
    OsdUserValues::Values shownValues() const;
    // Sets a row (by name) as the user would.
    void applyUserValue(const std::string& row, double value);
    // A success notice over the page, in the UI language.
    void tellSuccess(const char* catalogueKey);

signals:
    // One signal per value the page shows, so a change re-renders only what shows it.
    void brightnessChanged();
    void contrastChanged();
    void sharpnessChanged();
    void blueLightFilterChanged();
    void colorModeChanged();
    void redLevelChanged();
    void greenLevelChanged();
    void blueLevelChanged();
    void sceneModeChanged();
    void aspectRatioChanged();
    void hdrModeChanged();
    void dcrModeChanged();
    void volumeChanged();
    void isMutedChanged();
    // The scene, HDR or dynamic contrast changed: what they lock may have too.
    void pictureModeChanged();
    void monitorsChanged();
    void monitorStateChanged();
    // The user set a row (by name) of the monitor shown.
    void userValueSet(QString identity, QString row, double value);

private:
    friend struct testing::DisplaySettingsControllerTestApi;
    // How one read or one write ended.
    using Outcome = OsdWriteQueue::Outcome;
    using PendingWrite = OsdWriteQueue::Write;
    using Reading = OsdReader::Reading;
    void tellValueChanged(int row);
    bool isShown(const OsdTarget& target) const { return choice_.isShown(target); }
    bool listed(const OsdTarget& target) const { return choice_.listed(target); }
    void followTarget();
    static constexpr size_t kGravityRow = contracts::osd_settings::OsdSettingIndex("gravity-sensor");
    double value(OsdCommand command) const { return values_.value(command); }
    int intValue(OsdCommand command) const { return values_.intValue(command); }
    // Sets a row's user value, logs it with what the OSD gets, writes and caches it.
    void change(OsdCommand command, double user, const std::string& shown);
    // Sets a row's user value, writes and caches it, both awaited.
    QCoro::Task<void> changeAndSave(OsdCommand command, int user, std::string what);

    PanelBridgeDisplayApi& displayApi_;
    std::unique_ptr<OsdDisplayTarget> ownedDisplays_;
    OsdDisplayTarget& displays_;
    QPointer<MonitorSupport> support_;
    OsdMonitorChoice choice_;
    Scheduler& timers_;

    OsdValueCache values_;
    MonitorFaults faults_;
    OsdControlAvailability availability_;
    bool isDdcCiReady_ = false;
    // A child: it goes after the controller's own waits have ended.
    OsdWriteQueue* writes_;
    OsdReader reader_;
    OsdWriter writer_;
    bool initialized_ = false;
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
