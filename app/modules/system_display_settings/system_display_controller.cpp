#include "app/modules/system_display_settings/system_display_controller.h"

#include "app/core/listed_displays.h"
#include "app/core/log.h"
#include "app/core/process_launcher.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/model/monitor_info.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/system_display_settings/display_layout.h"
#include "app/modules/system_display_settings/selection_memory.h"
#include "app/panel_bridge/panel_bridge_display_api.h"
#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"

#include <QDateTime>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace qelmor::app {

namespace {

namespace tuner_key = contracts::display_tuner::key;

std::string idText(int64_t id) {
    return std::to_string(id);
}

std::string numberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

constexpr const char16_t* kDisplaySettingsPage = u"ms-settings:display";
constexpr const char16_t* kExplorerProgram = u"explorer.exe";
constexpr const char16_t* kShellProgram = u"cmd";
constexpr const char16_t* kShellRunAndExit = u"/c";
constexpr const char16_t* kShellStart = u"start";
constexpr const char* kOpenSettingsFailure = "Failed to open Windows display settings";

const char* lifecycleName(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::detached:
        return "detached";
    case AppLifecycleState::resumed:
        return "resumed";
    case AppLifecycleState::inactive:
        return "inactive";
    case AppLifecycleState::hidden:
        return "hidden";
    case AppLifecycleState::paused:
        break;
    }
    return "paused";
}

AppLifecycleState fromQtState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        break;
    }
    return AppLifecycleState::paused;
}

} // namespace

SystemDisplayController::SystemDisplayController(SystemDisplayServices services, QObject* parent)
    : Controller(parent), services_(std::move(services)),
      selectionMemory_(services_.selectionMemory != nullptr ? *services_.selectionMemory : storedSelection_),
      notices_(services_.scheduler), colorProfiles_(services_.displayTuner),
      modes_(services_.displayTuner, [this] { return nameContext(); }),
      rotationSync_({services_.panelBridge, services_.displayMode, services_.scheduler,
                     [&home = services_.home] { return home.getDisplayInfo(); }}) {
    connect(&modes_, &ModeCatalogue::resolutionsChanged, this, [this] {
        publishListedDisplays();
        emit resolutionsChanged();
    });
    connect(&modes_, &ModeCatalogue::refreshRatesChanged, this, [this] {
        publishListedDisplays();
        emit refreshRatesChanged();
    });
    connect(&colorProfiles_, &ColorProfileCatalogue::changed, this, [this] {
        publishListedDisplays();
        emit colorProfileChanged();
    });
    connect(&notices_, &PageNotice::shown, this, &SystemDisplayController::notice);
    connect(&notices_, &PageNotice::currentNoticeChanged, this, [this] {
        publishListedDisplays();
        emit currentNoticeChanged();
    });
}

void SystemDisplayController::publishListedDisplays() {
    std::vector<std::optional<int64_t>> vendors = displayVendorIds();
    if (!published_ || vendors != publishedVendorIds_) {
        published_ = true;
        publishedVendorIds_ = vendors;
        services_.listedDisplays.publish(std::move(vendors));
    }
}

void SystemDisplayController::notify() {
    publishListedDisplays();
    update();
}

SystemDisplayController::~SystemDisplayController() = default;

void SystemDisplayController::onInit() {
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycleConnection_ =
            connect(application, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { didChangeAppLifecycleState(fromQtState(state)); });
    }
    _startPeriodicDisplayCheck();
    spawn(loadDisplayInfo(), "loadDisplayInfo");
}

void SystemDisplayController::onClose() {
    disconnect(lifecycleConnection_);
    displayCheckTimer_.cancel();
}

void SystemDisplayController::_startPeriodicDisplayCheck() {
    displayCheckTimer_ = services_.scheduler.periodic(kDisplayCheckInterval, [this] {
        spawn(_checkAndRefreshDisplayConfig(), "display configuration check");
    });
}

bool SystemDisplayController::chineseUi() const {
    return services_.isChineseUi && services_.isChineseUi();
}

NameContext SystemDisplayController::nameContext() const {
    return NameContext{selectedDisplay_, chineseUi()};
}

