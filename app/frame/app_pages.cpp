/*
 * Keeps the stack of open routes and signals each push and pop, with page addresses taken from the
 * modules' route table.
 */
#include "app/frame/app_pages.h"

#include "app/frame/app_modules.h"
#include "app/frame/app_root.h"

#include <QQmlEngine>

namespace qelmor::app {

AppPages::AppPages(const AppModules& modules, QObject* parent)
    : QObject(parent), modules_(modules), stack_{QString::fromLatin1(kInitialRoute)} {}

AppPages* AppPages::create(QQmlEngine* engine, QJSEngine*) {
    AppRoot* root = AppRoot::of(engine);
    if (root == nullptr) return nullptr;
    // The root owns this object, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&root->pages(), QJSEngine::CppOwnership);
    return &root->pages();
}

QString AppPages::pageUrl(const QString& route) const {
    return modules_.pageUrl(route);
}

QStringList AppPages::knownRoutes() const {
    return modules_.routes();
}

bool AppPages::toNamed(const QString& route) {
    // Only the top is compared: with "/home" below another route, asking for "/home" pushes it a
    // second time.
    if (route == stack_.back()) return false;
    const QString page = pageUrl(route);
    if (page.isEmpty()) return false;
    stack_.push_back(route);
    emit pushed(route, page);
    emit routesChanged();
    return true;
}

bool AppPages::back() {
    // The last entry is never popped, since currentRoute() and toNamed() read the top without
    // checking for an empty stack.
    if (stack_.size() <= 1) return false;
    stack_.pop_back();
    emit popped();
    emit routesChanged();
    return true;
}

QStringList AppPages::overlays() const {
    return modules_.overlays();
}

QStringList AppPages::routes() const {
    QStringList routes;
    for (const QString& route : stack_)
        routes << route;
    return routes;
}

} // namespace qelmor::app
