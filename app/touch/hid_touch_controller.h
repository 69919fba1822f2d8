#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/core/timing.h"
#include "app/frame/app_controllers.h"
#include "app/model/display_info.h"
#include "app/touch/throttled_printer.h"
#include "app/touch/touch_gesture_recognizer.h"
#include "contracts/monitor_models.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::testing {
struct HidTouchControllerTestApi;
}

namespace qelmor::app {

class PanelBridgeDisplayApi;

// The touch link: follows the known touch monitor and the main display in
// the display list (every 3 s once the first frame is up) so the touch
// coordinates can be mapped onto the monitor, and while auto-connect is on
// and no touch device is connected, tries to connect one every 3 s. The
// Windows build has no connection step, so connected stays false.
//
// What it finds goes to the debug console (each line stamped with the local
// time, repeated lines throttled); disconnecting goes to the app log.
class HidTouchController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home controller")
    Q_PROPERTY(bool autoConnectEnabled READ autoConnectEnabled NOTIFY updated)
    Q_PROPERTY(bool connected READ connected NOTIFY updated)
    Q_PROPERTY(double targetWidth READ targetWidth NOTIFY updated)
    Q_PROPERTY(double targetHeight READ targetHeight NOTIFY updated)
public:
    // The known touch monitor's PnP identity: the companion model.
    static constexpr int64_t kTouchMonitorVendorId = contracts::monitor_models::kCompanion.vendorId;
    static constexpr int64_t kTouchMonitorProductId = contracts::monitor_models::kCompanion.productId;

    // Runs its argument once after the app window's next frame.
    using AfterNextFrame = std::function<void(std::function<void()>)>;
    // One connection attempt; completes at once on Windows.
    using DeviceConnector = std::function<QCoro::Task<void>()>;

    struct Services {
        PanelBridgeDisplayApi& displayApi;
        Scheduler& timers;
        AfterNextFrame afterNextFrame;
        // Default: nothing to connect (the Windows build).
        DeviceConnector connectDevice = {};
        // Where printed lines go, stamped; default: the debug console.
        ThrottledPrinter::Sink print = {};
        // How long a repeated printed text is held back; 0: never.
        Milliseconds repeatedPrintWindow = timing::kRepeatedPrintWindow;
        ThrottledPrinter::Clock clock = &QTime::currentTime;
    };

    explicit HidTouchController(Services services, QObject* parent = nullptr);
    ~HidTouchController() override;

    // Starts the display watching after the next frame (unless closed by then).
    void onInit() override;
    // Stops every timer, drops the recognizer and disconnects.
    void onClose() override;

    bool autoConnectEnabled() const { return autoConnectEnabled_; }
    Q_INVOKABLE void setAutoConnectEnabled(bool enabled);

    bool connected() const { return connected_; }
    const QStringList& deviceList() const { return deviceList_; }
    const std::optional<QString>& deviceName() const { return deviceName_; }
    const std::optional<DisplayInfo>& targetDisplay() const { return targetDisplay_; }
    const std::optional<DisplayInfo>& mainDisplay() const { return mainDisplay_; }
    double targetWidth() const { return targetWidth_; }
    double targetHeight() const { return targetHeight_; }
    const TouchGestureRecognizer* gestureRecognizer() const { return gestureRecognizer_.get(); }
    bool displayMonitoring() const { return displayMonitoring_; }
    bool deviceScanning() const { return deviceScanning_; }
    bool closed() const { return closed_; }

    struct TwoFingerGesture {
        bool scrolling = false;
        bool zooming = false;
        bool rotating = false;
    };
    const TwoFingerGesture& twoFingerGesture() const { return twoFingerGesture_; }
    bool threeFingerSwiping() const { return threeFingerSwiping_; }
    bool gestureActive() const { return gestureActive_; }

    // Both equal and neither NaN: a NaN size never counts as unchanged.
    static bool sameCoordinate(double a, double b);
    static bool sameGeometry(const DisplayInfo& a, const DisplayInfo& b);
    static bool isTouchMonitor(const DisplayInfo& display);
    // "1920x1080 at (0, 0)", values truncated ("nan" where there is no number).
    static std::string describeGeometry(const DisplayInfo& display);

private:
    friend struct testing::HidTouchControllerTestApi;
    // "09:05:03.007" now, local time.
    std::string _getTimestamp() const;
    void _initializeGestureRecognizer();
    QCoro::Task<void> _connectDevice();
    void _startDisplayMonitoring();
    void _startDisplayPolling();
    void _stopDisplayMonitoring();
    QCoro::Task<void> _checkDisplayInfoChanges();
    QCoro::Task<std::vector<DisplayInfo>> _loadDisplayInfos();
    void _updateDisplayInfo(const std::vector<DisplayInfo>& displays);
    void _analyzeDisplayLayout(const std::vector<DisplayInfo>& displays);
    void _configureTargetDisplay(const DisplayInfo& display);
    void _startDeviceScanning();
    void _stopDeviceScanning();
    QCoro::Task<void> _scanTick();
    void _disconnectDevice();
    void _resetAllGestureStates();
    void _resetTwoFingerGestureState();
    void _resetThreeFingerGestureState();

    void print(std::string_view text);
    void log(std::string_view text);

    PanelBridgeDisplayApi& displayApi_;
    Scheduler& timers_;
    AfterNextFrame afterNextFrame_;
    DeviceConnector connectDevice_;
    ThrottledPrinter printer_;
    ThrottledPrinter::Clock clock_;

    bool connected_ = false;
    bool autoConnectEnabled_ = true; // not stored: every start begins with it on
    QStringList deviceList_;
    std::optional<QString> deviceName_;
    std::optional<DisplayInfo> targetDisplay_;
    std::optional<DisplayInfo> mainDisplay_;
    double targetWidth_ = 0.0;
    double targetHeight_ = 0.0;
    std::unique_ptr<TouchGestureRecognizer> gestureRecognizer_;
    TwoFingerGesture twoFingerGesture_;
    bool threeFingerSwiping_ = false;
    bool gestureActive_ = false;
    TimerHandle displayPollingTimer_;
    bool displayMonitoring_ = false;
    TimerHandle deviceScanningTimer_;
    bool deviceScanning_ = false;
    bool closed_ = false;
};

// The touch card's handle on the app's HidTouchController.
class HidTouchControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::HidTouchController* controller READ controller CONSTANT)
public:
    HidTouchControllerHandle() : ControllerHandle(typeid(HidTouchController)) {}
    HidTouchController* controller() { return static_cast<HidTouchController*>(acquired()); }
};

} // namespace qelmor::app