void SystemDisplayController::showNotice(const char* titleKey, const char* messageKey, bool isError,
                                         int durationMs) {
    notices_.show(titleKey, messageKey, isError, durationMs);
}

void SystemDisplayController::dismissNotice() {
    notices_.dismiss();
}

std::vector<std::optional<int64_t>> SystemDisplayController::displayVendorIds() const {
    std::vector<std::optional<int64_t>> vendors;
    for (const DisplayInfo& display : displays_)
        vendors.push_back(display.vendorId);
    return vendors;
}

// ---- inventory and selection

QCoro::Task<SystemDisplayController::SelectionOutcome> SystemDisplayController::applySelectionRule() {
    QPointer<SystemDisplayController> self(this);
    std::vector<DisplayInfo> list = co_await services_.home.getDisplayInfo();
    if (!self) co_return SelectionOutcome{};
    const std::optional<int64_t> cached = co_await selectionMemory_.load();
    if (!self) co_return SelectionOutcome{};
    const std::optional<int64_t> wanted =
        cached ? cached
               : (selectedDisplay_ ? std::optional<int64_t>(selectedDisplay_->displayId) : std::nullopt);
    displays_ = std::move(list);
    co_await _ensureForcedSecondaryDisplayRotation();
    if (!self) co_return SelectionOutcome{};

    SelectionOutcome outcome{cached, false};
    if (!wanted || displays_.empty()) {
        selectedDisplay_ = displays_.empty() ? std::nullopt : std::optional<DisplayInfo>(displays_.front());
        outcome.chosenByDefault = !wanted && selectedDisplay_.has_value();
    } else {
        const auto found = std::find_if(displays_.begin(), displays_.end(), [&](const DisplayInfo& display) {
            return display.displayId == *wanted;
        });
        // A stored id that matches nothing stays stored: the display may come back.
        selectedDisplay_ = found != displays_.end() ? *found : displays_.front();
    }
    currentRotation_ = selectedDisplay_ ? selectedDisplay_->rotation : 0;
    co_return outcome;
}

QCoro::Task<void> SystemDisplayController::loadDisplayInfo() {
    QPointer<SystemDisplayController> self(this);
    isLoading_ = true;
    notify();
    try {
        const SelectionOutcome outcome = co_await applySelectionRule();
        if (!self) co_return;
        Log::info("loadDisplayInfo: " + toString(displays_));
        if (outcome.chosenByDefault)
            Log::info("使用默认显示器选择: ID " + idText(selectedDisplay_->displayId));
        if (outcome.cachedId && selectedDisplay_ && selectedDisplay_->displayId == *outcome.cachedId)
            Log::info("成功恢复缓存的显示器选择: ID " + idText(*outcome.cachedId));
        co_await _syncWindowsDisplayRotationFromDdcCi();
        if (!self) co_return;
        if (selectedDisplay_) startCatalogueLoaders(selectedDisplay_->displayId);
        notify();
        std::string signature = co_await _getDisplayConfigHash();
        if (!self) co_return;
        displayConfigHash_ = std::move(signature);
    } catch (const std::exception& error) {
        if (!self) co_return;
        Log::error(std::string("加载显示器信息失败: ") + error.what());
        showNotice("notice_load_failed", "notice_display_info_failed", true, 3000);
    }
    if (!self) co_return;
    isLoading_ = false;
    notify();
}

void SystemDisplayController::startCatalogueLoaders(int64_t displayId) {
    spawn(loadColorProfileInfo(displayId), "loadColorProfileInfo");
    spawn(loadResolutions(), "loadResolutions");
    spawn(loadRefreshRates(), "loadRefreshRates");
}

void SystemDisplayController::clearCatalogues() {
    // Loaders still running for a display that went must not refill them.
    colorProfiles_.clear();
    modes_.clear();
}

QCoro::Task<void> SystemDisplayController::_silentRefreshDisplayInfo() {
    QPointer<SystemDisplayController> self(this);
    try {
        co_await applySelectionRule();
        if (!self) co_return;
        if (!selectedDisplay_) {
            clearCatalogues();
        } else {
            // Started together, awaited together.
            QCoro::Task<void> profile = refreshColorProfileInfo();
            QCoro::Task<void> modes = loadResolutions();
            QCoro::Task<void> rates = loadRefreshRates();
            co_await std::move(profile);
            co_await std::move(modes);
            co_await std::move(rates);
            if (!self) co_return;
        }
        notify();
    } catch (const std::exception& error) {
        if (!self) co_return;
        Log::error(std::string("静默刷新显示器信息失败: ") + error.what());
        notify();
    }
}

