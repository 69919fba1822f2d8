#pragma once

#include "app/channels/display_tuner_api.h"
#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/core/timing.h"
#include "app/frame/app_controllers.h"
#include "app/model/display_info.h"
#include "app/modules/system_display_settings/color_profile_catalogue.h"
#include "app/modules/system_display_settings/display_catalogue.h"
#include "app/modules/system_display_settings/display_inventory.h"
#include "app/modules/system_display_settings/mode_catalogue.h"
#include "app/modules/system_display_settings/page_notice.h"
#include "app/modules/system_display_settings/rotation_sync.h"
#include "app/modules/system_display_settings/selection_memory.h"
#include "app/modules/system_display_settings/settings_launcher.h"

#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

class ListedDisplays;
class PanelBridgeDisplayApi;
class DisplayModeApi;
class ProcessLauncher;

// What the system display controller works with; all outlive it.
struct SystemDisplayServices {
    // The display list's source ("getWindowsDisplayInfo"), DDC/CI, rotation.
    PanelBridgeDisplayApi& panelBridge;
    DisplayTunerApi& displayTuner;
    DisplayModeApi& displayMode;
    Scheduler& scheduler;
    ProcessLauncher& processes;
    // Where the inventory publishes its list for the rest of the app (the navigation).
    ListedDisplays& listedDisplays;
    // The UI shows Chinese (display names, the default-resolution mark).
    std::function<bool()> isChineseUi;
    // Null: the preference store's "cached_selected_display_id".
    SelectionMemory* selectionMemory = nullptr;
};

// The app-wide owner of the Windows display inventory: the attached
// displays, the one the system display page works on, its resolution,
// refresh-rate, rotation and colour-profile catalogues, and the 3-second
// check that notices plugging, unplugging, rotation and mode changes. The
// page's façade: the work is done by the parts it composes, and updated()
// is the inventory's change only (each selector has its own signal).
class SystemDisplayController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered at home start-up")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(QVariantList displays READ displaysForView NOTIFY updated)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY updated)
    Q_PROPERTY(QVariantMap selectedDisplay READ selectedDisplayForView NOTIFY updated)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY updated)
    Q_PROPERTY(int selectedRotation READ selectedRotation NOTIFY updated)
    Q_PROPERTY(QString rotationMode READ rotationMode NOTIFY updated)
    Q_PROPERTY(int currentRotation READ currentRotation NOTIFY updated)
    Q_PROPERTY(QVariantList resolutionItems READ resolutionItems NOTIFY resolutionsChanged)
    Q_PROPERTY(QVariant currentResolutionIndex READ currentResolutionIndexForView NOTIFY resolutionsChanged)
    Q_PROPERTY(bool isLoadingResolutions READ isLoadingResolutions NOTIFY resolutionsChanged)
    Q_PROPERTY(QVariantList refreshRateItems READ refreshRateItems NOTIFY refreshRatesChanged)
    Q_PROPERTY(QVariant currentRefreshRate READ currentRefreshRateForView NOTIFY refreshRatesChanged)
    Q_PROPERTY(bool isLoadingRefreshRates READ isLoadingRefreshRates NOTIFY refreshRatesChanged)
    Q_PROPERTY(QVariantList colorProfileItems READ colorProfileItems NOTIFY colorProfileChanged)
    Q_PROPERTY(QString colorProfileValue READ colorProfileValue NOTIFY colorProfileChanged)
    Q_PROPERTY(
        bool isLoadingColorProfileSelector READ isLoadingColorProfileSelector NOTIFY colorProfileChanged)
    Q_PROPERTY(bool colorProfileFetchFailed READ colorProfileFetchFailed NOTIFY colorProfileChanged)
    Q_PROPERTY(bool isApplyingChange READ isApplyingChange NOTIFY applyingChangeChanged)
    Q_PROPERTY(bool isOpeningSettings READ isOpeningSettings NOTIFY openingSettingsChanged)
    // The transient bar now showing: {titleKey, messageKey, isError}, empty when none.
    Q_PROPERTY(QVariantMap currentNotice READ currentNotice NOTIFY currentNoticeChanged)
