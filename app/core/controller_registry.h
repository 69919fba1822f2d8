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

// At most one instance per controller type, found by type.
class ControllerRegistry {
public:
    static ControllerRegistry& instance();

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
};

// What a page holds for "my controller is a T, created when absent": finds
// the registered T, or creates, registers and owns a new one, which it
// removes when the page goes away.
template <typename T> class PageController {
public:
    template <typename... Args> explicit PageController(Args&&... args) {
        auto& registry = ControllerRegistry::instance();
        if (T* existing = registry.find<T>()) {
            controller_ = existing;
            return;
        }
        controller_ = registry.put(std::make_unique<T>(std::forward<Args>(args)...));
        owned_ = true;
    }
    ~PageController() {
        if (owned_) ControllerRegistry::instance().remove<T>();
    }
    PageController(const PageController&) = delete;
    PageController& operator=(const PageController&) = delete;

    T* get() const { return controller_; }
    T* operator->() const { return controller_; }
    bool owned() const { return owned_; }

private:
    T* controller_ = nullptr;
    bool owned_ = false;
};

} // namespace qelmor::app
