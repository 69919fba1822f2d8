#include "app/modules/display_settings/display_settings_controller.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/core/timing.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "contracts/panel_bridge_display.h"

#include <QVariantMap>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace qelmor::app {

using namespace osd;
namespace settings = contracts::osd_settings;
using settings::kOsdSettings;
using settings::OsdCommand;

namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

// The queue's and the readings' key of a monitor: its display, or the
// maker's model where no display is named (-1: display ids are 31-bit).
int64_t monitorKey(const OsdTarget& target) {
    return target.displayId.value_or(-1);
}

std::string cacheValueText(const DisplaySettingsController::CacheValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return boolText(*flag);
    return doubleText(std::get<double>(value));
}

// The VCP code of an OSD command number; nullopt for commands DDC/CI cannot carry.
std::optional<int64_t> vcpCodeOf(int command) {
    if (command < static_cast<int>(OsdCommand::brightness) ||
        command > static_cast<int>(OsdCommand::osdLanguage))
        return std::nullopt;
    const auto code = settings::VcpCodeForOsdCommand(static_cast<OsdCommand>(command));
    if (!code) return std::nullopt;
    return *code;
}

const settings::OsdSetting* rowOf(int command) {
    if (command < static_cast<int>(OsdCommand::brightness) ||
        command > static_cast<int>(OsdCommand::osdLanguage))
        return nullptr;
    return settings::FindOsdSetting(static_cast<OsdCommand>(command));
}

// A stored enum index: a member when below the count, nothing when at or
// above it; a negative index is a broken store and stops the load.
std::optional<int> enumIndex(const char* key, const std::optional<int64_t>& stored, int count) {
    if (!stored) return std::nullopt;
    if (*stored < 0)
        throw std::out_of_range(std::string(key) + ": negative index " + std::to_string(*stored));
    if (*stored >= count) return std::nullopt;
    return static_cast<int>(*stored);
}

} // namespace

DisplaySettingsController::DisplaySettingsController(PanelBridgeDisplayApi& displayApi,
                                                     OsdDisplayTarget& displays, Scheduler& timers,
                                                     QObject* parent)
    : Controller(parent), displayApi_(displayApi), displays_(displays), choice_(displays), timers_(timers),
      writes_(new OsdWriteQueue(
          timers,
          {[this](const OsdTarget& target) { return listed(target); },
           [this](PendingWrite write) { return _performDdcCiWrite(std::move(write)); },
           [this](PendingWrite write, bool tell) { return restoreAfterFailedWrite(std::move(write), tell); },
           [this](OsdTarget target, int64_t vcpCode, int64_t value) {
               return sendOnce(std::move(target), vcpCode, value);
           }},
          this)) {
    for (size_t row = 0; row < kOsdSettings.size(); ++row)
        values_[row] = kOsdSettings[row].initial;
    connect(&displays_, &OsdDisplayTarget::changed, this, &DisplaySettingsController::followTarget);
}

int DisplaySettingsController::toInt(double value) {
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

DisplaySettingsController::DisplaySettingsController(PanelBridgeDisplayApi& displayApi,
                                                     std::unique_ptr<OsdDisplayTarget> displays,
                                                     Scheduler& timers, QObject* parent)
    : DisplaySettingsController(displayApi, *displays, timers, parent) {
    ownedDisplays_ = std::move(displays);
}

DisplaySettingsController::~DisplaySettingsController() = default;

void DisplaySettingsController::onInit() {
    spawn(
        [](QPointer<DisplaySettingsController> self) -> QCoro::Task<void> {
            if (self) co_await self->initialize();
        }(this),
        "DisplaySettingsController.initialize");
}

void DisplaySettingsController::onClose() {
    isDdcCiReady_ = false;
    initialized_ = false; // a later initialize runs the whole sequence again
    // The OSD controls stop answering from here on: worth seeing among the warnings.
    Log::warning("deviceOSD close");
}

// ---- start-up and reading -----------------------------------------------------

QCoro::Task<bool> DisplaySettingsController::initialize() {
    if (isDdcCiReady_) co_return true;
    QPointer<DisplaySettingsController> self(this);
    // Each step catches and logs its own errors.
    Log::info("📱 首先从缓存加载设置...");
    co_await loadAllSettingsFromCache();
    if (!self) co_return false;
    const bool ready = co_await _initializeDdcCi();
    if (!self) co_return false;
    isDdcCiReady_ = ready;
    // From here on a change of the monitor shown reads that monitor.
    initialized_ = true;
    if (!ready) {
        Log::warning("⚠️ 未找到支持显示器参数控制的设备");
        co_return true;
    }
    Log::info("🔆 显示器参数控制初始化成功，平台=windows");
    co_await syncAllSettingsFromDevice();
    co_return true;
}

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
    QPointer<DisplaySettingsController> self(this);
    const bool settled = co_await timers_.sleep(kSyncSettle, this);
    if (!settled) co_return;
    co_await queryAllOSDSettings();
    if (!self) co_return;
    const bool readSettled = co_await timers_.sleep(kSyncSettle, this);
    if (!readSettled) co_return;
    co_await saveAllSettingsToCache();
}

