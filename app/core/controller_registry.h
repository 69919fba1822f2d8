#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <typeindex>

namespace qelmor::app {

// Base of every controller: app logic with observable state. A controller
// emits updated() after its state changed; the pages that show it re-render.
class Controller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Controller() override = default;

    // Called once when registered, and once when removed.
    virtual void onInit() {}
    virtual void onClose() {}

signals:
    void updated();

protected:
    void update() { emit updated(); }
};

// Tells who follows a registry of each controller it has just registered
// (after its onInit), so a part that needs a controller built later can
// start following it when it arrives.
class ControllerArrivals : public QObject {
    Q_OBJECT
signals:
    void registered(qelmor::app::Controller* controller);
};

// At most one instance per controller type, found by type. The app's
// composition root owns the one registry of a run; nothing reaches it
// through a static.
class ControllerRegistry {
public:
    ControllerRegistry() = default;
    ~ControllerRegistry() { clear(); }
    ControllerRegistry(const ControllerRegistry&) = delete;
    ControllerRegistry& operator=(const ControllerRegistry&) = delete;

    // Registers `controller` and calls its onInit. When a T is already
    // registered, the existing one stays and the new one is discarded.
    // Returns the registered instance. Permanent controllers are never
    // removed by pages.
    template <typename T> T* put(std::unique_ptr<T> controller, bool permanent = false) {
        static_assert(std::is_base_of_v<Controller, T>);
        return static_cast<T*>(putImpl(typeid(T), std::move(controller), permanent));
    }

    template <typename T> T* find() const { return static_cast<T*>(findImpl(typeid(T))); }

    template <typename T> bool isRegistered() const { return findImpl(typeid(T)) != nullptr; }

    // Calls onClose and destroys the instance; permanent ones only with `force`.
    template <typename T> bool remove(bool force = false) { return removeImpl(typeid(T), force); }

    bool isPermanent(const Controller* controller) const;

    // Each newly registered controller, once it has been initialised.
    ControllerArrivals& arrivals() { return arrivals_; }

    // The same by a type known only at run time (controllers named from QML).
    Controller* put(std::type_index type, std::unique_ptr<Controller> controller, bool permanent) {
        return putImpl(type, std::move(controller), permanent);
    }
    Controller* find(std::type_index type) const { return findImpl(type); }
    bool remove(std::type_index type, bool force = false) { return removeImpl(type, force); }

    // Removes everything (tests): onClose runs for each, permanent or not.
    void clear();

private:
    struct Entry {
        std::unique_ptr<Controller> controller;
        bool permanent = false;
    };
    Controller* putImpl(std::type_index type, std::unique_ptr<Controller> controller, bool permanent);
    Controller* findImpl(std::type_index type) const;
    bool removeImpl(std::type_index type, bool force);

    std::map<std::type_index, Entry> entries_;
    ControllerArrivals arrivals_;
};

} // namespace qelmor::app