void SystemDisplayController::selectDisplay(DisplayInfo display) {
    if (selectedDisplay_ && selectedDisplay_->displayId == display.displayId) return;
    selectedDisplay_ = display;
    currentRotation_ = display.rotation;
    spawn(_cacheSelectedDisplayId(display.displayId), "_cacheSelectedDisplayId");
    startCatalogueLoaders(display.displayId);
    notify();
}

QCoro::Task<void> SystemDisplayController::_cacheSelectedDisplayId(int64_t displayId) {
    // Only the log follows the write: nothing here touches the controller afterwards.
    SelectionMemory& memory = selectionMemory_;
    try {
        const bool stored = co_await memory.store(displayId);
        if (!stored) throw std::runtime_error("the preference was not persisted");
        Log::info("已缓存显示器选择: ID " + idText(displayId));
    } catch (const std::exception& error) {
        Log::error(std::string("缓存显示器ID失败: ") + error.what());
    }
}

QCoro::Task<void> SystemDisplayController::refreshAfterSettings() {
    const bool awake = co_await services_.scheduler.sleep(kRefreshAfterSettingsDelay, this);
    if (!awake) co_return;
    QPointer<SystemDisplayController> self(this);
    co_await loadDisplayInfo();
    if (!self) co_return;
    notify();
}

void SystemDisplayController::didChangeAppLifecycleState(AppLifecycleState state) {
    Log::info(std::string("应用生命周期状态变化: ") + lifecycleName(state));
    if (state != AppLifecycleState::resumed) return;
    Log::info("应用从后台恢复，检查显示器配置是否有变化");
    spawn(_checkAndRefreshDisplayConfig(), "display configuration check");
}

QCoro::Task<std::string> SystemDisplayController::_getDisplayConfigHash() {
    QPointer<SystemDisplayController> self(this);
    try {
        const std::vector<DisplayInfo> list = co_await services_.home.getDisplayInfo();
        std::string joined;
        for (const DisplayInfo& display : list) {
            if (!joined.empty()) joined += "|";
            joined += idText(display.displayId) + "-" + numberText(display.x) + "-" + numberText(display.y) +
                      "-" + numberText(display.width) + "-" + numberText(display.height) + "-" +
                      std::to_string(display.rotation) + "-" + (display.isMain ? "true" : "false");
        }
        co_return std::to_string(std::hash<std::string>{}(joined));
    } catch (const std::exception& error) {
        Log::error(std::string("获取显示器配置哈希值失败: ") + error.what());
    }
    int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (self) {
        now = std::max(now, lastFailureSignature_ + 1);
        lastFailureSignature_ = now;
    }
    co_return std::to_string(now);
}

QCoro::Task<void> SystemDisplayController::_checkAndRefreshDisplayConfig() {
    QPointer<SystemDisplayController> self(this);
    try {
        const bool rotated = co_await _syncWindowsDisplayRotationFromDdcCi();
        if (!self) co_return;
        if (rotated) {
            std::string signature = co_await _getDisplayConfigHash();
            if (!self) co_return;
            displayConfigHash_ = std::move(signature);
            co_await _silentRefreshDisplayInfo();
            co_return;
        }
        std::string signature = co_await _getDisplayConfigHash();
        if (!self) co_return;
        if (!displayConfigHash_ || signature != *displayConfigHash_) {
            Log::info("检测到显示器配置变化，自动刷新界面");
            displayConfigHash_ = std::move(signature);
            co_await _silentRefreshDisplayInfo();
        }
    } catch (const std::exception& error) {
        Log::error(std::string("检查显示器配置变化时发生错误: ") + error.what());
    }
}

// ---- rotation

