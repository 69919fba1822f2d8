/*
 * Shows and changes the OSD settings of the selected monitor over DDC/CI. Start-up fills values_
 * from the cache, checks that a display is there, then has reader_ read the monitor and saves the
 * result. A user's change goes into values_ first, is converted to the device's scale, and passes
 * through the writes_ queue, which calls back into writer_ to perform it. Signals from the display
 * list, the values, the reader and the writer are turned into this controller's own, and a new
 * target monitor starts a fresh read once initialize has set initialized_.
 */
#include "app/modules/display_settings/display_settings_controller.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/preference_store.h"
#include "app/core/tasks.h"
#include "app/core/timing.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "app/modules/display_settings/monitor_support.h"

#include <QVariantMap>

#include <algorithm>
#include <map>

namespace qelmor::app {

using namespace osd;
namespace settings = contracts::osd_settings;
using settings::kOsdSettings;
using settings::OsdCommand;

namespace {

// Drops initialize's bool so that onInit can spawn it as a void task. The inner task is taken by
// value, so this coroutine's frame owns it until it has finished.
QCoro::Task<void> withoutResult(QCoro::Task<bool> task) {
    co_await std::move(task);
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

// The parts refer to one another: reader_ is given *writes_, and writer_ is given both *writes_
// and reader_. Members are built in the order the class declares them, not the order of this list,
// so those declarations must keep writes_ before reader_ and reader_ before writer_. The queue's
// callbacks use writer_ through this, and so must not run until construction is over.
DisplaySettingsController::DisplaySettingsController(PanelBridgeDisplayApi& displayApi,
                                                     OsdDisplayTarget& displays, Scheduler& timers,
                                                     QObject* parent)
    : Controller(parent), displayApi_(displayApi), displays_(displays), choice_(displays), timers_(timers),
      // The probe markers live beside the preference store, in the app's data folder.
      faults_(timers, ddc_faults::ProbeMarkers::besideStore(PreferenceStore::instance().file())),
      availability_(faults_, displays, choice_),
      writes_(new OsdWriteQueue(timers,
                                {[this](const OsdTarget& target) { return listed(target); },
                                 [this](PendingWrite write) { return writer_.perform(std::move(write)); },
                                 [this](PendingWrite write, bool tell) {
                                     return writer_.restoreAfterFailedWrite(std::move(write), tell);
                                 },
                                 [this](OsdTarget target, int64_t vcpCode, int64_t value) {
                                     return writer_.sendOnce(std::move(target), vcpCode, value);
                                 },
                                 [this] { return displayApi_.untilDdcCiOpen(); }},
                                this)),
      reader_(displayApi, choice_, *writes_, values_, faults_, availability_, timers),
      writer_(displayApi, choice_, *writes_, reader_, values_, faults_, availability_, timers) {
    connect(&displays_, &OsdDisplayTarget::changed, this, &DisplaySettingsController::followTarget);
    connect(&values_, &OsdValueCache::valueChanged, this, &DisplaySettingsController::tellValueChanged);
    connect(&reader_, &OsdReader::stateChanged, this, &DisplaySettingsController::monitorStateChanged);
    // C++ listeners (the other pages' controllers) still hear every change.
    connect(&reader_, &OsdReader::stateChanged, this, &DisplaySettingsController::updated);
    connect(&writer_, &OsdWriter::restored, this, &DisplaySettingsController::updated);
    // The user asked to read a held monitor: read it now.
    connect(&availability_, &OsdControlAvailability::probeReleased, this,
            &DisplaySettingsController::retryMonitor);
}

// Null is accepted: it is stored and passed to availability_, and the rest is skipped. A non-null
// support is lent the address of faults_, so it must not use it after this controller is gone.
void DisplaySettingsController::setSupport(MonitorSupport* support) {
    support_ = support;
    availability_.setSupport(support);
    if (!support) return;
    support->setFaults(&faults_);
    // The user asked to probe a held monitor: its capabilities too.
    connect(&availability_, &OsdControlAvailability::probeReleased, support, &MonitorSupport::retryHeld);
}

// The row indexes kOsdSettings unchecked, so it must be a valid one. A dynamicContrast row, for
// example, emits dcrModeChanged, then pictureModeChanged, and ends in update(). A row with no
// command, or whose command is not in the table, gets the update() alone.
void DisplaySettingsController::tellValueChanged(int row) {
    using Signal = void (DisplaySettingsController::*)();
    static const std::map<OsdCommand, Signal> kSignals{
        {OsdCommand::brightness, &DisplaySettingsController::brightnessChanged},
        {OsdCommand::contrast, &DisplaySettingsController::contrastChanged},
        {OsdCommand::sharpness, &DisplaySettingsController::sharpnessChanged},
        {OsdCommand::lowBlueLight, &DisplaySettingsController::blueLightFilterChanged},
        {OsdCommand::colorMode, &DisplaySettingsController::colorModeChanged},
        {OsdCommand::redGain, &DisplaySettingsController::redLevelChanged},
        {OsdCommand::greenGain, &DisplaySettingsController::greenLevelChanged},
        {OsdCommand::blueGain, &DisplaySettingsController::blueLevelChanged},
        {OsdCommand::sceneMode, &DisplaySettingsController::sceneModeChanged},
        {OsdCommand::aspectRatio, &DisplaySettingsController::aspectRatioChanged},
        {OsdCommand::hdr, &DisplaySettingsController::hdrModeChanged},
        {OsdCommand::dynamicContrast, &DisplaySettingsController::dcrModeChanged},
        {OsdCommand::volume, &DisplaySettingsController::volumeChanged},
        {OsdCommand::mute, &DisplaySettingsController::isMutedChanged}};
    if (const std::optional<OsdCommand> command = kOsdSettings[static_cast<size_t>(row)].command) {
        if (const auto found = kSignals.find(*command); found != kSignals.end()) (this->*found->second)();
        // What isDisplayAdjustmentEnabled and isHdrOverriding are made of.
        if (*command == OsdCommand::sceneMode || *command == OsdCommand::hdr ||
            *command == OsdCommand::dynamicContrast)
            emit pictureModeChanged();
    }
    update();
}

// The delegated constructor stores a reference to *displays while the parameter still owns the
// object. Moving the unique_ptr afterwards hands over ownership without moving the object, so that
// reference stays good. The pointer must not be null, as it is dereferenced first.
DisplaySettingsController::DisplaySettingsController(PanelBridgeDisplayApi& displayApi,
                                                     std::unique_ptr<OsdDisplayTarget> displays,
                                                     Scheduler& timers, QObject* parent)
    : DisplaySettingsController(displayApi, *displays, timers, parent) {
    ownedDisplays_ = std::move(displays);
}

DisplaySettingsController::~DisplaySettingsController() = default;

void DisplaySettingsController::onInit() {
    spawn(withoutResult(initialize()), "DisplaySettingsController.initialize");
}

void DisplaySettingsController::onClose() {
    // With this false, queryAllOSDSettings stops at _checkAvailability and initialize no longer
    // returns at its first line. With initialized_ false as well, followTarget starts no read when
    // the target changes.
    isDdcCiReady_ = false;
    initialized_ = false; // a later initialize runs the whole sequence again
    // The OSD controls stop answering from here on: worth seeing among the warnings.
    Log::warning("deviceOSD close");
}

// ---- start-up and reading -----------------------------------------------------

QCoro::Task<bool> DisplaySettingsController::initialize() {
    if (isDdcCiReady_) co_return true;
    // Each step catches and logs its own errors.
    Log::info("📱 首先从缓存加载设置...");
    // The cache comes first so that the pages have values to show while the monitor is still being
    // looked for and read.
    co_await guarded(this, loadAllSettingsFromCache());
    // What earlier runs learned, before the first read goes to a monitor.
    if (!faults_.restored()) faults_.restore(co_await guarded(this, MonitorFaults::readStored()));
    const bool ready = co_await guarded(this, _initializeDdcCi());
    isDdcCiReady_ = ready;
    // From here on a change of the monitor shown reads that monitor.
    initialized_ = true;
    // Finding no display still counts as initialised, and the result is true here too. When one is
    // attached later, followTarget sees initialized_, sets isDdcCiReady_ and starts the read that
    // is skipped here.
    if (!ready) {
        Log::warning("⚠️ 未找到支持显示器参数控制的设备");
        co_return true;
    }
    Log::info("🔆 显示器参数控制初始化成功，平台=windows");
    // isDdcCiReady_ must already be set at this point, since the query inside checks it and would
    // otherwise read nothing.
    co_await syncAllSettingsFromDevice();
    co_return true;
}

// A current display is enough for true without asking the bridge. Otherwise the bridge's own list
// decides: at least one display gives true, while an empty list or an exception gives false.
QCoro::Task<bool> DisplaySettingsController::_initializeDdcCi() {
    if (const std::optional<OsdDisplay> display = currentDisplay()) {
        Log::info("✅ Windows DDC/CI目标显示器: " + display->displayName +
                  ", ID=" + std::to_string(display->displayId));
        co_return true;
    }
    std::string failure;
    try {
        const auto listed = co_await displayApi_.getDisplayInfo();
        if (!listed.empty()) {
            Log::info("✅ Windows DDC/CI检测到显示器，数量=" + std::to_string(listed.size()));
            co_return true;
        }
        Log::warning("⚠️ Windows DDC/CI未检测到显示器");
        co_return false;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ Windows DDC/CI初始化失败: " + failure);
    co_return false;
}

// Both checks are needed: _initializeDdcCi reports ready as soon as the bridge lists some display,
// which need not mean that there is a target to address. The target can also go away after
// start-up.
bool DisplaySettingsController::_checkAvailability() {
    if (!isDdcCiReady_) {
        Log::error("❌ 显示器参数控制未初始化");
        return false;
    }
    if (!_selectedDdcCiDisplay()) {
        Log::error("❌ Windows DDC/CI未找到目标显示器");
        return false;
    }
    return true;
}

// Every wait below is a statement of its own (`const bool x = co_await ...;`):
// GCC 12 resumes a freed frame after `if (!co_await sleep(...)) co_return;`
// in some coroutines.
QCoro::Task<void> DisplaySettingsController::syncAllSettingsFromDevice() {
    // A false result from sleep ends the sync at once, with nothing read or saved.
    const bool settled = co_await timers_.sleep(kSyncSettle, this);
    if (!settled) co_return;
    co_await guarded(this, queryAllOSDSettings());
    const bool readSettled = co_await timers_.sleep(kSyncSettle, this);
    if (!readSettled) co_return;
    // Saving comes last so that the cache receives the values the query brought. It is reached
    // even if the query ended at _checkAvailability, and then works from the values as they stand.
    co_await saveAllSettingsToCache();
}

QCoro::Task<void> DisplaySettingsController::refreshAllSettings() {
    Log::info("🔄 手动刷新所有设置...");
    co_await syncAllSettingsFromDevice();
}

QCoro::Task<void> DisplaySettingsController::queryAllOSDSettings() {
    // This check also guards the dereference below. Nothing is awaited between the two, so the
    // target found here is still there when it is taken; a wait put between them would break that.
    if (!_checkAvailability()) co_return;
    // Every reading of this query is for this monitor, whatever is shown when it answers.
    co_await reader_.readAll(*_selectedDdcCiDisplay());
}

QCoro::Task<std::optional<int64_t>> DisplaySettingsController::_readDdcCiValue(int command) {
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) {
        if (!osd::vcpCodeOf(command))
            Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return std::nullopt;
    }
    const Reading reading = co_await guarded(this, reader_.readFrom(*target, command));
    co_return reading.current;
}

// Only a true from reader_.follow() starts a read. Before initialized_ is set the target is merely
// logged, because initialize does the first read itself and a second one would run beside it. The
// signals at the end go out on every call, since the list of monitors may have changed although
// the target did not.
void DisplaySettingsController::followTarget() {
    if (reader_.follow()) {
        if (const std::optional<OsdTarget> target = _selectedDdcCiDisplay()) {
            Log::info("🖥️ OSD目标显示器: " + targetText(*target));
            if (initialized_) {
                isDdcCiReady_ = true; // a display is listed again
                spawn(syncAllSettingsFromDevice(), "DisplaySettingsController.syncAllSettingsFromDevice");
            }
        }
    }
    emit monitorsChanged();
    update();
}

void DisplaySettingsController::retryMonitor() {
    if (!_selectedDdcCiDisplay()) return;
    // Marked before the spawn because the refresh begins with a kSyncSettle pause, during which
    // the page would otherwise still show the old state.
    reader_.markReading();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

void DisplaySettingsController::attachNotices(QObject* page) {
    writer_.attachNotices(page);
}

// ---- user changes -------------------------------------------------------------

void DisplaySettingsController::change(OsdCommand command, double user, const std::string& shown) {
    // The setters return without waiting for the monitor: the row takes the new value, the write
    // is spawned and the save is started, all in this call. The save does not depend on how the
    // write ends.
    const size_t row = OsdValueCache::rowOf(command);
    values_.set(row, user);
    // The signal carries the value on the user's scale together with the row's name, the same pair
    // applyUserValue takes to set it again. Without a target there is no monitor to file the value
    // under, so nothing is emitted.
    if (const std::optional<std::string> identity = shownIdentity())
        emit userValueSet(QString::fromStdString(*identity), QString::fromUtf8(kOsdSettings[row].name), user);
    const int64_t device = kOsdSettings[row].toOsd(user);
    Log::info(shown + ", 设备=" + std::to_string(device));
    spawn(_setOsdValue(static_cast<int>(command), device, ""), "OSD write");
    values_.startSave(row);
}

// Unlike change, this waits for the write and then for the save, so a caller can put one setting
// strictly after another. It emits no userValueSet.
QCoro::Task<void> DisplaySettingsController::changeAndSave(OsdCommand command, int user, std::string what) {
    const size_t row = OsdValueCache::rowOf(command);
    values_.set(row, user); // the tile follows the tap at once; the writes below take their time
    co_await guarded(this, _setOsdValue(static_cast<int>(command), kOsdSettings[row].toOsd(user), what));
    // The cache value is taken from values_ only after the write, so what gets saved is what the
    // row holds by then, not necessarily the user argument.
    co_await guarded(this,
                     saveSettingToCache(std::string(kOsdSettings[row].cacheKey), values_.cacheValue(row)));
}

void DisplaySettingsController::updateBrightness(int value) {
    // A value of 130 becomes 100 and -5 becomes 0 before it is shown, logged, stored or sent.
    const int shown = OsdValueCache::toInt(std::clamp<int64_t>(value, 0, 100));
    change(OsdCommand::brightness, shown, "🔆 设置亮度: UI=" + std::to_string(shown));
}

void DisplaySettingsController::updateContrast(int value) {
    change(OsdCommand::contrast, value, "🌗 设置对比度: UI=" + std::to_string(value));
}

void DisplaySettingsController::updateSharpness(int value) {
    change(OsdCommand::sharpness, value, "🔪 设置锐度: UI=" + std::to_string(value));
}

void DisplaySettingsController::updateBlueLightFilter(int value) {
    change(OsdCommand::lowBlueLight, value, "👁️ 设置低蓝光: UI=" + std::to_string(value));
}

void DisplaySettingsController::updateRedLevel(double value) {
    change(OsdCommand::redGain, value, "🔴 设置红色增益: UI=" + doubleText(value));
}

void DisplaySettingsController::updateGreenLevel(double value) {
    change(OsdCommand::greenGain, value, "🟢 设置绿色增益: UI=" + doubleText(value));
}

void DisplaySettingsController::updateBlueLevel(double value) {
    change(OsdCommand::blueGain, value, "🔵 设置蓝色增益: UI=" + doubleText(value));
}

void DisplaySettingsController::updateDCR(DCRMode mode) {
    // The enumerator's number is itself the user value that the row stores and toOsd converts, so
    // renumbering the enum would change what is sent. The HDR and aspect ratio setters work the
    // same way.
    change(OsdCommand::dynamicContrast, static_cast<int>(mode),
           "🌓 设置动态对比度: UI=" + std::to_string(static_cast<int>(mode)));
}

void DisplaySettingsController::updateHDRMode(HDRMode mode) {
    change(OsdCommand::hdr, static_cast<int>(mode),
           "🌈 设置HDR: UI=" + std::to_string(static_cast<int>(mode)));
}

void DisplaySettingsController::updateAspectRatio(AspectRatioType ratio) {
    change(OsdCommand::aspectRatio, static_cast<int>(ratio),
           "📐 设置画面比例: UI=" + std::to_string(static_cast<int>(ratio)));
}

void DisplaySettingsController::updateVolume(int value) {
    const int shown = OsdValueCache::toInt(std::clamp<int64_t>(value, 0, 100));
    change(OsdCommand::volume, shown, "🔊 设置音量: UI=" + std::to_string(shown));
}

void DisplaySettingsController::updateMute(bool muted) {
    change(OsdCommand::mute, muted ? 1 : 0, std::string("🔇 设置静音: UI=") + boolText(muted));
}

QCoro::Task<void> DisplaySettingsController::updateSceneMode(SceneMode mode) {
    // The scene goes out and is awaited first, so that the colour mode chosen below is written on
    // top of it.
    co_await guarded(this, changeAndSave(OsdCommand::sceneMode, static_cast<int>(mode), "情景模式"));
    // Standard and text leave the colour mode alone. Movie brings warm, and each remaining scene
    // brings cool; if that mode is already shown, no second write is made.
    if (mode != SceneMode::standard && mode != SceneMode::text) {
        const ColorMode follows = mode == SceneMode::movie ? ColorMode::warm : ColorMode::cool;
        if (follows != colorMode()) {
            // Calls changeAndSave directly, because updateColorMode would first ask
            // colorModeEditable and would also start a refresh of its own before the one below.
            co_await guarded(this,
                             changeAndSave(OsdCommand::colorMode, static_cast<int>(follows), "色彩模式"));
            Log::info("✅ 情景模式 " + toString(mode) + " 自动设置色彩模式为: " + toString(follows));
        }
    }
    update();
    // Reads the monitor again in the background, so the rows show what it holds after the change.
    // This task ends without waiting for that.
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<void> DisplaySettingsController::updateColorMode(ColorMode mode) {
    if (!colorModeEditable()) {
        Log::warning("⚠️ 当前情景模式下色彩模式不可编辑");
        co_return;
    }
    co_await guarded(this, changeAndSave(OsdCommand::colorMode, static_cast<int>(mode), "色彩模式"));
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<bool> DisplaySettingsController::resetOSDMenu() {
    namespace contract = contracts::osd_settings;
    Log::info("♻️ 恢复OSD出厂设置");
    // The target is fixed before the wait for the queue, so the reset is addressed to the monitor
    // shown when the user asked, even if another is chosen meanwhile.
    const std::optional<OsdTarget> display = _selectedDdcCiDisplay();
    if (!display) {
        Log::error("❌ Windows DDC/CI未找到目标显示器");
        co_return false;
    }
    // Changes queued before the reset land first; the reset then undoes them.
    try {
        // A failure of the queued changes is swallowed so that it cannot stop the reset, which
        // replaces them anyway.
        co_await guarded(this, writes_->drained());
    } catch (const std::exception&) {
        // the queue's writers log its failure
    }
    // Sent through sendWithRetry rather than _setOsdValue, because the caller needs the outcome
    // and the ordinary write path returns none. The rows are not read again here.
    const bool ok =
        co_await guarded(this, _setDdcCiVcpFeatureWithRetry(*display, contract::kRestoreFactoryDefaultsValue,
                                                            contract::kRestoreFactoryDefaultsVcpCode));
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(static_cast<int>(OsdCommand::factoryReset)) +
              ", vcp=" + hex2(contract::kRestoreFactoryDefaultsVcpCode) + ", value=" +
              std::to_string(contract::kRestoreFactoryDefaultsValue) + ", success=" + boolText(ok));
    // The factory colour preset need not be the user one.
    if (ok) writer_.forgetCustomPreset();
    co_return ok;
}

void DisplaySettingsController::chooseSceneMode(int index) {
    // The range is checked before the cast, so no number without an enumerator reaches the
    // setters; an index equal to the count is already outside. The scene and colour choices are
    // spawned because their setters are coroutines, whereas the other choose methods call setters
    // that spawn their own write.
    if (index < 0 || index >= kSceneModeCount) return;
    spawn(updateSceneMode(static_cast<SceneMode>(index)), "DisplaySettingsController.updateSceneMode");
}

void DisplaySettingsController::chooseColorMode(int index) {
    if (index < 0 || index >= kColorModeCount) return;
    spawn(updateColorMode(static_cast<ColorMode>(index)), "DisplaySettingsController.updateColorMode");
}

void DisplaySettingsController::chooseDCR(int index) {
    if (index >= 0 && index < kDcrModeCount) updateDCR(static_cast<DCRMode>(index));
}

void DisplaySettingsController::chooseHDRMode(int index) {
    if (index >= 0 && index < kHdrModeCount) updateHDRMode(static_cast<HDRMode>(index));
}

void DisplaySettingsController::chooseAspectRatio(int index) {
    if (index >= 0 && index < kAspectRatioCount) updateAspectRatio(static_cast<AspectRatioType>(index));
}

// ---- writing ------------------------------------------------------------------

QCoro::Task<void> DisplaySettingsController::_setOsdValue(int command, int64_t value,
                                                          std::string description) {
    (void)description; // the setters logged it with the values
    co_await _writeDdcCiValue(command, value);
}

QCoro::Task<void> DisplaySettingsController::_writeDdcCiValue(int command, int64_t value) {
    // Neither early return below tells the caller: the row keeps the value the setter gave it, and
    // nothing is queued.
    if (!osd::vcpCodeOf(command)) {
        Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return;
    }
    // The monitor is the one shown now: the value goes there or nowhere.
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) co_return;
    // The write carries its own copy of the target, so choosing another monitor while it waits in
    // the queue does not redirect it.
    PendingWrite write{*target, command, value}; // named: GCC 12 frees a braced temporary twice
    co_await writes_->write(std::move(write));
}

QCoro::Task<bool> DisplaySettingsController::_setDdcCiVcpFeatureWithRetry(OsdTarget display, int64_t value,
                                                                          int64_t vcpCode) {
    // Only Outcome::done counts as success; every other outcome becomes false, including those
    // that come after the retries.
    const Outcome outcome = co_await writes_->sendWithRetry(std::move(display), vcpCode, value);
    co_return outcome == Outcome::done;
}

QCoro::Task<void> DisplaySettingsController::loadAllSettingsFromCache() {
    // A broken key keeps the rows read before it: the page shows them either way.
    co_await guarded(this, values_.loadAll());
    update();
}

// ---- monitor selector ---------------------------------------------------------

QStringList DisplaySettingsController::monitorNames() const {
    QStringList names;
    for (const OsdDisplay& display : makerDisplays())
        names.append(QString::fromStdString(display.displayName));
    return names;
}

// Each item's value is its position in the list of names, counted from 0, so two monitors give 0
// and 1. It is an index into the current list, not an identity, and may mean another monitor once
// the list changes.
QVariantList DisplaySettingsController::monitorItems() const {
    QVariantList items;
    const QStringList names = monitorNames();
    for (int i = 0; i < names.size(); ++i)
        items.append(QVariantMap{{QStringLiteral("value"), i}, {QStringLiteral("text"), names[i]}});
    return items;
}

void DisplaySettingsController::chooseMonitor(int index) {
    if (choice_.choose(index)) followTarget(); // re-reads the chosen monitor
}

// ---- after a wake ---------------------------------------------------------------

std::optional<std::string> DisplaySettingsController::shownIdentity() const {
    // Tries the listed identity first, then the display id, then the model. A display with id 5
    // and an empty identity gives "display:5"; a target without a display id but with ids 0x1A86
    // and 0xE5E3 gives "model:6790/58851", in decimal. These are the forms described for
    // MonitorKey, so a change to one must be made to the other or stored choices will no longer be
    // found.
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) return std::nullopt;
    if (target->displayId) {
        for (const OsdDisplay& display : displays_.displays())
            if (display.displayId == *target->displayId && !display.identity.empty()) return display.identity;
        return "display:" + std::to_string(*target->displayId);
    }
    // Mirrored, the maker's monitor has no display of its own: its model names it.
    return "model:" + std::to_string(target->vendorId.value_or(0)) + "/" +
           std::to_string(target->productId.value_or(0));
}

QCoro::Task<bool> DisplaySettingsController::readShownMonitor() {
    // The refresh returns no result, so success is judged by the reader's state afterwards. A
    // complete run includes both kSyncSettle pauses.
    co_await guarded(this, refreshAllSettings());
    co_return monitorState() == MonitorState::ready;
}

// Takes only rows that have both a VCP code and a command, as a row lacking either could not be
// written back. The keys are the row names that applyUserValue looks up, and the values are on the
// user's scale.
OsdUserValues::Values DisplaySettingsController::shownValues() const {
    OsdUserValues::Values values;
    for (size_t row = 0; row < kOsdSettings.size(); ++row)
        if (kOsdSettings[row].vcpCode && kOsdSettings[row].command)
            values[std::string(kOsdSettings[row].name)] = values_.value(row);
    return values;
}

// Goes through change like a tap on the page, so it also emits userValueSet, queues the write and
// starts the save. A name that matches no row with a command does nothing.
void DisplaySettingsController::applyUserValue(const std::string& row, double value) {
    for (const auto& setting : kOsdSettings)
        if (setting.name == row && setting.command) {
            change(*setting.command, value, "🔁 恢复用户的值: " + row + "=" + std::to_string(value));
            return;
        }
}

// Takes a catalogue key instead of finished text, so the wording is looked up in the app's
// localizations at the moment the toast is shown.
void DisplaySettingsController::tellSuccess(const char* catalogueKey) {
    SimpleToast::instance().success(writer_.noticeContext(),
                                    AppLocale::instance().localizations().text(catalogueKey));
}

} // namespace qelmor::app
