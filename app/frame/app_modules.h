#pragma once

#include "app/core/controller_registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace qelmor::app {

class AppRoot;

// What the page modules (app/modules/<page>/) contribute to the app: their
// routes and how their controllers are built. Each module fills it in its
// own module.cpp; the frame knows no module by name.
class AppModules {
public:
    // Whether a controller lives as long as its page or for the whole run.
    enum class Lifetime { page, permanent };

    struct ControllerFactory {
        std::type_index type;
        QString name; // the class name without namespace, as QML names it
        Lifetime lifetime;
        std::function<std::unique_ptr<Controller>(AppRoot&)> create;
    };

    // How a main page shows in the home page's navigation.
    struct NavigationLook {
        const char* labelKey; // catalogue key
        const char* icon;     // resource path under app/, e.g. "modules/<page>/icons/x.svg"
        double iconSize;      // design units
        // Left out while a portrait panel is listed.
        bool hiddenWithPortraitPanel = false;
        // Choosing it refreshes the OSD settings (the monitor page).
        bool refreshesOsdSettings = false;
    };
    // A main page's navigation entry: its route, the QML file and its look.
    struct NavigationEntry {
        QString route;
        NavigationLook look;
    };

    // `page` is the QML file under app/, e.g. "modules/home/HomePage.qml".
    // A route given twice keeps its first page.
    void addRoute(const char* route, const char* page);
    // The same for a main page, which also gets the navigation's next entry
    // (entries keep the order the modules add them: the module list's).
    void addNavigationPage(const char* route, const char* page, NavigationLook look);
    const std::vector<NavigationEntry>& navigationEntries() const { return navigation_; }
    // A window of the module's above every page for the whole run (the
    // root view loads each), e.g. "modules/display_settings/HotkeyIndicatorWindow.qml".
    void addOverlay(const char* qmlFile);
    QStringList overlays() const { return overlays_; }

    // How to build a T from the root's services. The factory is the module's
    // wiring: it picks what the controller's constructor takes.
    template <typename T>
    void addController(std::function<std::unique_ptr<T>(AppRoot&)> create,
                       Lifetime lifetime = Lifetime::page) {
        static_assert(std::is_base_of_v<Controller, T>);
        addFactory(
            ControllerFactory{typeid(T), shortName(T::staticMetaObject.className()), lifetime,
                              [create = std::move(create)](AppRoot& root) -> std::unique_ptr<Controller> {
                                  return create(root);
                              }});
    }

    // The page of a route as a resource URL; empty for an unknown route.
    QString pageUrl(const QString& route) const;
    // Every route, in the order the modules added them.
    QStringList routes() const;

    const ControllerFactory* factory(std::type_index type) const;
    const ControllerFactory* factory(const QString& name) const;

private:
    static QString shortName(const char* className);
    void addFactory(ControllerFactory factory);

    struct Route {
        QString route;
        QString page;
    };
    std::vector<Route> routes_;
    std::vector<NavigationEntry> navigation_;
    QStringList overlays_;
    std::vector<ControllerFactory> factories_;
};

// Calls every module's registration, in the order of the module list
// (app/modules/modules.cmake). Generated at build time from that list.
void registerPageModules(AppModules& modules);

} // namespace qelmor::app