QCoro::Task<void> SystemDisplayController::setDisplayRotation(int64_t displayId, int rotation) {
    QPointer<SystemDisplayController> self(this);
    const std::string what = idText(displayId) + " 旋转到 " + std::to_string(rotation) + "°";
    Log::info("开始设置显示器 " + what);
    try {
        const bool applied = co_await services_.panelBridge.setDisplayRotation(displayId, rotation);
        if (!self) co_return;
        if (!applied) {
            Log::warning("Windows显示器 " + what + " 失败");
            co_return;
        }
        currentRotation_ = rotation;
        notify();
        co_await refreshAfterSettings();
        Log::info("Windows显示器 " + what + " 成功");
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器旋转失败: ") + error.what());
    }
}

QCoro::Task<bool> SystemDisplayController::_syncWindowsDisplayRotationFromDdcCi() {
    QPointer<SystemDisplayController> self(this);
    std::optional<RotationSync::Synced> synced = co_await rotationSync_.syncFromDdcCi(displays_);
    if (!self || !synced) co_return false;
    displays_ = std::move(synced->displays);
    if (!displays_.empty()) {
        const int64_t lastSynced = synced->lastSyncedId;
        const auto found = std::find_if(displays_.begin(), displays_.end(), [&](const DisplayInfo& display) {
            return display.displayId == lastSynced;
        });
        if (found != displays_.end())
            selectedDisplay_ = *found;
        else if (!selectedDisplay_)
            selectedDisplay_ = displays_.front();
    }
    currentRotation_ = selectedDisplay_ ? selectedDisplay_->rotation : 0;
    co_return true;
}

QCoro::Task<void> SystemDisplayController::_ensureForcedSecondaryDisplayRotation() {
    QPointer<SystemDisplayController> self(this);
    std::optional<std::vector<DisplayInfo>> fresh = co_await rotationSync_.forcePortraitPanel(displays_);
    if (self && fresh) displays_ = std::move(*fresh);
}

// ---- resolution and refresh rate

QCoro::Task<void> SystemDisplayController::runChange(QCoro::Task<void> change) {
    QPointer<SystemDisplayController> self(this);
    ++changesRunning_;
    notify();
    co_await std::move(change);
    if (!self) co_return;
    --changesRunning_;
    notify();
}

QCoro::Task<void> SystemDisplayController::setDisplayResolution(int64_t displayId, int64_t width,
                                                                int64_t height) {
    QPointer<SystemDisplayController> self(this);
    notify();
    try {
        const ModeMap current = co_await services_.displayTuner.getDisplayResolution(displayId);
        if (!self) co_return;
        const std::optional<double> currentRate = numberIn(current, tuner_key::kRefreshRate);
        // Windows refuses a size at a rate it does not offer (DISP_CHANGE_BADMODE):
        // ask for the nearest rate the new size has.
        const std::vector<ModeMap> modes = co_await services_.displayTuner.getAvailableResolutions(displayId);
        if (!self) co_return;
        const double rate =
            refreshRateForSize(modes, width, height, currentRate).value_or(currentRate.value_or(0));
        const std::string mode =
            std::to_string(width) + "x" + std::to_string(height) + "@" + numberText(rate);
        Log::info("设置显示器分辨率: " + mode);
        const bool applied =
            co_await services_.displayTuner.setDisplayResolution(displayId, width, height, rate);
        if (!self) co_return;
        if (!applied) {
            Log::warning("设置显示器分辨率未成功: " + mode);
            resolutionRefused();
            co_return;
        }
        co_await refreshAfterSettings();
        if (!self) co_return;
        co_await refreshResolutions();
    } catch (const std::exception& error) {
        if (!self) co_return;
        Log::error(std::string("设置显示器分辨率失败: ") + error.what());
        resolutionRefused();
    }
}

void SystemDisplayController::resolutionRefused() {
    // The code Windows gave stays in the log: the user is told what to do.
    showNotice("resolution_refused_title", "resolution_refused_message", true, kRefusedNoticeMs);
}

