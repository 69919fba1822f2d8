#include "app/frame/app_pages.h"

#include <array>
#include <utility>

namespace qelmor::app {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 8> kRoutes{{
    {"/home", "modules/home/HomePage.qml"},
    {"/systemDisplaySettings", "modules/system_display_settings/SystemDisplayPage.qml"},
    {"/displaySettings", "modules/display_settings/DisplaySettingsPage.qml"},
    {"/dualScreenSettings", "modules/dual_screen_settings/DualScreenPage.qml"},
    {"/otherSettings", "modules/other_settings/OtherSettingsPage.qml"},
    {"/settings", "modules/settings/SettingsPage.qml"},
    {"/feedback", "modules/feedback/FeedBackPage.qml"},
    {"/language", "modules/language/LanguagePage.qml"},
}};

} // namespace

AppPages::AppPages(QObject* parent) : QObject(parent), stack_{QString::fromLatin1(kInitialRoute)} {}

QString AppPages::pageUrl(const QString& route) {
    for (const auto& [name, file] : kRoutes) {
        if (route == QLatin1String(name)) return QStringLiteral("qrc:/qt/qml/Qelmor/") + QLatin1String(file);
    }
    return {};
}

QStringList AppPages::knownRoutes() {
    QStringList routes;
    for (const auto& route : kRoutes)
        routes << QString::fromLatin1(route.first);
    return routes;
}

bool AppPages::toNamed(const QString& route) {
    if (route == stack_.back()) return false;
    const QString page = pageUrl(route);
    if (page.isEmpty()) return false;
    stack_.push_back(route);
    emit pushed(route, page);
    emit routesChanged();
    return true;
}

bool AppPages::back() {
    if (stack_.size() <= 1) return false;
    stack_.pop_back();
    emit popped();
    emit routesChanged();
    return true;
}

QStringList AppPages::routes() const {
    QStringList routes;
    for (const QString& route : stack_)
        routes << route;
    return routes;
}

} // namespace qelmor::app
