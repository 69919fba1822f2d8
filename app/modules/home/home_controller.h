#pragma once

#include "app/core/controller_registry.h"
#include "app/core/listed_displays.h"
#include "app/core/scheduler.h"
#include "app/frame/app_controllers.h"
#include "app/model/display_info.h"
#include "app/modules/home/navigation.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <vector>

namespace qelmor::app {

// Which main page is showing, and the navigation's items.
class HomeController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home page")
    Q_PROPERTY(int currentPage READ currentPageValue NOTIFY updated)
    Q_PROPERTY(QVariantList navigationItems READ navigationItemsForView NOTIFY updated)
    // The route of the page the content area embeds (AppPages.pageUrl gives its file).
    Q_PROPERTY(QString currentPageRoute READ currentPageRoute NOTIFY updated)
public:
    // Starts the monitor page's OSD refresh; throws when the OSD settings
    // controller is not registered.
    using DisplaySettingsRefresh = std::function<void()>;

    // The navigation shows `items` (navigationItems of the modules) as
    // `listedDisplays` allows; `refreshDisplaySettings` is the OSD
    // controller's refresh (empty while no module provides one).
    HomeController(std::vector<NavigationItem> items, ListedDisplays& listedDisplays, Scheduler& timers,
                   DisplaySettingsRefresh refreshDisplaySettings = {}, QObject* parent = nullptr);
    ~HomeController() override;

    void onClose() override;

    // The page showing: its place in the navigation.
    int currentPage() const { return currentPage_; }
    // Shows the page at that place; a place outside the navigation is ignored.
    Q_INVOKABLE void switchPage(int page);

    // The items for the displays the inventory lists (all of them until it
    // has listed any); rebuilt whenever the list changes.
    std::vector<NavigationItem> visibleItems() const {
        return visibleNavigationItems(items_, listedDisplays_.vendorIds());
    }

    int currentPageValue() const { return currentPage_; }
    QVariantList navigationItemsForView() const;
    QString currentPageRoute() const;

private:
    void refreshDisplaySettings();

    std::vector<NavigationItem> items_;
    ListedDisplays& listedDisplays_;
    Scheduler& timers_;
    DisplaySettingsRefresh refreshDisplaySettings_;
    int currentPage_ = 0;
    // One timer per switch to the monitor page; switching away cancels none.
    std::vector<TimerHandle> refreshTimers_;
};

// The home page's handle on its HomeController.
class HomeControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::HomeController* controller READ controller CONSTANT)
public:
    HomeControllerHandle() : ControllerHandle(typeid(HomeController)) {}
    HomeController* controller() { return static_cast<HomeController*>(acquired()); }
};

} // namespace qelmor::app