QCoro::Task<void> SystemDisplayController::setDisplayRefreshRate(int64_t displayId, double refreshRate) {
    QPointer<SystemDisplayController> self(this);
    try {
        const ModeMap current = co_await services_.displayTuner.getDisplayResolution(displayId);
        if (!self) co_return;
        const std::optional<double> width = numberIn(current, tuner_key::kWidth);
        const std::optional<double> height = numberIn(current, tuner_key::kHeight);
        if (!width || !height) throw ModeFormatError("the current mode has no size");
        const bool applied = co_await services_.displayTuner.setDisplayResolution(
            displayId, truncatedSide(*width), truncatedSide(*height), refreshRate);
        if (!self) co_return;
        if (!applied) {
            Log::warning("设置显示器刷新率未成功: " + std::to_string(refreshRate) + " Hz");
            showNotice("notice_setting_failed", "notice_refresh_rate_failed", true, 3000);
            co_return;
        }
        co_await refreshAfterSettings();
        if (!self) co_return;
        co_await refreshRefreshRates();
    } catch (const std::exception& error) {
        if (!self) co_return;
        Log::error(std::string("设置显示器刷新率失败: ") + error.what());
        showNotice("notice_setting_failed", "notice_refresh_rate_failed", true, 3000);
    }
}

// ---- colour profile

QCoro::Task<void> SystemDisplayController::refreshColorProfileInfo() {
    if (!selectedDisplay_) co_return;
    co_await loadColorProfileInfo(selectedDisplay_->displayId);
}

QCoro::Task<void> SystemDisplayController::loadColorProfileInfo(int64_t displayId) {
    if (!selectedDisplay_ || selectedDisplay_->displayId != displayId) co_return;
    co_await colorProfiles_.load(displayId);
}

QCoro::Task<void> SystemDisplayController::setDisplayColorSpace(int64_t displayId,
                                                                std::string colorSpaceName) {
    QPointer<SystemDisplayController> self(this);
    try {
        const bool applied = co_await services_.displayTuner.setDisplayColorSpace(displayId, colorSpaceName);
        if (!self || !applied) co_return;
        co_await refreshAfterSettings();
        if (!self) co_return;
        co_await refreshColorProfileInfo();
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器色彩空间失败: ") + error.what());
    }
}

// ---- Windows display settings

namespace {

// explorer.exe opens the settings page but exits with 1 even when it did;
// cmd's start is the fallback (its first quoted argument is the window title).
QCoro::Task<bool> launchDisplaySettings(ProcessLauncher& processes) {
    std::vector<std::u16string> explorerArguments;
    explorerArguments.emplace_back(kDisplaySettingsPage);
    const ProcessOutcome explorer =
        co_await processes.run(std::u16string(kExplorerProgram), std::move(explorerArguments));
    if (explorer.started && explorer.exitCode == 0) co_return true;
    std::vector<std::u16string> shellArguments;
    shellArguments.emplace_back(kShellRunAndExit);
    shellArguments.emplace_back(kShellStart);
    shellArguments.emplace_back();
    shellArguments.emplace_back(kDisplaySettingsPage);
    const ProcessOutcome shell =
        co_await processes.run(std::u16string(kShellProgram), std::move(shellArguments));
    co_return shell.started&& shell.exitCode == 0;
}

} // namespace

void SystemDisplayController::settingsOpened(bool opened, const std::string& error) {
    if (opened) {
        showNotice("notice_system_settings", "notice_opening_display_settings", false, 2000);
        return;
    }
    Log::error("打开系统设置失败: " + error);
    showNotice("notice_open_failed", "notice_open_settings_failed", true, 5000);
}

