#include "app/modules/home/home_controller.h"

#include "app/core/log.h"
#include "app/core/timing.h"

#include <QVariantMap>

#include <stdexcept>

namespace qelmor::app {

HomeController::HomeController(PanelBridgeDisplayApi& displayApi, ListedDisplays& listedDisplays,
                               Scheduler& timers, DisplaySettingsRefresh refreshDisplaySettings,
                               QObject* parent)
    : Controller(parent), displayApi_(displayApi), listedDisplays_(listedDisplays), timers_(timers),
      refreshDisplaySettings_(std::move(refreshDisplaySettings)) {
    connect(&listedDisplays_, &ListedDisplays::changed, this, &HomeController::update);
}

HomeController::~HomeController() = default;

void HomeController::onClose() {
    refreshTimers_.clear();
}

void HomeController::switchPage(SettingsPageType page) {
    currentPage_ = page;
    if (page == SettingsPageType::display) {
        std::erase_if(refreshTimers_, [](const TimerHandle& timer) { return !timer.active(); });
        refreshTimers_.push_back(
            timers_.singleShot(timing::kOsdRefreshAfterMonitorPage, [this] { refreshDisplaySettings(); }));
    }
    update();
}

void HomeController::switchPage(int page) {
    if (page < 0 || page > static_cast<int>(SettingsPageType::other)) return;
    switchPage(static_cast<SettingsPageType>(page));
}

void HomeController::refreshDisplaySettings() {
    try {
        if (!refreshDisplaySettings_) throw std::runtime_error("DisplaySettingsController is not registered");
        refreshDisplaySettings_();
    } catch (const std::exception& e) {
        Log::error(std::string("❌ 刷新显示设置失败: ") + e.what());
    }
}

QCoro::Task<std::vector<DisplayInfo>> HomeController::getDisplayInfo() {
    const std::vector<PanelBridgeDisplayApi::ReplyMap> maps = co_await displayApi_.getDisplayInfo();
    std::vector<DisplayInfo> displays;
    displays.reserve(maps.size());
    for (const PanelBridgeDisplayApi::ReplyMap& map : maps)
        displays.push_back(DisplayInfo::fromPluginMap(map));
    co_return displays;
}

QVariantList HomeController::navigationItemsForView() const {
    QVariantList items;
    for (const NavigationItem& item : visibleItems()) {
        items.append(QVariantMap{
            {QStringLiteral("page"), static_cast<int>(item.page)},
            {QStringLiteral("labelKey"), QString::fromLatin1(item.labelKey)},
            {QStringLiteral("icon"),
             QStringLiteral("qrc:/qt/qml/Qelmor/assets/images/svg/") + QString::fromLatin1(item.icon)},
            {QStringLiteral("iconSize"), item.iconSize},
        });
    }
    return items;
}

} // namespace qelmor::app
