#include "app/modules/display_settings/display_settings_controller.h"

#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/core/timing.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "app/panel_bridge/panel_bridge_display_api.h"
#include "contracts/panel_bridge_display.h"

#include <QVariantMap>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace qelmor::app {

using namespace osd;
namespace cmd = osd::command;

namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

// The queue's and the readings' key of a monitor: its display, or the
// maker's model where no display is named (-1: display ids are 31-bit).
int64_t monitorKey(const OsdTarget& target) {
    return target.displayId.value_or(-1);
}

OsdTarget targetOf(const OsdDisplay& display) {
    return OsdTarget{display.displayId, display.vendorId, display.productId, display.displayName};
}

std::string cacheValueText(const DisplaySettingsController::CacheValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return boolText(*flag);
    return doubleText(std::get<double>(value));
}

int toInt(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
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
    : Controller(parent), displayApi_(displayApi), displays_(displays), timers_(timers),
      writes_(new OsdWriteQueue(
          timers,
          {[this](const OsdTarget& target) { return listed(target); },
           [this](PendingWrite write) { return _performDdcCiWrite(std::move(write)); },
           [this](PendingWrite write, bool tell) { return restoreAfterFailedWrite(std::move(write), tell); },
           [this](OsdTarget target, int64_t vcpCode, int64_t value) {
               return sendOnce(std::move(target), vcpCode, value);
           }},
          this)) {
    connect(&displays_, &OsdDisplayTarget::changed, this, &DisplaySettingsController::followTarget);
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
    // Speaker first: the other-settings page shows it without the picture values.
    static constexpr std::array<int, 15> kReadOrder{cmd::kVolume,    cmd::kMute,        cmd::kBrightness,
                                                    cmd::kContrast,  cmd::kSharpness,   cmd::kLowBlueLight,
                                                    cmd::kColorMode, cmd::kRedGain,     cmd::kGreenGain,
                                                    cmd::kBlueGain,  cmd::kSceneMode,   cmd::kDynamicContrast,
                                                    cmd::kHdr,       cmd::kAspectRatio, cmd::kOsdLanguage};
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    int answered = 0;
    int gone = 0;
    try {
        for (size_t i = 0; i < kReadOrder.size(); ++i) {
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
            const Reading reading = co_await readFrom(target, kReadOrder[i]);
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
        if (!vcpCodeForOsdCommand(command))
            Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return std::nullopt;
    }
    const Reading reading = co_await readFrom(*target, command);
    co_return reading.current;
}

QCoro::Task<DisplaySettingsController::Reading> DisplaySettingsController::readFrom(OsdTarget target,
                                                                                    int command) {
    const std::optional<int64_t> vcpCode = vcpCodeForOsdCommand(command);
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
    switch (command) {
    case cmd::kBrightness:
        brightness_ = toInt(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kContrast:
        contrast_ = toInt(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kSharpness:
        sharpness_ = toInt(sharpnessFromDdcCi(current, maximum));
        break;
    case cmd::kColorMode:
        colorMode_ = mapDdcCiColorPresetToColorMode(current);
        break;
    case cmd::kRedGain:
        redLevel_ = static_cast<double>(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kGreenGain:
        greenLevel_ = static_cast<double>(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kBlueGain:
        blueLevel_ = static_cast<double>(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kVolume:
        volume_ = toInt(scaleDdcCiValueToPercent(current, maximum));
        break;
    case cmd::kMute:
        isMuted_ = current != 0;
        break;
    default:
        Log::warning("⚠️ Windows DDC/CI读取到未处理命令: command=" + hex2(command) +
                     ", value=" + std::to_string(current));
        return;
    }
    Log::info("✅ Windows DDC/CI解析: command=" + hex2(command) + ", value=" + std::to_string(current) +
              ", maximum=" + std::to_string(maximum));
    update();
}

std::optional<OsdDisplay> DisplaySettingsController::currentDisplay() const {
    if (!displays_.inventoryAvailable()) return std::nullopt;
    return displays_.selectedDisplay();
}

std::optional<OsdTarget> DisplaySettingsController::_selectedDdcCiDisplay() const {
    // While another vendor's display is selected (the laptop panel, by
    // default) the monitor selector shows the first of the maker's displays:
    // the controls act on the monitor the page names, never on a hidden one.
    if (!displays_.inventoryAvailable()) return std::nullopt;
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (const int shown = shownMonitorIndex(); shown >= 0)
        return targetOf(makers[static_cast<size_t>(shown)]);
    if (displays_.displays().empty()) return std::nullopt;
    // None of the maker's displays listed: the companion can still be there,
    // mirrored with the laptop; the model is addressed exactly, so an absent
    // one is "no device", never the laptop panel or another monitor.
    return OsdTarget{std::nullopt, kMakerVendorId, kCompanionProductId, {}};
}

DisplaySettingsController::MonitorState DisplaySettingsController::monitorState() const {
    const std::optional<OsdTarget> target = _selectedDdcCiDisplay();
    if (!target) return MonitorState::noDevice;
    if (!stateTarget_ || !stateTarget_->sameMonitor(*target)) return MonitorState::reading;
    return state_;
}

bool DisplaySettingsController::isShown(const OsdTarget& target) const {
    const std::optional<OsdTarget> shown = _selectedDdcCiDisplay();
    return shown && shown->sameMonitor(target);
}

bool DisplaySettingsController::listed(const OsdTarget& target) const {
    if (!target.displayId || !displays_.inventoryAvailable()) return true; // the plug-in decides
    const std::vector<OsdDisplay> attached = displays_.displays();
    return std::any_of(attached.begin(), attached.end(), [&target](const OsdDisplay& display) {
        return display.displayId == *target.displayId;
    });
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

void DisplaySettingsController::updateBrightness(int value) {
    brightness_ = toInt(clampTo(value, 0, 100));
    Log::info("🔆 设置亮度: UI=" + std::to_string(brightness_) +
              ", 设备=" + std::to_string(mapUIBrightnessToDevice(brightness_)));
    startWrite(cmd::kBrightness, mapUIBrightnessToDevice(brightness_), "亮度");
    startSave(sp_keys::kDisplayBrightness, int64_t{brightness_});
    update();
}

void DisplaySettingsController::updateContrast(int value) {
    contrast_ = value;
    const int64_t device = clampTo(value, 0, 100);
    Log::info("🌗 设置对比度: UI=" + std::to_string(value) + ", 设备=" + std::to_string(device));
    startWrite(cmd::kContrast, device, "对比度");
    startSave(sp_keys::kDisplayContrast, int64_t{contrast_});
    update();
}

void DisplaySettingsController::updateSharpness(int value) {
    sharpness_ = value;
    const int64_t device = clampTo(value, 0, 4);
    Log::info("🔪 设置锐度: UI=" + std::to_string(value) + ", 设备=" + std::to_string(device));
    startWrite(cmd::kSharpness, device, "锐度");
    startSave(sp_keys::kDisplaySharpness, int64_t{sharpness_});
    update();
}

void DisplaySettingsController::updateBlueLightFilter(int value) {
    blueLightFilter_ = value;
    const int64_t device = mapUIBlueLightToDevice(value);
    Log::info("👁️ 设置低蓝光: UI=" + std::to_string(value) + ", 设备=" + std::to_string(device));
    startWrite(cmd::kLowBlueLight, device, "低蓝光");
    startSave(sp_keys::kDisplayBlueLightFilter, int64_t{blueLightFilter_});
    update();
}

void DisplaySettingsController::updateRedLevel(double value) {
    redLevel_ = value;
    Log::info("🔴 设置红色增益: UI=" + doubleText(value) +
              ", 设备=" + std::to_string(mapUIColorToDevice(value)));
    startWrite(cmd::kRedGain, mapUIColorToDevice(value), "红色增益");
    startSave(sp_keys::kDisplayRedLevel, value);
    update();
}

void DisplaySettingsController::updateGreenLevel(double value) {
    greenLevel_ = value;
    Log::info("🟢 设置绿色增益: UI=" + doubleText(value) +
              ", 设备=" + std::to_string(mapUIColorToDevice(value)));
    startWrite(cmd::kGreenGain, mapUIColorToDevice(value), "绿色增益");
    startSave(sp_keys::kDisplayGreenLevel, value);
    update();
}

void DisplaySettingsController::updateBlueLevel(double value) {
    blueLevel_ = value;
    Log::info("🔵 设置蓝色增益: UI=" + doubleText(value) +
              ", 设备=" + std::to_string(mapUIColorToDevice(value)));
    startWrite(cmd::kBlueGain, mapUIColorToDevice(value), "蓝色增益");
    startSave(sp_keys::kDisplayBlueLevel, value);
    update();
}

void DisplaySettingsController::updateDCR(DCRMode mode) {
    dcrMode_ = mode;
    const int64_t device = mode == DCRMode::on ? 1 : 0;
    Log::info("🌓 设置动态对比度: UI=" + std::to_string(static_cast<int>(mode)) +
              ", 设备=" + std::to_string(device));
    startWrite(cmd::kDynamicContrast, device, "动态对比度");
    startSave(sp_keys::kDisplayDcrMode, int64_t{static_cast<int>(mode)});
    update();
}

void DisplaySettingsController::updateHDRMode(HDRMode mode) {
    hdrMode_ = mode;
    Log::info("🌈 设置HDR: UI=" + std::to_string(static_cast<int>(mode)) +
              ", 设备=" + std::to_string(mapHDRModeToDevice(mode)));
    startWrite(cmd::kHdr, mapHDRModeToDevice(mode), "HDR");
    startSave(sp_keys::kDisplayHdrMode, int64_t{static_cast<int>(mode)});
    update();
}

void DisplaySettingsController::updateAspectRatio(AspectRatioType ratio) {
    aspectRatio_ = ratio;
    Log::info("📐 设置画面比例: UI=" + std::to_string(static_cast<int>(ratio)) +
              ", 设备=" + std::to_string(mapAspectRatioToDevice(ratio)));
    startWrite(cmd::kAspectRatio, mapAspectRatioToDevice(ratio), "画面比例");
    startSave(sp_keys::kDisplayAspectRatio, int64_t{static_cast<int>(ratio)});
    update();
}

void DisplaySettingsController::updateVolume(int value) {
    volume_ = toInt(clampTo(value, 0, 100));
    Log::info("🔊 设置音量: UI=" + std::to_string(volume_) +
              ", 设备=" + std::to_string(mapUIVolumeToDevice(volume_)));
    startWrite(cmd::kVolume, mapUIVolumeToDevice(volume_), "音量");
    startSave(sp_keys::kDisplayVolume, int64_t{volume_});
    update();
}

void DisplaySettingsController::updateMute(bool muted) {
    isMuted_ = muted;
    Log::info(std::string("🔇 设置静音: UI=") + boolText(muted) + ", 设备=" + (muted ? "1" : "0"));
    startWrite(cmd::kMute, muted ? 1 : 0, "静音");
    startSave(sp_keys::kDisplayIsMuted, muted);
    update();
}

QCoro::Task<void> DisplaySettingsController::updateSceneMode(SceneMode mode) {
    QPointer<DisplaySettingsController> self(this);
    sceneMode_ = mode;
    update(); // the tile follows the tap at once; the writes below take their time
    co_await _setOsdValue(cmd::kSceneMode, mapSceneModeToDevice(mode), "情景模式");
    if (!self) co_return;
    co_await saveSettingToCache(sp_keys::kDisplaySceneMode, int64_t{static_cast<int>(mode)});
    if (!self) co_return;
    if (mode != SceneMode::standard && mode != SceneMode::text) {
        const ColorMode follows = mode == SceneMode::movie ? ColorMode::warm : ColorMode::cool;
        if (follows != colorMode_) {
            colorMode_ = follows;
            co_await _setOsdValue(cmd::kColorMode, mapColorModeToDevice(follows), "色彩模式");
            if (!self) co_return;
            co_await saveSettingToCache(sp_keys::kDisplayColorMode, int64_t{static_cast<int>(follows)});
            if (!self) co_return;
            Log::info("✅ 情景模式 " + toString(mode) + " 自动设置色彩模式为: " + toString(follows));
        }
    }
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<void> DisplaySettingsController::updateColorMode(ColorMode mode) {
    if (sceneMode_ != SceneMode::standard && sceneMode_ != SceneMode::text) {
        Log::warning("⚠️ 当前情景模式下色彩模式不可编辑");
        co_return;
    }
    QPointer<DisplaySettingsController> self(this);
    colorMode_ = mode;
    update();
    co_await _setOsdValue(cmd::kColorMode, mapColorModeToDevice(mode), "色彩模式");
    if (!self) co_return;
    co_await saveSettingToCache(sp_keys::kDisplayColorMode, int64_t{static_cast<int>(mode)});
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
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(cmd::kFactoryReset) +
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
    if (!vcpCodeForOsdCommand(command)) {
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
    const std::optional<int64_t> vcpCode = vcpCodeForOsdCommand(write.command);
    if (!vcpCode) co_return Outcome::done;
    const int command = write.command;
    QPointer<DisplaySettingsController> self(this);
    int64_t maximum = 0;
    if (writeNeedsMaximum(command)) {
        maximum = co_await _ddcCiMaximum(write.target, *vcpCode);
        if (!self) co_return Outcome::failed;
    }
    const int64_t written = normalizeDdcCiWriteValue(command, write.value, maximum);
    if (command == cmd::kColorMode && written != kVcpPresetUser1) customPresetActive_ = false;
    if (command == cmd::kRedGain || command == cmd::kGreenGain || command == cmd::kBlueGain) {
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
    if (command == cmd::kColorMode && written == kVcpPresetUser1)
        customPresetActive_ = outcome == Outcome::done;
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
    const Outcome outcome = co_await writes_->sendWithRetry(display, kVcpSelectColorPreset, kVcpPresetUser1);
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

void DisplaySettingsController::saveFieldToCache(int command) {
    switch (command) {
    case cmd::kBrightness:
        return startSave(sp_keys::kDisplayBrightness, int64_t{brightness_});
    case cmd::kContrast:
        return startSave(sp_keys::kDisplayContrast, int64_t{contrast_});
    case cmd::kSharpness:
        return startSave(sp_keys::kDisplaySharpness, int64_t{sharpness_});
    case cmd::kColorMode:
        return startSave(sp_keys::kDisplayColorMode, int64_t{static_cast<int>(colorMode_)});
    case cmd::kRedGain:
        return startSave(sp_keys::kDisplayRedLevel, redLevel_);
    case cmd::kGreenGain:
        return startSave(sp_keys::kDisplayGreenLevel, greenLevel_);
    case cmd::kBlueGain:
        return startSave(sp_keys::kDisplayBlueLevel, blueLevel_);
    case cmd::kVolume:
        return startSave(sp_keys::kDisplayVolume, int64_t{volume_});
    case cmd::kMute:
        return startSave(sp_keys::kDisplayIsMuted, isMuted_);
    default:
        return;
    }
}

// ---- cache --------------------------------------------------------------------

QCoro::Task<void> DisplaySettingsController::saveAllSettingsToCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("💾 保存所有设置到本地缓存...");
    std::string failure;
    try {
        co_await Sp::setInt(sp_keys::kDisplayBrightness, brightness_);
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayContrast, contrast_);
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplaySharpness, sharpness_);
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayBlueLightFilter, blueLightFilter_);
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayColorMode, static_cast<int>(colorMode_));
        if (!self) co_return;
        co_await Sp::setString(sp_keys::kDisplayRedLevel, doubleText(redLevel_));
        if (!self) co_return;
        co_await Sp::setString(sp_keys::kDisplayGreenLevel, doubleText(greenLevel_));
        if (!self) co_return;
        co_await Sp::setString(sp_keys::kDisplayBlueLevel, doubleText(blueLevel_));
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplaySceneMode, static_cast<int>(sceneMode_));
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayAspectRatio, static_cast<int>(aspectRatio_));
        if (!self) co_return;
        if (hdrMode_) { // an HDR state nobody read or chose stays unknown
            co_await Sp::setInt(sp_keys::kDisplayHdrMode, static_cast<int>(*hdrMode_));
            if (!self) co_return;
        }
        co_await Sp::setInt(sp_keys::kDisplayGravitySensor, static_cast<int>(gravitySensor_));
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayDcrMode, static_cast<int>(dcrMode_));
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayVolume, volume_);
        if (!self) co_return;
        co_await Sp::setBool(sp_keys::kDisplayIsMuted, isMuted_);
        if (!self) co_return;
        co_await Sp::setInt(sp_keys::kDisplayLanguageCode, languageCode_);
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
    std::optional<int64_t> stored;
    std::optional<std::string> text;
    std::optional<int> index;

    stored = co_await Sp::getInt(sp_keys::kDisplayBrightness);
    if (!self) co_return;
    if (stored) brightness_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayContrast);
    if (!self) co_return;
    if (stored) contrast_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplaySharpness);
    if (!self) co_return;
    if (stored) sharpness_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayBlueLightFilter);
    if (!self) co_return;
    if (stored) blueLightFilter_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayColorMode);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplayColorMode, stored, kColorModeCount);
    if (index) colorMode_ = static_cast<ColorMode>(*index);

    double* levels[] = {&redLevel_, &greenLevel_, &blueLevel_};
    const char* levelKeys[] = {sp_keys::kDisplayRedLevel, sp_keys::kDisplayGreenLevel,
                               sp_keys::kDisplayBlueLevel};
    for (size_t i = 0; i < 3; ++i) {
        text = co_await Sp::getString(levelKeys[i]);
        if (!self) co_return;
        const std::optional<double> level = text ? parseDouble(*text) : std::nullopt;
        if (level) *levels[i] = *level;
    }

    stored = co_await Sp::getInt(sp_keys::kDisplaySceneMode);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplaySceneMode, stored, kSceneModeCount);
    if (index) sceneMode_ = static_cast<SceneMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayAspectRatio);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplayAspectRatio, stored, kAspectRatioCount);
    if (index) aspectRatio_ = static_cast<AspectRatioType>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayHdrMode);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplayHdrMode, stored, kHdrModeCount);
    if (index) hdrMode_ = static_cast<HDRMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayGravitySensor);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplayGravitySensor, stored, kGravitySensorCount);
    if (index) gravitySensor_ = static_cast<GravitySensor>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayDcrMode);
    if (!self) co_return;
    index = enumIndex(sp_keys::kDisplayDcrMode, stored, kDcrModeCount);
    if (index) dcrMode_ = static_cast<DCRMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayVolume);
    if (!self) co_return;
    if (stored) volume_ = toInt(*stored);
    const std::optional<bool> muted = co_await Sp::getBool(sp_keys::kDisplayIsMuted);
    if (!self) co_return;
    if (muted) isMuted_ = *muted;
    stored = co_await Sp::getInt(sp_keys::kDisplayLanguageCode);
    if (!self) co_return;
    if (stored) languageCode_ = toInt(*stored);
}