QCoro::Task<void> SystemDisplayController::openSystemDisplaySettings() {
    if (isOpeningSettings_) co_return;
    QPointer<SystemDisplayController> self(this);
    isOpeningSettings_ = true;
    notify();
    bool opened = false;
    std::string error = kOpenSettingsFailure;
    try {
        opened = co_await launchDisplaySettings(services_.processes);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (!self) co_return;
    settingsOpened(opened, error);
    isOpeningSettings_ = false;
    notify();
}

// ---- for the page

QVariantList SystemDisplayController::displaysForView() const {
    QVariantList list;
    const bool chinese = chineseUi();
    for (const DisplayInfo& display : displays_) {
        list.append(QVariantMap{
            {QStringLiteral("displayId"), QVariant::fromValue<qlonglong>(display.displayId)},
            {QStringLiteral("name"), QString::fromStdString(display.getDisplayName(chinese))},
            {QStringLiteral("isMain"), display.isMain},
            {QStringLiteral("isSelected"),
             selectedDisplay_ && selectedDisplay_->displayId == display.displayId},
            {QStringLiteral("isPortraitPanel"), display.isPortraitPanel()},
        });
    }
    return list;
}

QVariantMap SystemDisplayController::selectedDisplayForView() const {
    if (!selectedDisplay_) return {};
    return QVariantMap{
        {QStringLiteral("displayId"), QVariant::fromValue<qlonglong>(selectedDisplay_->displayId)},
        {QStringLiteral("name"), QString::fromStdString(selectedDisplay_->getDisplayName(chineseUi()))},
        {QStringLiteral("rotation"), selectedDisplay_->rotation},
        {QStringLiteral("isMain"), selectedDisplay_->isMain},
    };
}

QString SystemDisplayController::rotationMode() const {
    if (!selectedDisplay_) return QStringLiteral("hidden");
    // The portrait panel is never primary, so the two cases never meet.
    if (selectedDisplay_->vendorId == kPortraitPanelVendorId &&
        selectedDisplay_->productId == kPortraitPanelProductId)
        return QStringLiteral("readOnly");
    if (selectedDisplay_->isMain) return QStringLiteral("hidden");
    return QStringLiteral("selector");
}

QVariantList SystemDisplayController::layoutRects(double width, double height) const {
    QVariantList rects;
    const std::optional<LayoutBounds> bounds = layoutBounds(displays_);
    if (!bounds) return rects;
    const LayoutPlacement placement = placeLayout(*bounds, width, height);
    const QVariantList views = displaysForView();
    for (qsizetype i = 0; i < views.size(); ++i) {
        const LayoutRect rect = placement.rectOf(displays_[static_cast<size_t>(i)]);
        QVariantMap tile = views[i].toMap();
        tile.insert(QStringLiteral("index"), static_cast<int>(i));
        tile.insert(QStringLiteral("x"), rect.left);
        tile.insert(QStringLiteral("y"), rect.top);
        tile.insert(QStringLiteral("width"), rect.width);
        tile.insert(QStringLiteral("height"), rect.height);
        rects.append(tile);
    }
    return rects;
}

int SystemDisplayController::displayIndexAt(double width, double height, double x, double y) const {
    const std::optional<size_t> index = displayAt(displays_, width, height, x, y);
    return index ? static_cast<int>(*index) : -1;
}

void SystemDisplayController::selectDisplayAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= displays_.size()) return;
    selectDisplay(displays_[static_cast<size_t>(index)]);
}

void SystemDisplayController::chooseResolution(int index) {
    if (!selectedDisplay_ || index < 0 || static_cast<size_t>(index) >= resolutions().size()) return;
    if (currentResolutionIndex() && *currentResolutionIndex() == index) return;
    const ResolutionEntry& entry = resolutions()[static_cast<size_t>(index)];
    spawn(runChange(setDisplayResolution(selectedDisplay_->displayId, entry.width, entry.height)),
          "setDisplayResolution");
}

void SystemDisplayController::chooseRefreshRate(double rate) {
    if (!selectedDisplay_ || !std::isfinite(rate) || rate <= 0) return;
    if (currentRefreshRate() && *currentRefreshRate() == rate) return;
    spawn(runChange(setDisplayRefreshRate(selectedDisplay_->displayId, rate)), "setDisplayRefreshRate");
}

void SystemDisplayController::chooseRotation(int rotation) {
    if (rotationMode() != QLatin1String("selector") || rotation == currentRotation_) return;
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return;
    spawn(runChange(setDisplayRotation(selectedDisplay_->displayId, rotation)), "setDisplayRotation");
}

void SystemDisplayController::chooseColorSpace(const QString& name) {
    if (!selectedDisplay_ || name.toStdString() == currentColorProfileName()) return;
    spawn(runChange(setDisplayColorSpace(selectedDisplay_->displayId, name.toStdString())),
          "setDisplayColorSpace");
}

void SystemDisplayController::openSettings() {
    spawn(openSystemDisplaySettings(), "openSystemDisplaySettings");
}

} // namespace qelmor::app
