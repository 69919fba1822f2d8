#include "app/touch/hid_touch_controller.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"

#include <QPointer>

#include <cmath>
#include <cstdio>
#include <exception>

namespace qelmor::app {

namespace {

// A coordinate for a log line: truncated towards zero; "nan" / "inf" where
// there is no integer (a cast would be undefined there).
std::string truncated(double value) {
    if (std::isnan(value)) return "nan";
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return value < 0 ? "-inf" : "inf";
    return std::to_string(static_cast<int64_t>(std::trunc(value)));
}

std::string hexOrUnknown(const std::optional<int64_t>& id) {
    if (!id) return "未知";
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(*id));
    return text;
}

// What a missing touch monitor compares as: id 0, no name, nothing at (0, 0).
DisplayInfo blankDisplay() {
    return DisplayInfo{};
}

} // namespace

HidTouchController::HidTouchController(Services services, QObject* parent)
    : Controller(parent), displayApi_(services.displayApi), timers_(services.timers),
      afterNextFrame_(std::move(services.afterNextFrame)), connectDevice_(std::move(services.connectDevice)),
      printer_(services.timers, services.repeatedPrintWindow,
               services.print ? std::move(services.print) : ThrottledPrinter::Sink(&Log::print),
               services.clock),
      clock_(std::move(services.clock)) {}

HidTouchController::~HidTouchController() = default;

