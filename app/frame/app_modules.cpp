/*
 * Collects the routes, overlays, navigation entries and controller factories that modules
 * register, and answers lookups by scanning them in the order they were added.
 */
#include "app/frame/app_modules.h"

namespace qelmor::app {

void AppModules::addRoute(const char* route, const char* page) {
    const QString name = QString::fromLatin1(route);
    if (!pageUrl(name).isEmpty()) return;
    routes_.push_back(Route{name, QStringLiteral("qrc:/qt/qml/Qelmor/") + QString::fromLatin1(page)});
}

void AppModules::addOverlay(const char* qmlFile) {
    overlays_ << QStringLiteral("qrc:/qt/qml/Qelmor/") + QString::fromLatin1(qmlFile);
}

void AppModules::addNavigationPage(const char* route, const char* page, NavigationLook look) {
    const QString name = QString::fromLatin1(route);
    // addRoute() skips a known route silently, so without this test a duplicate would still get a
    // second navigation entry.
    if (!pageUrl(name).isEmpty()) return;
    addRoute(route, page);
    navigation_.push_back(NavigationEntry{name, look});
}

QString AppModules::pageUrl(const QString& route) const {
    for (const Route& entry : routes_) {
        if (entry.route == route) return entry.page;
    }
    return {};
}

QStringList AppModules::routes() const {
    QStringList names;
    for (const Route& entry : routes_)
        names << entry.route;
    return names;
}

// The pointer leads into the vector, so it must not be kept across a later addFactory(), which may
// move the entries.
const AppModules::ControllerFactory* AppModules::factory(std::type_index type) const {
    for (const ControllerFactory& entry : factories_) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

const AppModules::ControllerFactory* AppModules::factory(const QString& name) const {
    for (const ControllerFactory& entry : factories_) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// "qelmor::app::HomeController" has its last colon at 12, so the text from 13 is kept:
// "HomeController". Without a colon the index is -1 and the whole name stays.
QString AppModules::shortName(const char* className) {
    const QString full = QString::fromLatin1(className);
    return full.mid(full.lastIndexOf(QLatin1Char(':')) + 1);
}

void AppModules::addFactory(ControllerFactory factory) {
    if (this->factory(factory.type) != nullptr) return;
    factories_.push_back(std::move(factory));
}

} // namespace qelmor::app