public:
    static constexpr Milliseconds kDisplayCheckInterval = DisplayInventory::kCheckInterval;
    static constexpr Milliseconds kRefreshAfterSettingsDelay{500};

    explicit SystemDisplayController(SystemDisplayServices services, QObject* parent = nullptr);
    ~SystemDisplayController() override;

    void onInit() override;
    void onClose() override;

    // ---- state ----
    const std::vector<DisplayInfo>& displays() const { return inventory_.displays(); }
    const std::optional<DisplayInfo>& selectedDisplay() const { return inventory_.selected(); }
    bool isLoading() const { return inventory_.isLoading(); }
    int currentRotation() const { return currentRotation_; }
    const std::optional<std::string>& displayConfigHash() const { return inventory_.configHash(); }
    bool isSyncingDdcCiRotation() const { return rotationSync_.isSyncing(); }
    bool isForcingSecondaryRotation() const { return rotationSync_.isForcing(); }
    const std::vector<ResolutionEntry>& resolutions() const { return modes_.resolutions(); }
    std::optional<int> currentResolutionIndex() const { return modes_.currentResolutionIndex(); }
    bool isLoadingResolutions() const { return modes_.isLoadingResolutions(); }
    const std::vector<double>& refreshRates() const { return modes_.refreshRates(); }
    std::optional<double> currentRefreshRate() const { return modes_.currentRefreshRate(); }
    bool isLoadingRefreshRates() const { return modes_.isLoadingRefreshRates(); }
    const std::optional<ReplyMap>& currentColorProfile() const { return colorProfiles_.currentProfile(); }
    const std::vector<ReplyMap>& availableColorSpaces() const { return colorProfiles_.availableSpaces(); }
    bool isLoadingColorProfile() const { return colorProfiles_.isLoadingProfile(); }
    bool isLoadingColorSpaces() const { return colorProfiles_.isLoadingSpaces(); }
    bool isApplyingChange() const { return changesRunning_ > 0; }
    bool isOpeningSettings() const { return settingsLauncher_.isOpening(); }
    QVariantMap currentNotice() const { return notices_.currentNotice(); }
    Q_INVOKABLE void dismissNotice();

    // The vendor id of every listed display (the navigation's portrait-panel rule).
    std::vector<std::optional<int64_t>> displayVendorIds() const { return inventory_.vendorIds(); }

    // ---- inventory and selection ----
    QCoro::Task<void> loadDisplayInfo();
    void selectDisplay(DisplayInfo display);
    QCoro::Task<void> refreshAfterSettings();
    void didChangeAppLifecycleState(AppLifecycleState state) { inventory_.didChangeAppLifecycleState(state); }
    QCoro::Task<void> _silentRefreshDisplayInfo();
    QCoro::Task<std::string> _getDisplayConfigHash() { return inventory_.readConfigHash(); }
    QCoro::Task<void> _checkAndRefreshDisplayConfig();

    // ---- rotation ----
    QCoro::Task<void> setDisplayRotation(int64_t displayId, int rotation);
    QCoro::Task<bool> _syncWindowsDisplayRotationFromDdcCi();
    QCoro::Task<void> _ensureForcedSecondaryDisplayRotation();

    // ---- resolution and refresh rate ----
    QCoro::Task<void> loadResolutions() { return modes_.loadResolutions(); }
    QCoro::Task<void> loadRefreshRates() { return modes_.loadRefreshRates(); }
    QCoro::Task<void> refreshResolutions() { co_await loadResolutions(); }
    QCoro::Task<void> refreshRefreshRates() { co_await loadRefreshRates(); }
    QCoro::Task<void> setDisplayResolution(int64_t displayId, int64_t width, int64_t height);
    QCoro::Task<void> setDisplayRefreshRate(int64_t displayId, double refreshRate);

    // ---- colour profile ----
    QCoro::Task<void> refreshColorProfileInfo();
    QCoro::Task<void> loadColorProfileInfo(int64_t displayId);
    QCoro::Task<void> setDisplayColorSpace(int64_t displayId, std::string colorSpaceName);
    // The selector model: the current profile's name, the offered items and the shown value.
    std::string currentColorProfileName() const { return colorProfiles_.currentProfileName(); }
    std::vector<std::string> offeredColorSpaces() const { return colorProfiles_.offeredSpaces(); }
    std::string shownColorSpace() const { return colorProfiles_.shownSpace(); }

    // ---- Windows display settings ----
    QCoro::Task<void> openSystemDisplaySettings() { return settingsLauncher_.open(); }

    // ---- for the page ----
    QVariantList displaysForView() const { return inventory_.displaysForView(); }
    bool hasSelection() const { return selectedDisplay().has_value(); }
    QVariantMap selectedDisplayForView() const { return inventory_.selectedDisplayForView(); }
    QString selectedName() const { return inventory_.selectedName(); }
    int selectedRotation() const { return selectedDisplay() ? selectedDisplay()->rotation : 0; }
    // "selector", "readOnly" (the portrait panel) or "hidden" (the primary display).
    QString rotationMode() const { return inventory_.rotationMode(); }
    QVariantList resolutionItems() const { return modes_.resolutionItems(); }
    QVariant currentResolutionIndexForView() const { return modes_.currentResolutionIndexForView(); }
    QVariantList refreshRateItems() const { return modes_.refreshRateItems(); }
    QVariant currentRefreshRateForView() const { return modes_.currentRefreshRateForView(); }
    QVariantList colorProfileItems() const { return colorProfiles_.items(); }
    QString colorProfileValue() const { return colorProfiles_.value(); }
    bool isLoadingColorProfileSelector() const { return colorProfiles_.isLoading(); }
    bool colorProfileFetchFailed() const { return colorProfiles_.fetchFailed(); }

    // The layout drawn in an area of width × height: one {x, y, width, height} per display.
    Q_INVOKABLE QVariantList layoutRects(double width, double height) const {
        return inventory_.layoutRects(width, height);
    }
    // The display under a point of that area, -1 in a gap.
    Q_INVOKABLE int displayIndexAt(double width, double height, double x, double y) const {
        return inventory_.displayIndexAt(width, height, x, y);
    }
    Q_INVOKABLE void selectDisplayAt(int index);
    Q_INVOKABLE void chooseResolution(int index);
    Q_INVOKABLE void chooseRefreshRate(double rate);
    Q_INVOKABLE void chooseRotation(int rotation);
    Q_INVOKABLE void chooseColorSpace(const QString& name);
    Q_INVOKABLE void openSettings();