QCoro::Task<void> DisplaySettingsController::refreshAllSettings() {
    Log::info("🔄 手动刷新所有设置...");
    co_await syncAllSettingsFromDevice();
}

QCoro::Task<void> DisplaySettingsController::queryAllOSDSettings() {
    if (!_checkAvailability()) co_return;
    // Every reading of this query is for this monitor, whatever is shown when it answers.
    const OsdTarget target = *_selectedDdcCiDisplay();
    // One full read of a monitor at a time: the start-up read, the page-open
    // refresh and a monitor switch often come together.
    if (querying_ && querying_->sameMonitor(target)) {
        Log::info("🔍 批量查询已在进行: " + targetText(target));
        co_return;
    }
    querying_ = target;
    struct QueryEnd {
        QPointer<DisplaySettingsController> self;
        OsdTarget target;
        ~QueryEnd() {
            if (self && self->querying_ && self->querying_->sameMonitor(target)) self->querying_.reset();
        }
    } queryEnd{this, target};
    if (!stateTarget_ || !stateTarget_->sameMonitor(target)) {
        stateTarget_ = target;
        state_ = MonitorState::reading;
        update();
    }
    Log::info("🔍 开始批量查询所有OSD设置...");
    const bool paused = co_await timers_.sleep(timing::kOsdQueryPause, this);
    if (!paused) co_return;
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    int answered = 0;
    int gone = 0;
    try {
        for (size_t i = 0; i < settings::kReadOrder.size(); ++i) {
            if (i > 0) {
                // (no co_await inside && or ||: GCC 12 miscompiles it)
                const bool gapped = co_await timers_.sleep(kReadGap, this);
                if (!gapped) co_return;
            }
            // Another monitor chosen meanwhile: its own query reads it.
            if (!isShown(target)) {
                Log::info("🔄 显示器已切换，停止读取: " + targetText(target));
                co_return;
            }
            const Reading reading = co_await readFrom(target, static_cast<int>(settings::kReadOrder[i]));
            if (!self) co_return;
            if (reading.outcome == Outcome::done) ++answered;
            if (reading.outcome == Outcome::monitorGone) ++gone;
        }
        Log::info("✅ 批量查询完成");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) Log::error("❌ 批量查询失败: " + failure);
    // What the monitor answered decides what the pages show: its values,
    // "not answering", or "no device" when nothing of the maker's is attached.
    if (stateTarget_ && stateTarget_->sameMonitor(target)) {
        if (answered > 0)
            state_ = MonitorState::ready;
        else if (gone > 0)
            state_ = MonitorState::noDevice;
        else if (failure.empty())
            state_ = MonitorState::notAnswering;
        if (state_ != MonitorState::ready)
            Log::warning("⚠️ Windows DDC/CI显示器无应答: " + targetText(target) +
                         (state_ == MonitorState::noDevice ? " (未连接)" : ""));
        update();
    }
}

