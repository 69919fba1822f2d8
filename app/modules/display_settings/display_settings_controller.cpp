#include "app/modules/display_settings/display_settings_controller.h"

#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/core/timing.h"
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
    : Controller(parent), displayApi_(displayApi), displays_(displays), timers_(timers) {
    connect(&displays_, &OsdDisplayTarget::changed, this, &DisplaySettingsController::update);
}

DisplaySettingsController::DisplaySettingsController(PanelBridgeDisplayApi& displayApi,
                                                     std::unique_ptr<OsdDisplayTarget> displays,
                                                     Scheduler& timers, QObject* parent)
    : Controller(parent), displayApi_(displayApi), ownedDisplays_(std::move(displays)),
      displays_(*ownedDisplays_), timers_(timers) {
    connect(&displays_, &OsdDisplayTarget::changed, this, &DisplaySettingsController::update);
}

DisplaySettingsController::~DisplaySettingsController() {
    closing_ = true;
    // Every waiting coroutine returns now, before the members go.
    while (!pauses_.empty()) {
        std::shared_ptr<PauseState> waiting = *pauses_.begin();
        pauses_.erase(pauses_.begin());
        waiting->timer.cancel();
        waiting->handle.resume();
    }
}

void DisplaySettingsController::Pause::await_suspend(std::coroutine_handle<> handle) {
    state_->handle = handle;
    owner_->pauses_.insert(state_);
    state_->timer =
        owner_->timers_.singleShot(delay_, [owner = owner_, state = std::weak_ptr<PauseState>(state_)] {
            std::shared_ptr<PauseState> waiting = state.lock();
            if (!waiting) return;
            owner->pauses_.erase(waiting);
            waiting->handle.resume();
        });
}

void DisplaySettingsController::onInit() {
    spawn(
        [](QPointer<DisplaySettingsController> self) -> QCoro::Task<void> {
            if (self) co_await self->initialize();
        }(this),
        "DisplaySettingsController.initialize");
}

void DisplaySettingsController::onClose() {
    isDdcCiReady_ = false;
    Log::info("deviceOSD close");
}

// ---- start-up and reading -----------------------------------------------------