bool HidTouchController::sameCoordinate(double a, double b) {
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

bool HidTouchController::sameGeometry(const DisplayInfo& a, const DisplayInfo& b) {
    return sameCoordinate(a.width, b.width) && sameCoordinate(a.height, b.height) &&
           sameCoordinate(a.x, b.x) && sameCoordinate(a.y, b.y);
}

bool HidTouchController::isTouchMonitor(const DisplayInfo& display) {
    return display.vendorId == kTouchMonitorVendorId && display.productId == kTouchMonitorProductId;
}

std::string HidTouchController::describeGeometry(const DisplayInfo& display) {
    return truncated(display.width) + "x" + truncated(display.height) + " at (" + truncated(display.x) +
           ", " + truncated(display.y) + ")";
}

std::string HidTouchController::_getTimestamp() const {
    return formatTimeOfDay(clock_());
}

void HidTouchController::print(std::string_view text) {
    printer_.print(text);
}

void HidTouchController::log(std::string_view text) {
    Log::info("[" + _getTimestamp() + "] " + std::string(text));
}

// --- lifecycle --------------------------------------------------------------

void HidTouchController::onInit() {
    if (!afterNextFrame_) return;
    afterNextFrame_([self = QPointer<HidTouchController>(this)] {
        if (!self || self->closed_) return;
        self->_initializeGestureRecognizer();
        spawn(self->_connectDevice(), "HidTouchController._connectDevice");
        self->_startDisplayMonitoring();
    });
}

void HidTouchController::onClose() {
    closed_ = true;
    if (gestureRecognizer_) gestureRecognizer_->dispose();
    gestureRecognizer_.reset();
    _resetAllGestureStates();
    _disconnectDevice();
    _stopDisplayMonitoring();
    _stopDeviceScanning();
}

void HidTouchController::_initializeGestureRecognizer() {
    gestureRecognizer_ = std::make_unique<TouchGestureRecognizer>();
    print("✅ 触摸手势识别器已初始化");
}

QCoro::Task<void> HidTouchController::_connectDevice() {
    if (connectDevice_) co_await connectDevice_();
}

// --- display watching -------------------------------------------------------

void HidTouchController::_startDisplayMonitoring() {
    if (displayMonitoring_) return;
    displayMonitoring_ = true;
    print("🖥️ 开始监听显示器变化");
    _startDisplayPolling();
}

void HidTouchController::_startDisplayPolling() {
    displayPollingTimer_.cancel();
    displayPollingTimer_ = timers_.periodic(timing::kDisplayConfigurationCheck, [this] {
        spawn(_checkDisplayInfoChanges(), "HidTouchController._checkDisplayInfoChanges");
    });
}

void HidTouchController::_stopDisplayMonitoring() {
    displayPollingTimer_.cancel();
    if (displayMonitoring_) {
        displayMonitoring_ = false;
        print("🖥️ 已停止监听显示器变化");
    }
}

QCoro::Task<std::vector<DisplayInfo>> HidTouchController::_loadDisplayInfos() {
    co_return co_await displayApi_.getDisplays();
}

QCoro::Task<void> HidTouchController::_checkDisplayInfoChanges() {
    std::vector<DisplayInfo> displays;
    std::string failure;
    try {
        displays = co_await guarded(this, _loadDisplayInfos());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Closed while the plug-in answered: nothing of it is wanted now.
    if (closed_) co_return;
    if (!failure.empty()) {
        print("轮询检查显示器信息失败: " + failure);
        co_return;
    }
    if (targetDisplay_) {
        DisplayInfo current = blankDisplay();
        for (const DisplayInfo& display : displays) {
            if (isTouchMonitor(display)) {
                current = display;
                break;
            }
        }
        if (sameGeometry(current, *targetDisplay_)) co_return;
        print("检测到已知显示器配置变化: " + describeGeometry(*targetDisplay_) + " → " +
              describeGeometry(current));
    }
    _updateDisplayInfo(displays);
}

void HidTouchController::_updateDisplayInfo(const std::vector<DisplayInfo>& displays) {
    const DisplayInfo* mainCandidate = nullptr;
    const DisplayInfo* targetCandidate = nullptr;
    for (const DisplayInfo& display : displays) {
        print("🖥️ 显示器: " + display.toString());
        if (display.isMain) mainCandidate = &display;
        if (isTouchMonitor(display)) targetCandidate = &display;
    }

    bool changed = false;
    if (targetCandidate != nullptr && (!targetDisplay_ || !sameGeometry(*targetCandidate, *targetDisplay_))) {
        targetDisplay_ = *targetCandidate;
        targetWidth_ = targetCandidate->width;
        targetHeight_ = targetCandidate->height;
        changed = true;
    }
    if (mainCandidate != nullptr && (!mainDisplay_ || mainDisplay_->displayId != mainCandidate->displayId)) {
        mainDisplay_ = *mainCandidate;
        changed = true;
    } else if (!changed) {
        print("显示器信息无实际变化");
        return;
    }

    _analyzeDisplayLayout(displays);
    if (targetDisplay_) _configureTargetDisplay(*targetDisplay_);
    print("显示器配置更新完成，触摸坐标映射已重新配置");
    update();
}

void HidTouchController::_analyzeDisplayLayout(const std::vector<DisplayInfo>& displays) {
    print("📊 显示器布局分析: 共 " + std::to_string(displays.size()) + " 个显示器");
    for (size_t i = 0; i < displays.size(); ++i) {
        const DisplayInfo& display = displays[i];
        print("  显示器 " + std::to_string(i + 1) + ": ID=" + std::to_string(display.displayId) +
              ", 分辨率=" + truncated(display.width) + "x" + truncated(display.height) + ", 位置=(" +
              truncated(display.x) + ", " + truncated(display.y) +
              "), 主显示器=" + (display.isMain ? "是" : "否") + ", 厂商ID=" + hexOrUnknown(display.vendorId) +
              ", 产品ID=" + hexOrUnknown(display.productId) +
              (isTouchMonitor(display) ? " ← 已知触摸显示器" : ""));
    }
    if (mainDisplay_)
        print("✅ 主显示器: ID=" + std::to_string(mainDisplay_->displayId) + ", " + mainDisplay_->displayName);
    else
        print("⚠️ 警告: 未找到主显示器！");
}

void HidTouchController::_configureTargetDisplay(const DisplayInfo& display) {
    print("🎯 触摸坐标映射参数: 显示器ID=" + std::to_string(display.displayId) +
          ", 分辨率=" + truncated(display.width) + "x" + truncated(display.height) + ", 位置=(" +
          truncated(display.x) + ", " + truncated(display.y) + ")");
}

// --- device scanning --------------------------------------------------------

void HidTouchController::_startDeviceScanning() {
    if (deviceScanning_) {
        print("定时扫描已在运行，跳过启动");
        return;
    }
    if (connected_) {
        print("设备已连接，无需启动定时扫描");
        return;
    }
    if (!autoConnectEnabled_) {
        print("自动连接已关闭，不启动定时扫描");
        return;
    }
    deviceScanningTimer_.cancel();
    deviceScanningTimer_ = timers_.periodic(timing::kTouchDeviceScan,
                                            [this] { spawn(_scanTick(), "HidTouchController.deviceScan"); });
    deviceScanning_ = true;
    print("🔍 开始定时扫描触摸设备");
}

QCoro::Task<void> HidTouchController::_scanTick() {
    if (!autoConnectEnabled_) {
        print("自动连接已关闭，停止设备扫描");
        _stopDeviceScanning();
        co_return;
    }
    if (connected_) {
        print("设备已连接，停止定时扫描");
        _stopDeviceScanning();
        co_return;
    }
    co_await _connectDevice();
}

void HidTouchController::_stopDeviceScanning() {
    if (!deviceScanning_) return;
    deviceScanningTimer_.cancel();
    deviceScanning_ = false;
    print("🔍 已停止定时扫描触摸设备");
}

void HidTouchController::_disconnectDevice() {
    deviceList_.clear();
    connected_ = false;
    deviceName_.reset();
    _resetAllGestureStates();
    log(std::string("🔌 触摸设备已断开，自动连接: ") + (autoConnectEnabled_ ? "开启" : "关闭"));
    if (autoConnectEnabled_) _startDeviceScanning();
    update();
}

void HidTouchController::setAutoConnectEnabled(bool enabled) {
    autoConnectEnabled_ = enabled;
    if (enabled) {
        if (connected_)
            print("设备已连接，无需额外操作");
        else
            _startDeviceScanning();
    } else {
        _stopDeviceScanning();
        if (connected_) _disconnectDevice();
    }
    update();
}

// --- gesture state ----------------------------------------------------------

void HidTouchController::_resetAllGestureStates() {
    _resetTwoFingerGestureState();
    _resetThreeFingerGestureState();
    gestureActive_ = false;
}

void HidTouchController::_resetTwoFingerGestureState() {
    twoFingerGesture_ = TwoFingerGesture{};
}

void HidTouchController::_resetThreeFingerGestureState() {
    threeFingerSwiping_ = false;
}

} // namespace qelmor::app