QCoro::Task<void> DisplaySettingsController::loadAllSettingsFromCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("📱 从本地缓存加载所有设置...");
    std::string failure;
    try {
        co_await loadFields();
        if (!self) co_return;
        Log::info("✅ 从缓存加载设置完成");
        Log::info("💡 缓存中的亮度值: " + std::to_string(brightness_));
        Log::info("🎨 缓存中的色彩模式: " + toString(colorMode_));
        Log::info("🎮 缓存中的情景模式: " + toString(sceneMode_));
        update();
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 从缓存加载设置失败: " + failure);
    if (self) update(); // the keys before the broken one were taken
}

// ---- monitor selector ---------------------------------------------------------

std::vector<OsdDisplay> DisplaySettingsController::makerDisplays() const {
    std::vector<OsdDisplay> makers;
    if (!displays_.inventoryAvailable()) return makers;
    for (OsdDisplay& display : displays_.displays())
        if (display.vendorId == kMakerVendorId) makers.push_back(std::move(display));
    return makers;
}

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

int DisplaySettingsController::shownMonitorIndex() const {
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (makers.empty()) return -1;
    if (const std::optional<OsdDisplay> selected = currentDisplay()) {
        for (size_t i = 0; i < makers.size(); ++i)
            if (makers[i].displayId == selected->displayId) return static_cast<int>(i);
    }
    return 0;
}

void DisplaySettingsController::chooseMonitor(int index) {
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (index < 0 || index >= static_cast<int>(makers.size()) || index == shownMonitorIndex()) return;
    displays_.selectDisplay(makers[static_cast<size_t>(index)].displayId);
    followTarget(); // re-reads the chosen monitor
}

} // namespace qelmor::app