QCoro::Task<bool> DisplaySettingsController::initialize() {
    if (isDdcCiReady_) co_return true;
    QPointer<DisplaySettingsController> self(this);
    // Each step catches and logs its own errors.
    Log::info("📱 首先从缓存加载设置...");
    co_await loadAllSettingsFromCache();
    if (!alive(self)) co_return false;
    const bool ready = co_await _initializeDdcCi();
    if (!alive(self)) co_return false;
    isDdcCiReady_ = ready;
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
// GCC 12 resumes a freed frame after `if (!co_await pause(...)) co_return;`
// in some coroutines.
QCoro::Task<void> DisplaySettingsController::syncAllSettingsFromDevice() {
    const bool settled = co_await pause(kSyncSettle);
    if (!settled) co_return;
    co_await queryAllOSDSettings();
    const bool readSettled = co_await pause(kSyncSettle);
    if (!readSettled) co_return;
    co_await saveAllSettingsToCache();
}

QCoro::Task<void> DisplaySettingsController::refreshAllSettings() {
    Log::info("🔄 手动刷新所有设置...");
    co_await syncAllSettingsFromDevice();
}

QCoro::Task<void> DisplaySettingsController::queryAllOSDSettings() {
    if (!_checkAvailability()) co_return;
    Log::info("🔍 开始批量查询所有OSD设置...");
    const bool paused = co_await pause(timing::kOsdQueryPause);
    if (!paused) co_return;
    // Speaker first: the other-settings page shows it without the picture values.
    static constexpr std::array<int, 15> kReadOrder{cmd::kVolume,    cmd::kMute,        cmd::kBrightness,
                                                    cmd::kContrast,  cmd::kSharpness,   cmd::kLowBlueLight,
                                                    cmd::kColorMode, cmd::kRedGain,     cmd::kGreenGain,
                                                    cmd::kBlueGain,  cmd::kSceneMode,   cmd::kDynamicContrast,
                                                    cmd::kHdr,       cmd::kAspectRatio, cmd::kOsdLanguage};
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    try {
        for (size_t i = 0; i < kReadOrder.size(); ++i) {
            if (i > 0) {
                // (no co_await inside && or ||: GCC 12 miscompiles it)
                const bool gapped = co_await pause(kReadGap);
                if (!gapped) co_return;
            }
            co_await _readDdcCiValue(kReadOrder[i]);
            if (!alive(self)) co_return;
        }
        Log::info("✅ 批量查询完成");
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 批量查询失败: " + failure);
}

QCoro::Task<std::optional<int64_t>> DisplaySettingsController::_readDdcCiValue(int command) {
    const std::optional<int64_t> vcpCode = vcpCodeForOsdCommand(command);
    if (!vcpCode) {
        Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return std::nullopt;
    }
    const std::optional<OsdDisplay> display = _selectedDdcCiDisplay();
    if (!display) co_return std::nullopt;
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    try {
        const std::optional<ReplyMap> reply = co_await displayApi_.getDdcCiVcpFeatureInfo(
            *vcpCode, display->displayId, display->vendorId, display->productId);
        if (!alive(self) || !reply) co_return std::nullopt;
        namespace key = contracts::panel_bridge_display::key;
        const auto current = reply->find(key::kCurrentValue);
        if (current == reply->end() || !current->second.asInteger()) co_return std::nullopt;
        const auto maximum = reply->find(key::kMaximumValue);
        const int64_t maximumValue = maximum == reply->end() ? 0 : maximum->second.asInteger().value_or(0);
        const int64_t currentValue = *current->second.asInteger();
        ddcCiMaxima_[{display->displayId, *vcpCode}] = maximumValue;
        _applyDdcCiValue(command, currentValue, maximumValue);
        co_return currentValue;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ Windows DDC/CI读取失败: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode) +
               ", error=" + failure);
    co_return std::nullopt;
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

std::optional<OsdDisplay> DisplaySettingsController::_selectedDdcCiDisplay() const {
    // While another vendor's display is selected (the laptop panel, by
    // default) the monitor selector shows the first of the maker's displays:
    // the controls act on the monitor the page names, never on a hidden one.
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (const int shown = shownMonitorIndex(); shown >= 0) return makers[static_cast<size_t>(shown)];
    if (std::optional<OsdDisplay> display = currentDisplay()) return display;
    if (!displays_.inventoryAvailable()) return std::nullopt;
    std::vector<OsdDisplay> listed = displays_.displays();
    if (listed.empty()) return std::nullopt;
    return listed.front();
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
    if (!alive(self)) co_return;
    co_await saveSettingToCache(sp_keys::kDisplaySceneMode, int64_t{static_cast<int>(mode)});
    if (!alive(self)) co_return;
    if (mode != SceneMode::standard && mode != SceneMode::text) {
        const ColorMode follows = mode == SceneMode::movie ? ColorMode::warm : ColorMode::cool;
        if (follows != colorMode_) {
            colorMode_ = follows;
            co_await _setOsdValue(cmd::kColorMode, mapColorModeToDevice(follows), "色彩模式");
            if (!alive(self)) co_return;
            co_await saveSettingToCache(sp_keys::kDisplayColorMode, int64_t{static_cast<int>(follows)});
            if (!alive(self)) co_return;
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
    if (!alive(self)) co_return;
    co_await saveSettingToCache(sp_keys::kDisplayColorMode, int64_t{static_cast<int>(mode)});
    if (!alive(self)) co_return;
    update();
    spawn(refreshAllSettings(), "DisplaySettingsController.refreshAllSettings");
}

QCoro::Task<bool> DisplaySettingsController::resetOSDMenu() {
    namespace contract = contracts::osd_settings;
    Log::info("♻️ 恢复OSD出厂设置");
    const std::optional<OsdDisplay> display = _selectedDdcCiDisplay();
    if (!display) {
        Log::error("❌ Windows DDC/CI未找到目标显示器");
        co_return false;
    }
    QPointer<DisplaySettingsController> self(this);
    // Changes queued before the reset land first; the reset then undoes them.
    if (std::shared_ptr<Drain> drain = activeDrain_) {
        try {
            DrainAwaiter drained{drain};
            co_await drained;
        } catch (const std::exception&) {
            // the drain's writers log its failure
        }
        if (!alive(self)) co_return false;
    }
    const bool ok = co_await _setDdcCiVcpFeatureWithRetry(*display, contract::kRestoreFactoryDefaultsValue,
                                                          contract::kRestoreFactoryDefaultsVcpCode);
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(cmd::kFactoryReset) +
              ", vcp=" + hex2(contract::kRestoreFactoryDefaultsVcpCode) + ", value=" +
              std::to_string(contract::kRestoreFactoryDefaultsValue) + ", success=" + boolText(ok));
    if (!alive(self)) co_return false;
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
    if (!_selectedDdcCiDisplay()) co_return;
    const auto waiting = std::find_if(pendingWrites_.begin(), pendingWrites_.end(),
                                      [command](const auto& entry) { return entry.first == command; });
    if (waiting != pendingWrites_.end())
        waiting->second = value;
    else
        pendingWrites_.emplace_back(command, value);
    std::shared_ptr<Drain> drain = activeDrain_;
    if (!drain) {
        drain = std::make_shared<Drain>();
        activeDrain_ = drain;
        spawn(_drainDdcCiWrites(drain), "DisplaySettingsController._drainDdcCiWrites");
    }
    // Named: GCC 12 destroys a brace-initialised temporary awaiter twice.
    DrainAwaiter finished{drain};
    co_await finished;
}

QCoro::Task<void> DisplaySettingsController::_drainDdcCiWrites(std::shared_ptr<Drain> drain) {
    QPointer<DisplaySettingsController> self(this);
    try {
        while (alive(self) && !pendingWrites_.empty()) {
            const auto [command, value] = pendingWrites_.front();
            pendingWrites_.erase(pendingWrites_.begin());
            co_await _performDdcCiWrite(command, value);
            if (!alive(self)) break;
            // The gap a monitor needs between two DDC/CI commands (timing.h).
            const bool gapped = co_await pause(timing::kDdcCiWriteGap);
            if (!gapped) break;
        }
    } catch (...) {
        drain->error = std::current_exception();
    }
    if (self && activeDrain_ == drain) activeDrain_.reset();
    drain->finished = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(drain->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<void> DisplaySettingsController::_performDdcCiWrite(int command, int64_t value) {
    const std::optional<int64_t> vcpCode = vcpCodeForOsdCommand(command);
    const std::optional<OsdDisplay> display = _selectedDdcCiDisplay();
    if (!vcpCode || !display) co_return;
    QPointer<DisplaySettingsController> self(this);
    int64_t maximum = 0;
    if (writeNeedsMaximum(command)) {
        maximum = co_await _ddcCiMaximum(*display, *vcpCode);
        if (!alive(self)) co_return;
    }
    const int64_t written = normalizeDdcCiWriteValue(command, value, maximum);
    if (command == cmd::kColorMode && written != kVcpPresetUser1) customPresetActive_ = false;
    if (command == cmd::kRedGain || command == cmd::kGreenGain || command == cmd::kBlueGain) {
        co_await _ensureDdcCiCustomColorPreset(*display);
        if (!alive(self)) co_return;
    }
    const bool ok = co_await _setDdcCiVcpFeatureWithRetry(*display, written, *vcpCode);
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode) +
              ", value=" + std::to_string(written) + ", success=" + boolText(ok));
    if (!alive(self)) co_return;
    if (command == cmd::kColorMode && written == kVcpPresetUser1) customPresetActive_ = ok;
}

QCoro::Task<int64_t> DisplaySettingsController::_ddcCiMaximum(OsdDisplay display, int64_t vcpCode) {
    if (const auto known = ddcCiMaxima_.find({display.displayId, vcpCode}); known != ddcCiMaxima_.end())
        co_return known->second;
    // Not read from this monitor yet: ask it, a value scaled to another
    // monitor's maximum would land anywhere.
    QPointer<DisplaySettingsController> self(this);
    std::string failure;
    try {
        const std::optional<ReplyMap> reply = co_await displayApi_.getDdcCiVcpFeatureInfo(
            vcpCode, display.displayId, display.vendorId, display.productId);
        if (!alive(self)) co_return 0;
        namespace key = contracts::panel_bridge_display::key;
        int64_t maximum = 0;
        if (reply)
            if (const auto found = reply->find(key::kMaximumValue); found != reply->end())
                maximum = found->second.asInteger().value_or(0);
        ddcCiMaxima_[{display.displayId, vcpCode}] = maximum;
        co_return maximum;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Unknown: the value goes as it is on the setting's scale, as a reading
    // without a maximum would show it.
    Log::warning("⚠️ Windows DDC/CI读取最大值失败: vcp=" + hex2(vcpCode) + ", error=" + failure);
    co_return 0;
}

QCoro::Task<bool> DisplaySettingsController::_ensureDdcCiCustomColorPreset(OsdDisplay display) {
    if (customPresetActive_) co_return true;
    QPointer<DisplaySettingsController> self(this);
    // RGB gains take effect only on the user preset (MCCS 0x14 = 0x0B).
    const bool ok = co_await _setDdcCiVcpFeatureWithRetry(display, kVcpPresetUser1, kVcpSelectColorPreset);
    if (!alive(self)) co_return false;
    customPresetActive_ = ok;
    if (!ok)
        Log::warning("⚠️ Windows DDC/CI切换自定义色彩预设失败，继续尝试写入RGB增益");
    const bool gapped = co_await pause(timing::kDdcCiWriteGap);
    if (!gapped) co_return false;
    co_return ok;
}

QCoro::Task<bool> DisplaySettingsController::_setDdcCiVcpFeatureWithRetry(OsdDisplay display, int64_t value,
                                                                          int64_t vcpCode) {
    std::string lastError = "null";
    for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
        try {
            if (co_await displayApi_.setDdcCiVcpFeature(vcpCode, value, display.displayId, display.vendorId,
                                                        display.productId))
                co_return true;
        } catch (const std::exception& e) {
            lastError = e.what();
        }
        // Back off longer after each refusal: a busy scaler answers again after a while.
        const bool backedOff = co_await pause(attempt * timing::kDdcCiWriteGap);
        if (!backedOff) co_return false;
    }
    Log::error("❌ Windows DDC/CI设置失败: vcp=" + hex2(vcpCode) + ", value=" + std::to_string(value) +
               ", error=" + lastError);
    co_return false;
}

// ---- cache --------------------------------------------------------------------

QCoro::Task<void> DisplaySettingsController::saveAllSettingsToCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("💾 保存所有设置到本地缓存...");
    std::string failure;
    try {
        co_await Sp::setInt(sp_keys::kDisplayBrightness, brightness_);
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayContrast, contrast_);
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplaySharpness, sharpness_);
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayBlueLightFilter, blueLightFilter_);
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayColorMode, static_cast<int>(colorMode_));
        if (!alive(self)) co_return;
        co_await Sp::setString(sp_keys::kDisplayRedLevel, doubleText(redLevel_));
        if (!alive(self)) co_return;
        co_await Sp::setString(sp_keys::kDisplayGreenLevel, doubleText(greenLevel_));
        if (!alive(self)) co_return;
        co_await Sp::setString(sp_keys::kDisplayBlueLevel, doubleText(blueLevel_));
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplaySceneMode, static_cast<int>(sceneMode_));
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayAspectRatio, static_cast<int>(aspectRatio_));
        if (!alive(self)) co_return;
        if (hdrMode_) { // an HDR state nobody read or chose stays unknown
            co_await Sp::setInt(sp_keys::kDisplayHdrMode, static_cast<int>(*hdrMode_));
            if (!alive(self)) co_return;
        }
        co_await Sp::setInt(sp_keys::kDisplayGravitySensor, static_cast<int>(gravitySensor_));
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayDcrMode, static_cast<int>(dcrMode_));
        if (!alive(self)) co_return;
        co_await Sp::setInt(sp_keys::kDisplayVolume, volume_);
        if (!alive(self)) co_return;
        co_await Sp::setBool(sp_keys::kDisplayIsMuted, isMuted_);
        if (!alive(self)) co_return;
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
    if (!alive(self)) co_return;
    if (stored) brightness_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayContrast);
    if (!alive(self)) co_return;
    if (stored) contrast_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplaySharpness);
    if (!alive(self)) co_return;
    if (stored) sharpness_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayBlueLightFilter);
    if (!alive(self)) co_return;
    if (stored) blueLightFilter_ = toInt(*stored);
    stored = co_await Sp::getInt(sp_keys::kDisplayColorMode);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplayColorMode, stored, kColorModeCount);
    if (index) colorMode_ = static_cast<ColorMode>(*index);

    double* levels[] = {&redLevel_, &greenLevel_, &blueLevel_};
    const char* levelKeys[] = {sp_keys::kDisplayRedLevel, sp_keys::kDisplayGreenLevel,
                               sp_keys::kDisplayBlueLevel};
    for (size_t i = 0; i < 3; ++i) {
        text = co_await Sp::getString(levelKeys[i]);
        if (!alive(self)) co_return;
        const std::optional<double> level = text ? parseDouble(*text) : std::nullopt;
        if (level) *levels[i] = *level;
    }

    stored = co_await Sp::getInt(sp_keys::kDisplaySceneMode);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplaySceneMode, stored, kSceneModeCount);
    if (index) sceneMode_ = static_cast<SceneMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayAspectRatio);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplayAspectRatio, stored, kAspectRatioCount);
    if (index) aspectRatio_ = static_cast<AspectRatioType>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayHdrMode);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplayHdrMode, stored, kHdrModeCount);
    if (index) hdrMode_ = static_cast<HDRMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayGravitySensor);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplayGravitySensor, stored, kGravitySensorCount);
    if (index) gravitySensor_ = static_cast<GravitySensor>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayDcrMode);
    if (!alive(self)) co_return;
    index = enumIndex(sp_keys::kDisplayDcrMode, stored, kDcrModeCount);
    if (index) dcrMode_ = static_cast<DCRMode>(*index);
    stored = co_await Sp::getInt(sp_keys::kDisplayVolume);
    if (!alive(self)) co_return;
    if (stored) volume_ = toInt(*stored);
    const std::optional<bool> muted = co_await Sp::getBool(sp_keys::kDisplayIsMuted);
    if (!alive(self)) co_return;
    if (muted) isMuted_ = *muted;
    stored = co_await Sp::getInt(sp_keys::kDisplayLanguageCode);
    if (!alive(self)) co_return;
    if (stored) languageCode_ = toInt(*stored);
}

QCoro::Task<void> DisplaySettingsController::loadAllSettingsFromCache() {
    QPointer<DisplaySettingsController> self(this);
    Log::info("📱 从本地缓存加载所有设置...");
    std::string failure;
    try {
        co_await loadFields();
        if (!alive(self)) co_return;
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
    if (alive(self)) update(); // the keys before the broken one were taken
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
}

} // namespace qelmor::app
