#pragma once

#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/modules/home/navigation.h"
#include "app/panel_bridge/panel_bridge_display_api.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <vector>

namespace qelmor::app {

// Which main page is showing, and the app's one way to ask the display
// plug-in for the attached displays.
class HomeController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home page")
    Q_PROPERTY(int currentPage READ currentPageValue NOTIFY updated)
    Q_PROPERTY(QVariantList navigationItems READ navigationItemsForView NOTIFY updated)
    Q_PROPERTY(QString currentPageSource READ currentPageSource NOTIFY updated)
public:
    // SettingsPageType for QML, same members and order.
    enum class Page { systemDisplay, display, dualScreen, freeScreen, other };
    Q_ENUM(Page)

    // Starts the monitor page's OSD refresh; throws when the OSD settings
    // controller is not registered.
    using DisplaySettingsRefresh = std::function<void()>;

    explicit HomeController(PanelBridgeDisplayApi* displayApi = nullptr, QObject* parent = nullptr);
    ~HomeController() override;

    void onClose() override;

    SettingsPageType currentPage() const { return currentPage_; }
    void switchPage(SettingsPageType page);
    Q_INVOKABLE void switchPage(int page);

    // The raw display maps of "getWindowsDisplayInfo"; the display inventory
    // turns each into a DisplayInfo. Channel errors reach the caller.
    QCoro::Task<std::vector<PanelBridgeDisplayApi::ReplyMap>> getDisplayInfo();
    void setDisplayApi(PanelBridgeDisplayApi* displayApi) { displayApi_ = displayApi; }

    // The OSD settings controller plugs its refresh in here when it exists.
    void setDisplaySettingsRefresh(DisplaySettingsRefresh refresh) {
        refreshDisplaySettings_ = std::move(refresh);
    }

    // The display inventory reports its current list (vendor id per
    // display); the navigation rebuilds from it. Until it does, all items show.
    void setDisplayVendorIds(std::vector<std::optional<int64_t>> vendorIds);
    std::vector<NavigationItem> visibleItems() const { return visibleNavigationItems(displayVendorIds_); }

    int currentPageValue() const { return static_cast<int>(currentPage_); }
    QVariantList navigationItemsForView() const;
    QString currentPageSource() const { return pageFile(currentPage_); }

private:
    void refreshDisplaySettings();

    PanelBridgeDisplayApi* displayApi_;
    SettingsPageType currentPage_ = SettingsPageType::systemDisplay;
    DisplaySettingsRefresh refreshDisplaySettings_;
    std::vector<std::optional<int64_t>> displayVendorIds_;
    // One timer per switch to the monitor page; switching away cancels none.
    std::vector<TimerHandle> refreshTimers_;
};

} // namespace qelmor::app
