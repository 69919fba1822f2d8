/*
 * Ties the display inventory, the mode and colour catalogues, rotation sync, notices and the
 * settings launcher together for the page. A load reads the list, settles the selection, syncs
 * rotation, starts the catalogue loaders and stores a configuration hash. When the inventory
 * reports a check as due, a new hash is compared with the stored one and a difference refreshes
 * the page without the loading state. Choices from the page are validated and spawned as
 * coroutines, and a change that was applied is followed by a delayed reload.
 */
#include "app/modules/system_display_settings/system_display_controller.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/model/monitor_info.h"
#include "app/modules/system_display_settings/selection_memory.h"
#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qelmor::app {

namespace {

namespace tuner_key = contracts::display_tuner::key;

std::string idText(int64_t id) {
    return std::to_string(id);
}

std::string numberText(double value) {
    char text[64];
    // 17 significant digits are enough to tell any two doubles apart, and %g drops trailing zeros:
    // 60 prints as 60, while 0.1 prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

// The parameter is moved into services_, so the other initialisers read services_ and not the
// parameter. Members are initialised in declaration order, so services_ has to be declared before
// those that use it. The stored preference serves as the selection memory when the services bring
// none.
SystemDisplayController::SystemDisplayController(SystemDisplayServices services, QObject* parent)
    : Controller(parent), services_(std::move(services)),
      selectionMemory_(services_.selectionMemory != nullptr ? *services_.selectionMemory : storedSelection_),
      inventory_({[&displays = services_.panelBridge] { return displays.getDisplays(); }, services_.scheduler,
                  services_.listedDisplays, services_.isChineseUi}),
      notices_(services_.scheduler), colorProfiles_(services_.displayTuner),
      modes_(services_.displayTuner, [this] { return inventory_.nameContext(); }),
      rotationSync_({services_.panelBridge, services_.displayMode, services_.scheduler,
                     [&displays = services_.panelBridge] { return displays.getDisplays(); }}),
      settingsLauncher_(services_.processes, notices_) {
    connect(&inventory_, &DisplayInventory::changed, this, &SystemDisplayController::update);
    connect(&inventory_, &DisplayInventory::checkDue, this,
            [this] { spawn(_checkAndRefreshDisplayConfig(), "display configuration check"); });
    // The forwarding slots from here on publish the listed displays first and emit second, so a
    // listener reacting to the signal comes after the publication.
    connect(&settingsLauncher_, &SettingsLauncher::openingChanged, this, [this] {
        publishListedDisplays();
        emit openingSettingsChanged();
    });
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

// Also called after changes to state held outside the inventory, such as currentRotation_.
void SystemDisplayController::notify() {
    inventory_.announce();
}

SystemDisplayController::~SystemDisplayController() = default;

void SystemDisplayController::onInit() {
    // Until the first load has stored a hash, a check that comes due finds none and treats the
    // configuration as changed.
    inventory_.startChecks();
    spawn(loadDisplayInfo(), "loadDisplayInfo");
}

void SystemDisplayController::onClose() {
    inventory_.stopChecks();
}

void SystemDisplayController::showNotice(const char* titleKey, const char* messageKey, bool isError,
                                         int durationMs) {
    notices_.show(titleKey, messageKey, isError, durationMs);
}

void SystemDisplayController::dismissNotice() {
    notices_.dismiss();
}

// ---- inventory and selection

QCoro::Task<SystemDisplayController::SelectionOutcome> SystemDisplayController::applySelectionRule() {
    // The list and the stored id are both read before anything is assigned, so a failure of either
    // leaves the previous displays and selection in place.
    std::vector<DisplayInfo> list = co_await guarded(this, inventory_.read());
    const std::optional<int64_t> cached = co_await guarded(this, selectionMemory_.load());
    // The stored id wins over the current selection: with 7 stored and 5 selected, 7 is looked
    // for. It is worked out before the list is replaced.
    const std::optional<int64_t> wanted =
        cached ? cached
               : (selectedDisplay() ? std::optional<int64_t>(selectedDisplay()->displayId) : std::nullopt);
    inventory_.setDisplays(std::move(list));
    // This may replace the list with one read back after a turn, so it has to come before the
    // search below, whose result would otherwise carry the old rotation.
    co_await guarded(this, _ensureForcedSecondaryDisplayRotation());

    SelectionOutcome outcome{cached, false};
    if (!wanted || displays().empty()) {
        inventory_.setSelected(displays().empty() ? std::nullopt
                                                  : std::optional<DisplayInfo>(displays().front()));
        // True only when there was no id to look for and a first display existed. An id that was
        // wanted while the list is empty clears the selection and leaves this false.
        outcome.chosenByDefault = !wanted && selectedDisplay().has_value();
    } else {
        const auto found =
            std::find_if(displays().begin(), displays().end(),
                         [&](const DisplayInfo& display) { return display.displayId == *wanted; });
        // A stored id that matches nothing stays stored: the display may come back.
        inventory_.setSelected(found != displays().end() ? *found : displays().front());
    }
    // Follows whichever display ended up selected; 0 when there is none.
    currentRotation_ = selectedDisplay() ? selectedDisplay()->rotation : 0;
    co_return outcome;
}

QCoro::Task<void> SystemDisplayController::loadDisplayInfo() {
    inventory_.setLoading(true);
    notify();
    try {
        const SelectionOutcome outcome = co_await guarded(this, applySelectionRule());
        Log::info("loadDisplayInfo: " + toString(displays()));
        if (outcome.chosenByDefault)
            Log::info("使用默认显示器选择: ID " + idText(selectedDisplay()->displayId));
        // Success is logged only if the stored display is really the selected one. When it is
        // absent and the first display took its place, neither selection message appears.
        if (outcome.cachedId && selectedDisplay() && selectedDisplay()->displayId == *outcome.cachedId)
            Log::info("成功恢复缓存的显示器选择: ID " + idText(*outcome.cachedId));
        // Runs before the loaders start because a sync can replace the list and move the selection
        // to the display it turned.
        co_await guarded(this, _syncWindowsDisplayRotationFromDdcCi());
        if (selectedDisplay()) startCatalogueLoaders(selectedDisplay()->displayId);
        notify();
        // Taken after the rotation work, so a turn made by this load is already part of the stored
        // hash and is not found as a change by the next check.
        std::string signature = co_await guarded(this, _getDisplayConfigHash());
        inventory_.setConfigHash(std::move(signature));
    } catch (const std::exception& error) {
        Log::error(std::string("加载显示器信息失败: ") + error.what());
        showNotice("notice_load_failed", "notice_display_info_failed", true, 3000);
    }
    // Reached after success and after a caught failure, so the page does not stay in its loading
    // state.
    inventory_.setLoading(false);
    notify();
}

// The loaders are spawned, not awaited, so the caller goes on while they run and each catalogue
// announces its own results. The display must already be selected, since loadColorProfileInfo
// ignores an id that is not.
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

// Shares the selection rule with loadDisplayInfo but leaves the loading flag alone and reports a
// failure to the log only, as nobody asked for this refresh.
QCoro::Task<void> SystemDisplayController::_silentRefreshDisplayInfo() {
    try {
        co_await guarded(this, applySelectionRule());
        if (!selectedDisplay()) {
            clearCatalogues();
        } else {
            // The new list shows at once; its catalogues follow as they come.
            notify();
            // Started together, awaited together.
            QCoro::Task<void> profile = refreshColorProfileInfo();
            QCoro::Task<void> modes = loadResolutions();
            QCoro::Task<void> rates = loadRefreshRates();
            co_await guarded(this, std::move(profile));
            co_await guarded(this, std::move(modes));
            co_await guarded(this, std::move(rates));
        }
        notify();
    } catch (const std::exception& error) {
        Log::error(std::string("静默刷新显示器信息失败: ") + error.what());
        // The rule may have replaced the list before a later step threw, so the page is told here
        // as well.
        notify();
    }
}

void SystemDisplayController::selectDisplay(DisplayInfo display) {
    // Picking the selected display again neither rewrites the preference nor restarts the loaders.
    if (selectedDisplay() && selectedDisplay()->displayId == display.displayId) return;
    // The selection is set before the loaders start, because they work on the selected display and
    // would otherwise load for the previous one or drop the request.
    inventory_.setSelected(display);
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
        // A false result joins the exception path, so both kinds of failed write end in one log
        // line. The selection on the page stays as it is.
        if (!stored) throw std::runtime_error("the preference was not persisted");
        Log::info("已缓存显示器选择: ID " + idText(displayId));
    } catch (const std::exception& error) {
        Log::error(std::string("缓存显示器ID失败: ") + error.what());
    }
}

QCoro::Task<void> SystemDisplayController::refreshAfterSettings() {
    const bool awake = co_await services_.scheduler.sleep(kRefreshAfterSettingsDelay, this);
    // A sleep that returns false ends the call without a reload.
    if (!awake) co_return;
    co_await guarded(this, loadDisplayInfo());
    notify();
}

QCoro::Task<void> SystemDisplayController::_checkAndRefreshDisplayConfig() {
    try {
        // The rotation sync goes first, so that a turn it makes is part of the hash taken
        // afterwards.
        const bool rotated = co_await guarded(this, _syncWindowsDisplayRotationFromDdcCi());
        if (rotated) {
            std::string signature = co_await guarded(this, _getDisplayConfigHash());
            // Stored before the refresh, so the next check does not take the turn just made for an
            // outside change.
            inventory_.setConfigHash(std::move(signature));
            co_await _silentRefreshDisplayInfo();
            co_return;
        }
        std::string signature = co_await guarded(this, _getDisplayConfigHash());
        // A hash not yet stored counts as a difference, so the first comparison leads to a
        // refresh.
        if (!displayConfigHash() || signature != *displayConfigHash()) {
            Log::info("检测到显示器配置变化，自动刷新界面");
            inventory_.setConfigHash(std::move(signature));
            co_await _silentRefreshDisplayInfo();
        }
    } catch (const std::exception& error) {
        Log::error(std::string("检查显示器配置变化时发生错误: ") + error.what());
    }
}

// ---- rotation

QCoro::Task<void> SystemDisplayController::setDisplayRotation(int64_t displayId, int rotation) {
    const std::string what = idText(displayId) + " 旋转到 " + std::to_string(rotation) + "°";
    Log::info("开始设置显示器 " + what);
    try {
        const bool applied =
            co_await guarded(this, services_.panelBridge.setDisplayRotation(displayId, rotation));
        if (!applied) {
            Log::warning("Windows显示器 " + what + " 失败");
            co_return;
        }
        // Set as soon as Windows accepts, so the page shows the new angle during the delay. The
        // reload then sets it again from the list it reads.
        currentRotation_ = rotation;
        notify();
        co_await refreshAfterSettings();
        Log::info("Windows显示器 " + what + " 成功");
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器旋转失败: ") + error.what());
    }
}

QCoro::Task<bool> SystemDisplayController::_syncWindowsDisplayRotationFromDdcCi() {
    std::optional<RotationSync::Synced> synced =
        co_await guarded(this, rotationSync_.syncFromDdcCi(displays()));
    // False covers three cases alike: no display needed a turn, the sync failed, or another sync
    // was already running. The list and selection are left untouched in all of them.
    if (!synced) co_return false;
    inventory_.setDisplays(std::move(synced->displays));
    if (!displays().empty()) {
        const int64_t lastSynced = synced->lastSyncedId;
        // The selection moves to the display turned last, looked up in the new list so that its
        // details are current. If it is no longer listed, an existing selection is kept, and the
        // first display is taken only when there was none.
        const auto found =
            std::find_if(displays().begin(), displays().end(),
                         [&](const DisplayInfo& display) { return display.displayId == lastSynced; });
        if (found != displays().end())
            inventory_.setSelected(*found);
        else if (!selectedDisplay())
            inventory_.setSelected(displays().front());
    }
    currentRotation_ = selectedDisplay() ? selectedDisplay()->rotation : 0;
    co_return true;
}

QCoro::Task<void> SystemDisplayController::_ensureForcedSecondaryDisplayRotation() {
    std::optional<std::vector<DisplayInfo>> fresh =
        co_await guarded(this, rotationSync_.forcePortraitPanel(displays()));
    // Without a turn there is no new list, and the one already set stays.
    if (fresh) inventory_.setDisplays(std::move(*fresh));
}

// ---- resolution and refresh rate

QCoro::Task<void> SystemDisplayController::runChange(QCoro::Task<void> change) {
    // A counter instead of a flag, because changes may overlap: with two running, the first to
    // finish brings it from 2 to 1 and the page still counts as busy.
    ++changesRunning_;
    publishListedDisplays();
    emit applyingChangeChanged();
    co_await guarded(this, std::move(change));
    // Missed if the change throws, so a task passed in has to handle its own errors, as the four
    // setters used here do for std::exception.
    --changesRunning_;
    publishListedDisplays();
    emit applyingChangeChanged();
}

QCoro::Task<void> SystemDisplayController::setDisplayResolution(int64_t displayId, int64_t width,
                                                                int64_t height) {
    notify();
    try {
        const ModeMap current =
            co_await guarded(this, services_.displayTuner.getDisplayResolution(displayId));
        // May be empty when the reply has no rate; the steps below allow for that.
        const std::optional<double> currentRate = numberIn(current, tuner_key::kRefreshRate);
        // Windows refuses a size at a rate it does not offer (DISP_CHANGE_BADMODE):
        // ask for the nearest rate the new size has.
        const std::vector<ModeMap> modes =
            co_await guarded(this, services_.displayTuner.getAvailableResolutions(displayId));
        // Falls back in two steps. If no rate is found for the new size, a current rate of 144 is
        // asked for unchanged; if that is unknown too, the request carries 0.
        const double rate =
            refreshRateForSize(modes, width, height, currentRate).value_or(currentRate.value_or(0));
        const std::string mode =
            std::to_string(width) + "x" + std::to_string(height) + "@" + numberText(rate);
        Log::info("设置显示器分辨率: " + mode);
        const bool applied = co_await guarded(
            this, services_.displayTuner.setDisplayResolution(displayId, width, height, rate));
        if (!applied) {
            Log::warning("设置显示器分辨率未成功: " + mode);
            resolutionRefused();
            co_return;
        }
        // The settle delay and full reload finish before the resolution list is refreshed, so that
        // refresh works with the selection as it stands after the change.
        co_await guarded(this, refreshAfterSettings());
        co_await guarded(this, refreshResolutions());
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器分辨率失败: ") + error.what());
        resolutionRefused();
    }
}

// Shared by a refusal returned as false and by an exception, so the user gets the same notice for
// both.
void SystemDisplayController::resolutionRefused() {
    // The code Windows gave stays in the log: the user is told what to do.
    showNotice("resolution_refused_title", "resolution_refused_message", true, kRefusedNoticeMs);
}

QCoro::Task<void> SystemDisplayController::setDisplayRefreshRate(int64_t displayId, double refreshRate) {
    try {
        // The setting call takes size and rate together, so the current size is read first and
        // sent back with the new rate.
        const ModeMap current =
            co_await guarded(this, services_.displayTuner.getDisplayResolution(displayId));
        const std::optional<double> width = numberIn(current, tuner_key::kWidth);
        const std::optional<double> height = numberIn(current, tuner_key::kHeight);
        // Without both sides there is no size to send back, so the attempt stops before anything
        // is set.
        if (!width || !height) throw ModeFormatError("the current mode has no size");
        const bool applied = co_await guarded(
            this, services_.displayTuner.setDisplayResolution(displayId, truncatedSide(*width),
                                                              truncatedSide(*height), refreshRate));
        if (!applied) {
            Log::warning("设置显示器刷新率未成功: " + std::to_string(refreshRate) + " Hz");
            showNotice("notice_setting_failed", "notice_refresh_rate_failed", true, 3000);
            co_return;
        }
        co_await guarded(this, refreshAfterSettings());
        co_await guarded(this, refreshRefreshRates());
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器刷新率失败: ") + error.what());
        showNotice("notice_setting_failed", "notice_refresh_rate_failed", true, 3000);
    }
}

// ---- colour profile

QCoro::Task<void> SystemDisplayController::refreshColorProfileInfo() {
    if (!selectedDisplay()) co_return;
    co_await loadColorProfileInfo(selectedDisplay()->displayId);
}

QCoro::Task<void> SystemDisplayController::loadColorProfileInfo(int64_t displayId) {
    // Drops a request for a display that is not the selected one, for example a load for 5 once 7
    // has been chosen, so its profile does not show under the wrong display.
    if (!selectedDisplay() || selectedDisplay()->displayId != displayId) co_return;
    co_await colorProfiles_.load(displayId);
}

QCoro::Task<void> SystemDisplayController::setDisplayColorSpace(int64_t displayId,
                                                                std::string colorSpaceName) {
    try {
        const bool applied =
            co_await guarded(this, services_.displayTuner.setDisplayColorSpace(displayId, colorSpaceName));
        if (!applied) co_return;
        // The profile is read again only after the delayed reload, for whichever display is
        // selected by then.
        co_await guarded(this, refreshAfterSettings());
        co_await guarded(this, refreshColorProfileInfo());
    } catch (const std::exception& error) {
        Log::error(std::string("设置显示器色彩空间失败: ") + error.what());
    }
}

// ---- for the page

void SystemDisplayController::selectDisplayAt(int index) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<size_t>(index) >= displays().size()) return;
    selectDisplay(displays()[static_cast<size_t>(index)]);
}

