/*
 * Keeps the page shown in the home view and builds the navigation list for QML. Changes to the
 * listed displays and to the page both go out through update(), on which the view reads the
 * properties again. Switching to a page that refreshes the OSD settings also starts a timer for
 * that refresh.
 */
#include "app/modules/home/home_controller.h"

#include "app/core/log.h"
#include "app/core/timing.h"

#include <QVariantMap>

#include <stdexcept>

namespace qelmor::app {

HomeController::HomeController(std::vector<NavigationItem> items, ListedDisplays& listedDisplays,
                               Scheduler& timers, DisplaySettingsRefresh refreshDisplaySettings,
                               QObject* parent)
    : Controller(parent), items_(std::move(items)), listedDisplays_(listedDisplays), timers_(timers),
      refreshDisplaySettings_(std::move(refreshDisplaySettings)) {
    connect(&listedDisplays_, &ListedDisplays::changed, this, &HomeController::update);
}

HomeController::~HomeController() = default;

void HomeController::onClose() {
    refreshTimers_.clear();
}

void HomeController::switchPage(int page) {
    // Pages index the full items_ list, not the visible one: with item 1 hidden, the third item is
    // still page 2.
    if (page < 0 || page >= static_cast<int>(items_.size())) return;
    currentPage_ = page;
    if (items_[static_cast<size_t>(page)].refreshesOsdSettings) {
        // Handles of timers that have finished are dropped first, so repeated visits don't pile
        // them up.
        std::erase_if(refreshTimers_, [](const TimerHandle& timer) { return !timer.active(); });
        refreshTimers_.push_back(
            timers_.singleShot(timing::kOsdRefreshAfterMonitorPage, [this] { refreshDisplaySettings(); }));
    }
    update();
}

QString HomeController::currentPageRoute() const {
    // switchPage admits only valid places and the start value is 0, so this test fails only when
    // there are no items.
    return currentPage_ < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(currentPage_)].route
                                                          : QString();
}

void HomeController::refreshDisplaySettings() {
    try {
        // Thrown inside the try so that a missing refresh is logged like a failing one and never
        // leaves the timer callback.
        if (!refreshDisplaySettings_) throw std::runtime_error("DisplaySettingsController is not registered");
        refreshDisplaySettings_();
    } catch (const std::exception& e) {
        Log::error(std::string("❌ 刷新显示设置失败: ") + e.what());
    }
}

QVariantList HomeController::navigationItemsForView() const {
    QVariantList items;
    for (const NavigationItem& item : visibleItems()) {
        items.append(QVariantMap{
            {QStringLiteral("page"), item.page},
            {QStringLiteral("labelKey"), QString::fromLatin1(item.labelKey)},
            {QStringLiteral("icon"), QStringLiteral("qrc:/qt/qml/Qelmor/") + QString::fromLatin1(item.icon)},
            {QStringLiteral("iconSize"), item.iconSize},
        });
    }
    return items;
}

} // namespace qelmor::app