signals:
    // A transient bar for the user: the catalogue keys of its title and
    // message (shown in the UI language; error details go to the log only),
    // error (red) or info (blue), how long.
    void notice(const QString& titleKey, const QString& messageKey, bool isError, int durationMs);
    void currentNoticeChanged();
    void colorProfileChanged();
    void resolutionsChanged();
    void refreshRatesChanged();
    void applyingChangeChanged();
    void openingSettingsChanged();

private:
    struct SelectionOutcome {
        std::optional<int64_t> cachedId;
        bool chosenByDefault = false;
    };
    QCoro::Task<SelectionOutcome> applySelectionRule();
    QCoro::Task<void> _cacheSelectedDisplayId(int64_t displayId);
    QCoro::Task<void> runChange(QCoro::Task<void> change);
    void clearCatalogues();
    void startCatalogueLoaders(int64_t displayId);
    // Tells the user, in the UI language, that Windows kept the resolution.
    void resolutionRefused();
    static constexpr int kRefusedNoticeMs = 5000;
    // Tells observers, and publishes the list when its displays changed.
    void notify();
    void publishListedDisplays() { inventory_.publish(); }
    void showNotice(const char* titleKey, const char* messageKey, bool isError, int durationMs);

    SystemDisplayServices services_;
    PreferenceSelectionMemory storedSelection_;
    SelectionMemory& selectionMemory_;
    DisplayInventory inventory_;
    int currentRotation_ = 0;
    int changesRunning_ = 0;
    PageNotice notices_;
    ColorProfileCatalogue colorProfiles_;
    ModeCatalogue modes_;
    RotationSync rotationSync_;
    SettingsLauncher settingsLauncher_;
};

// The system display page's handle on the inventory.
class SystemDisplayControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::SystemDisplayController* controller READ controller CONSTANT)
public:
    SystemDisplayControllerHandle() : ControllerHandle(typeid(SystemDisplayController)) {}
    SystemDisplayController* controller() { return static_cast<SystemDisplayController*>(acquired()); }
};

} // namespace qelmor::app