QCoro::Task<std::optional<int64_t>> DisplaySettingsController::_readDdcCiValue(int command) {
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) {
        if (!vcpCodeOf(command)) Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return std::nullopt;
    }
    const Reading reading = co_await readFrom(*target, command);
    co_return reading.current;
}

QCoro::Task<DisplaySettingsController::Reading> DisplaySettingsController::readFrom(OsdTarget target,
                                                                                    int command) {
    const std::optional<int64_t> vcpCode = vcpCodeOf(command);
    if (!vcpCode) {
        Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return Reading{};
    }
    const std::pair<int64_t, int> slot{monitorKey(target), command};
    const uint64_t queuedBefore = writes_->queuedCount(target, command);
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    bool gone = false;
    try {
        const std::optional<ReplyMap> reply = co_await displayApi_.getDdcCiVcpFeatureInfo(
            *vcpCode, target.displayId, target.vendorId, target.productId, true);
        if (!self || !reply) co_return Reading{};
        namespace key = contracts::panel_bridge_display::key;
        const auto current = reply->find(key::kCurrentValue);
        if (current == reply->end() || !current->second.asInteger()) co_return Reading{};
        const auto maximum = reply->find(key::kMaximumValue);
        const int64_t maximumValue = maximum == reply->end() ? 0 : maximum->second.asInteger().value_or(0);
        const int64_t currentValue = *current->second.asInteger();
        const Reading reading{Outcome::done, currentValue, maximumValue};
        // The monitor's own scale, for writes to it, whatever happens to the value.
        ddcCiMaxima_[{monitorKey(target), *vcpCode}] = maximumValue;
        // A value the user set is on its way: the reply predates it, and the
        // write's outcome decides what the page shows.
        if (writes_->queuedCount(target, command) != queuedBefore || writes_->pending(target, command)) {
            Log::info("⏳ Windows DDC/CI读取结果未应用(有待写入的值): command=" + hex2(command) +
                      ", value=" + std::to_string(currentValue));
        } else if (!isShown(target)) {
            Log::info("⏳ Windows DDC/CI读取结果未应用(已切换显示器): command=" + hex2(command) + ", " +
                      targetText(target));
        } else {
            monitorHolds_[slot] = {currentValue, maximumValue};
            _applyDdcCiValue(command, currentValue, maximumValue);
        }
        co_return reading;
    } catch (const ChannelError& e) {
        failure = e.what();
        gone = e.code() == contracts::panel_bridge_display::error::kDisplayNotFound;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ Windows DDC/CI读取失败: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode) +
               ", error=" + failure);
    co_return Reading{gone ? Outcome::monitorGone : Outcome::failed, std::nullopt, 0};
}

void DisplaySettingsController::_applyDdcCiValue(int command, int64_t current, int64_t maximum) {
    const settings::OsdSetting* row = rowOf(command);
    if (!row || !row->fromVcp) {
        Log::warning("⚠️ Windows DDC/CI读取到未处理命令: command=" + hex2(command) +
                     ", value=" + std::to_string(current));
        return;
    }
    values_[rowIndex(static_cast<OsdCommand>(command))] = row->fromVcp(current, maximum);
    Log::info("✅ Windows DDC/CI解析: command=" + hex2(command) + ", value=" + std::to_string(current) +
              ", maximum=" + std::to_string(maximum));
    update();
}

DisplaySettingsController::MonitorState DisplaySettingsController::monitorState() const {
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) return MonitorState::noDevice;
    if (!stateTarget_ || !stateTarget_->sameMonitor(*target)) return MonitorState::reading;
    return state_;
}

void DisplaySettingsController::followTarget() {
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    const bool same = target ? stateTarget_ && stateTarget_->sameMonitor(*target) : !stateTarget_;
    if (!same) {
        // Another monitor: what the page shows is not its until it answers.
        stateTarget_ = target;
        state_ = MonitorState::reading;
        if (target) {
            Log::info("🖥️ OSD目标显示器: " + targetText(*target));
            if (initialized_) {
                isDdcCiReady_ = true; // a display is listed again
                spawn(syncAllSettingsFromDevice(), "DisplaySettingsController.syncAllSettingsFromDevice");
            }
        }
    }
    update();
}

