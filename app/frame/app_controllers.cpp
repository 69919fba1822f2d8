/*
 * Looks up or builds a page's controller on the first read, remembers the outcome, and takes the
 * controller out of the registry again if this handle caused it to be built.
 */
#include "app/frame/app_controllers.h"

#include "app/core/log.h"
#include "app/frame/app_root.h"

#include <QQmlEngine>

namespace qelmor::app {

ControllerHandle::ControllerHandle(std::type_index type, QObject* parent) : QObject(parent), type_(type) {}

ControllerHandle::~ControllerHandle() {
    // The page that built the controller owns it: it goes with the page.
    if (owned_ && root_ && controller_ && root_->controllers().find(type_) == controller_)
        root_->controllers().remove(type_);
}

Controller* ControllerHandle::acquired() {
    if (tried_) return controller_;
    // Set before the lookups, so a failure is final for this handle: later reads return null
    // without logging again.
    tried_ = true;
    root_ = AppRoot::of(qmlEngine(this));
    if (!root_) {
        Log::error("❌ no AppRoot attached to the QML engine: the page has no controller");
        return nullptr;
    }
    const AppModules::ControllerFactory* factory = root_->modules().factory(type_);
    if (factory == nullptr) {
        Log::error(std::string("❌ no module provides ") + type_.name());
        return nullptr;
    }
    // Must be asked before acquire(), which registers the controller and would make every one look
    // as if it had existed.
    const bool existed = root_->controllers().find(type_) != nullptr;
    controller_ = root_->acquire(type_);
    QJSEngine::setObjectOwnership(controller_, QJSEngine::CppOwnership);
    owned_ = !existed && factory->lifetime == AppModules::Lifetime::page;
    return controller_;
}

} // namespace qelmor::app
