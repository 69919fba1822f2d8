#pragma once

#include <QObject>
#include <QPointer>

#include <typeindex>

namespace qelmor::app {

class AppRoot;
class Controller;

// What a page declares for "my controller is a T, created when absent": the
// root's registered T, or a new one its module builds, which goes with the
// handle (so with the page) unless the module made it permanent.
//
// Each controller has a handle type for QML, next to the controller:
//
//   class HomeControllerHandle : public ControllerHandle {
//       Q_OBJECT
//       QML_ELEMENT
//       Q_PROPERTY(qelmor::app::HomeController* controller READ controller CONSTANT)
//   public:
//       HomeControllerHandle() : ControllerHandle(typeid(HomeController)) {}
//       HomeController* controller() { return static_cast<HomeController*>(acquired()); }
//   };
//
// and the page holds one: `HomeControllerHandle { id: home }`, then binds to
// `home.controller`. The controller is found when a binding first reads it
// (the page's engine knows the root then).
class ControllerHandle : public QObject {
    Q_OBJECT
public:
    ~ControllerHandle() override;

protected:
    explicit ControllerHandle(std::type_index type, QObject* parent = nullptr);
    // Null (and an error logged) when the engine has no root or no module
    // provides the type.
    Controller* acquired();

private:
    std::type_index type_;
    QPointer<AppRoot> root_;
    QPointer<Controller> controller_;
    bool owned_ = false;
    bool tried_ = false;
};

} // namespace qelmor::app