void DisplaySettingsController::retryMonitor() {
    if (!_selectedDdcCiDisplay()) return;
    state_ = MonitorState::reading;
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

void DisplaySettingsController::attachNotices(QObject* page) {
    noticeContext_ = page;
}

// ---- user changes -------------------------------------------------------------

void DisplaySettingsController::startWrite(int command, int64_t value, const char* description) {
    spawn(_setOsdValue(command, value, description), "OSD write");
}

void DisplaySettingsController::startSave(const char* key, CacheValue value) {
    spawn(saveSettingToCache(key, value), "OSD cache save");
}

void DisplaySettingsController::change(OsdCommand command, double user, const std::string& shown) {
    const size_t row = rowIndex(command);
    values_[row] = user;
    const int64_t device = kOsdSettings[row].toOsd(user);
    Log::info(shown + ", 设备=" + std::to_string(device));
    startWrite(static_cast<int>(command), device, "");
    startSave(kOsdSettings[row].cacheKey.data(), cacheValue(row));
    update();
}

void DisplaySettingsController::updateBrightness(int value) {
    const int shown = toInt(std::clamp<int64_t>(value, 0, 100));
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
    const int shown = toInt(std::clamp<int64_t>(value, 0, 100));
    change(OsdCommand::volume, shown, "🔊 设置音量: UI=" + std::to_string(shown));
}

void DisplaySettingsController::updateMute(bool muted) {
    change(OsdCommand::mute, muted ? 1 : 0, std::string("🔇 设置静音: UI=") + boolText(muted));
}

QCoro::Task<void> DisplaySettingsController::updateSceneMode(SceneMode mode) {
    QPointer<DisplaySettingsController> self(this);
    const size_t sceneRow = rowIndex(OsdCommand::sceneMode);
    const size_t colorRow = rowIndex(OsdCommand::colorMode);
    values_[sceneRow] = static_cast<int>(mode);
    update(); // the tile follows the tap at once; the writes below take their time
    co_await _setOsdValue(static_cast<int>(OsdCommand::sceneMode),
                          kOsdSettings[sceneRow].toOsd(values_[sceneRow]), "情景模式");
    if (!self) co_return;
    co_await saveSettingToCache(std::string(kOsdSettings[sceneRow].cacheKey), cacheValue(sceneRow));
    if (!self) co_return;
    if (mode != SceneMode::standard && mode != SceneMode::text) {
        const ColorMode follows = mode == SceneMode::movie ? ColorMode::warm : ColorMode::cool;
        if (follows != colorMode()) {
            values_[colorRow] = static_cast<int>(follows);
            co_await _setOsdValue(static_cast<int>(OsdCommand::colorMode),
                                  kOsdSettings[colorRow].toOsd(values_[colorRow]), "色彩模式");
            if (!self) co_return;
            co_await saveSettingToCache(std::string(kOsdSettings[colorRow].cacheKey), cacheValue(colorRow));
            if (!self) co_return;
            Log::info("✅ 情景模式 " + toString(mode) + " 自动设置色彩模式为: " + toString(follows));
        }
    }
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<void> DisplaySettingsController::updateColorMode(ColorMode mode) {
    if (sceneMode() != SceneMode::standard && sceneMode() != SceneMode::text) {
        Log::warning("⚠️ 当前情景模式下色彩模式不可编辑");
        co_return;
    }
    QPointer<DisplaySettingsController> self(this);
    const size_t row = rowIndex(OsdCommand::colorMode);
    values_[row] = static_cast<int>(mode);
    update();
    co_await _setOsdValue(static_cast<int>(OsdCommand::colorMode), kOsdSettings[row].toOsd(values_[row]),
                          "色彩模式");
    if (!self) co_return;
    co_await saveSettingToCache(std::string(kOsdSettings[row].cacheKey), cacheValue(row));
    if (!self) co_return;
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<bool> DisplaySettingsController::resetOSDMenu() {
    namespace contract = contracts::osd_settings;
    Log::info("♻️ 恢复OSD出厂设置");
    const std::optional<OsdTarget> display = _selectedDdcCiDisplay();
    if (!display) {
        Log::error("❌ Windows DDC/CI未找到目标显示器");
        co_return false;
    }
    QPointer<DisplaySettingsController> self(this);
    // Changes queued before the reset land first; the reset then undoes them.
    try {
        co_await writes_->drained();
    } catch (const std::exception&) {
        // the queue's writers log its failure
    }
    if (!self) co_return false;
    const bool ok = co_await _setDdcCiVcpFeatureWithRetry(*display, contract::kRestoreFactoryDefaultsValue,
                                                          contract::kRestoreFactoryDefaultsVcpCode);
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(static_cast<int>(OsdCommand::factoryReset)) +
              ", vcp=" + hex2(contract::kRestoreFactoryDefaultsVcpCode) + ", value=" +
              std::to_string(contract::kRestoreFactoryDefaultsValue) + ", success=" + boolText(ok));
    if (!self) co_return false;
    // The factory colour preset need not be the user one.
    if (ok) customPresetActive_ = false;
    co_return ok;
}

void DisplaySettingsController::chooseSceneMode(int index) {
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
    if (!vcpCodeOf(command)) {
        Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return;
    }
    // The monitor is the one shown now: the value goes there or nowhere.
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) co_return;
    PendingWrite write{*target, command, value}; // named: GCC 12 frees a braced temporary twice
    co_await writes_->write(std::move(write));
}

QCoro::Task<DisplaySettingsController::Outcome>
DisplaySettingsController::_performDdcCiWrite(PendingWrite write) {
    const std::optional<int64_t> vcpCode = vcpCodeOf(write.command);
    if (!vcpCode) co_return Outcome::done;
    const int command = write.command;
    QPointer<DisplaySettingsController> self(this);
    int64_t maximum = 0;
    const settings::OsdSetting& row = *rowOf(command);
    if (row.scaledToMaximum) {
        maximum = co_await _ddcCiMaximum(write.target, *vcpCode);
        if (!self) co_return Outcome::failed;
    }
    const int64_t written = row.toVcp(write.value, maximum);
    const bool presetWrite = row.command == OsdCommand::colorMode;
    if (presetWrite && written != settings::kUserColorPreset) customPresetActive_ = false;
    if (row.needsUserPreset) {
        co_await _ensureDdcCiCustomColorPreset(write.target);
        if (!self) co_return Outcome::failed;
    }
    const Outcome outcome = co_await writes_->sendWithRetry(write.target, *vcpCode, written);
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode) +
              ", value=" + std::to_string(written) + ", success=" + boolText(outcome == Outcome::done));
    if (!self) co_return outcome;
    if (outcome == Outcome::monitorGone) {
        Log::warning("⚠️ Windows DDC/CI写入已丢弃(显示器已断开): command=" + hex2(command) +
                     ", value=" + std::to_string(written) + ", " + targetText(write.target));
        if (stateTarget_ && stateTarget_->sameMonitor(write.target)) {
            state_ = MonitorState::noDevice;
            update();
        }
    }
    const std::pair<int64_t, int> key{monitorKey(write.target), command};
    if (outcome == Outcome::done) {
        const auto known = monitorHolds_.find(key);
        monitorHolds_[key] = {written, known == monitorHolds_.end() ? 0 : known->second.second};
    }
    if (presetWrite && written == settings::kUserColorPreset) customPresetActive_ = outcome == Outcome::done;
    co_return outcome;
}