void SystemDisplayController::chooseResolution(int index) {
    if (!selectedDisplay() || index < 0 || static_cast<size_t>(index) >= resolutions().size()) return;
    if (currentResolutionIndex() && *currentResolutionIndex() == index) return;
    // The reference is used up at once: width and height are passed by value, so a reload that
    // replaces the list during the change does not affect the request.
    const ResolutionEntry& entry = resolutions()[static_cast<size_t>(index)];
    spawn(runChange(setDisplayResolution(selectedDisplay()->displayId, entry.width, entry.height)),
          "setDisplayResolution");
}

void SystemDisplayController::chooseRefreshRate(double rate) {
    // The finiteness test is needed on its own, because NaN compares false with <= 0 and would
    // pass the second test.
    if (!selectedDisplay() || !std::isfinite(rate) || rate <= 0) return;
    // An exact comparison, so choosing 59.94 while 60 is current goes through as a change.
    if (currentRefreshRate() && *currentRefreshRate() == rate) return;
    spawn(runChange(setDisplayRefreshRate(selectedDisplay()->displayId, rate)), "setDisplayRefreshRate");
}

void SystemDisplayController::chooseRotation(int rotation) {
    if (rotationMode() != QLatin1String("selector") || rotation == currentRotation_) return;
    // Only quarter turns are passed on; a value such as 45 ends here without a call.
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return;
    spawn(runChange(setDisplayRotation(selectedDisplay()->displayId, rotation)), "setDisplayRotation");
}

void SystemDisplayController::chooseColorSpace(const QString& name) {
    // Choosing the profile already in use starts no change and no reload.
    if (!selectedDisplay() || name.toStdString() == currentColorProfileName()) return;
    spawn(runChange(setDisplayColorSpace(selectedDisplay()->displayId, name.toStdString())),
          "setDisplayColorSpace");
}

void SystemDisplayController::openSettings() {
    spawn(openSystemDisplaySettings(), "openSystemDisplaySettings");
}

} // namespace qelmor::app