QCoro::Task<void> DisplaySettingsController::restoreAfterFailedWrite(PendingWrite write, bool tell) {
    QPointer<DisplaySettingsController> self(this);
    if (tell) {
        if (noticeContext_)
            SimpleToast::instance().error(
                noticeContext_, AppLocale::instance().localizations().text("osd_write_failed_message"));
    }
    if (!isShown(write.target)) co_return;
    Log::warning("⚠️ Windows DDC/CI写入失败，恢复显示器的值: command=" + hex2(write.command));
    // The page and the cache go back to what the monitor holds: read it, or
    // take its last known value when it does not answer now.
    const Reading reading = co_await readFrom(write.target, write.command);
    if (!self) co_return;
    if (!isShown(write.target) || writes_->pending(write.target, write.command)) co_return;
    if (reading.outcome != Outcome::done) {
        const auto known = monitorHolds_.find({monitorKey(write.target), write.command});
        if (known != monitorHolds_.end())
            _applyDdcCiValue(write.command, known->second.first, known->second.second);
    }
    saveFieldToCache(write.command);
    update();
}

QCoro::Task<int64_t> DisplaySettingsController::_ddcCiMaximum(OsdTarget display, int64_t vcpCode) {
    if (const auto known = ddcCiMaxima_.find({monitorKey(display), vcpCode}); known != ddcCiMaxima_.end())
        co_return known->second;
    // Not read from this monitor yet: ask it, a value scaled to another
    // monitor's maximum would land anywhere.
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    try {
        const std::optional<ReplyMap> reply = co_await displayApi_.getDdcCiVcpFeatureInfo(
            vcpCode, display.displayId, display.vendorId, display.productId, true);
        if (!self) co_return 0;
        namespace key = contracts::panel_bridge_display::key;
        int64_t maximum = 0;
        if (reply)
            if (const auto found = reply->find(key::kMaximumValue); found != reply->end())
                maximum = found->second.asInteger().value_or(0);
        ddcCiMaxima_[{monitorKey(display), vcpCode}] = maximum;
        co_return maximum;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Unknown: the value goes as it is on the setting's scale, as a reading
    // without a maximum would show it.
    Log::warning("⚠️ Windows DDC/CI读取最大值失败: vcp=" + hex2(vcpCode) + ", error=" + failure);
    co_return 0;
}

QCoro::Task<bool> DisplaySettingsController::_ensureDdcCiCustomColorPreset(OsdTarget display) {
    if (customPresetActive_) co_return true;
    QPointer<DisplaySettingsController> self(this);
    // RGB gains take effect only on the user preset (MCCS 0x14 = 0x0B).
    const Outcome outcome = co_await writes_->sendWithRetry(
        display, *settings::VcpCodeForOsdCommand(OsdCommand::colorMode), settings::kUserColorPreset);
    if (!self) co_return false;
    const bool ok = outcome == Outcome::done;
    customPresetActive_ = ok;
    if (!ok)
        Log::warning("⚠️ Windows DDC/CI切换自定义色彩预设失败，继续尝试写入RGB增益");
    const bool gapped = co_await timers_.sleep(timing::kDdcCiWriteGap, this);
    if (!gapped) co_return false;
    co_return ok;
}

QCoro::Task<bool> DisplaySettingsController::_setDdcCiVcpFeatureWithRetry(OsdTarget display, int64_t value,
                                                                          int64_t vcpCode) {
    const Outcome outcome = co_await writes_->sendWithRetry(std::move(display), vcpCode, value);
    co_return outcome == Outcome::done;
}

QCoro::Task<bool> DisplaySettingsController::sendOnce(OsdTarget display, int64_t vcpCode, int64_t value) {
    // Exact: a monitor that has gone is an error, never another display.
    const bool ok = co_await displayApi_.setDdcCiVcpFeature(vcpCode, value, display.displayId,
                                                            display.vendorId, display.productId, true);
    co_return ok;
}

DisplaySettingsController::CacheValue DisplaySettingsController::cacheValue(size_t row) const {
    switch (kOsdSettings[row].cacheKind) {
    case settings::CacheKind::boolean:
        return values_[row] != 0;
    case settings::CacheKind::decimalText:
        return values_[row];
    case settings::CacheKind::integer:
        break;
    }
    return int64_t{toInt(values_[row])};
}

void DisplaySettingsController::saveFieldToCache(int command) {
    if (const settings::OsdSetting* row = rowOf(command); row && !row->cacheKey.empty())
        startSave(row->cacheKey.data(), cacheValue(rowIndex(static_cast<OsdCommand>(command))));
}

// ---- cache --------------------------------------------------------------------

QCoro::Task<void> DisplaySettingsController::saveAllSettingsToCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("💾 保存所有设置到本地缓存...");
    std::string failure;
    try {
        for (size_t row = 0; row < kOsdSettings.size(); ++row) {
            const settings::OsdSetting& setting = kOsdSettings[row];
            // Not cached, or a state nobody read or chose (HDR): it stays unknown.
            const bool unknown = setting.initial < setting.minimum && values_[row] == setting.initial;
            if (setting.cacheKey.empty() || unknown) continue;
            const std::string key(setting.cacheKey);
            if (setting.cacheKind == settings::CacheKind::boolean)
                co_await Sp::setBool(key, values_[row] != 0);
            else if (setting.cacheKind == settings::CacheKind::decimalText)
                co_await Sp::setString(key, doubleText(values_[row]));
            else
                co_await Sp::setInt(key, toInt(values_[row]));
            if (!self) co_return;
        }
        Log::info("✅ 所有设置已保存到缓存");
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 保存设置到缓存失败: " + failure);
}

QCoro::Task<void> DisplaySettingsController::saveSettingToCache(std::string key, CacheValue value) {
    const std::string text = cacheValueText(value);
    std::string failure;
    try {
        if (const auto* number = std::get_if<int64_t>(&value))
            co_await Sp::setInt(key, *number);
        else if (const auto* flag = std::get_if<bool>(&value))
            co_await Sp::setBool(key, *flag);
        else
            co_await Sp::setString(key, text);
        Log::info("💾 保存设置到缓存: " + key + " = " + text);
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 保存单个设置到缓存失败: " + key + " = " + text + ", 错误: " + failure);
}

QCoro::Task<void> DisplaySettingsController::loadFields() {
    QPointer<DisplaySettingsController> self(this);
    // Each field changes as its key is read, so a broken key keeps what came
    // before it. (Every co_await is a statement of its own: GCC 12 mislays
    // awaits inside conditions and argument lists.)
    for (size_t row = 0; row < kOsdSettings.size(); ++row) {
        const settings::OsdSetting& setting = kOsdSettings[row];
        if (setting.cacheKey.empty()) continue;
        const std::string key(setting.cacheKey);
        if (setting.cacheKind == settings::CacheKind::boolean) {
            const std::optional<bool> stored = co_await Sp::getBool(key);
            if (!self) co_return;
            if (stored) values_[row] = *stored ? 1 : 0;
        } else if (setting.cacheKind == settings::CacheKind::decimalText) {
            const std::optional<std::string> text = co_await Sp::getString(key);
            if (!self) co_return;
            const std::optional<double> level = text ? parseDouble(*text) : std::nullopt;
            if (level) values_[row] = *level;
        } else if (setting.numeric()) {
            const std::optional<int64_t> stored = co_await Sp::getInt(key);
            if (!self) co_return;
            if (stored) values_[row] = toInt(*stored);
        } else {
            const std::optional<int64_t> stored = co_await Sp::getInt(key);
            if (!self) co_return;
            const int choices = static_cast<int>(setting.maximum - setting.minimum) + 1;
            if (const std::optional<int> index = enumIndex(key.c_str(), stored, choices))
                values_[row] = *index;
        }
    }
}

QCoro::Task<void> DisplaySettingsController::loadAllSettingsFromCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("📱 从本地缓存加载所有设置...");
    std::string failure;
    try {
        co_await loadFields();
        if (!self) co_return;
        Log::info("✅ 从缓存加载设置完成");
        Log::info("💡 缓存中的亮度值: " + std::to_string(brightness()));
        Log::info("🎨 缓存中的色彩模式: " + toString(colorMode()));
        Log::info("🎮 缓存中的情景模式: " + toString(sceneMode()));
        update();
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 从缓存加载设置失败: " + failure);
    if (self) update(); // the keys before the broken one were taken
}

// ---- monitor selector ---------------------------------------------------------

QStringList DisplaySettingsController::monitorNames() const {
    QStringList names;
    for (const OsdDisplay& display : makerDisplays())
        names.append(QString::fromStdString(display.displayName));
    return names;
}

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

} // namespace qelmor::app
