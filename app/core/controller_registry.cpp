/*
 * Keeps one controller for each type and runs its life cycle: stored, initialised, announced, then
 * closed and destroyed. The public templates in the class pass their type here as a type_index.
 */
#include "app/core/controller_registry.h"

namespace qelmor::app {

Controller* ControllerRegistry::putImpl(std::type_index type, std::unique_ptr<Controller> controller,
                                        bool permanent) {
    if (auto it = entries_.find(type); it != entries_.end()) return it->second.controller.get();
    Controller* raw = controller.get();
    // Stored before onInit, so that onInit can already find its own controller in the registry.
    entries_.emplace(type, Entry{std::move(controller), permanent});
    raw->onInit();
    emit arrivals_.registered(raw);
    return raw;
}

Controller* ControllerRegistry::findImpl(std::type_index type) const {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : it->second.controller.get();
}

bool ControllerRegistry::removeImpl(std::type_index type, bool force) {
    auto it = entries_.find(type);
    if (it == entries_.end() || (it->second.permanent && !force)) return false;
    // Out of the map first: onClose may look the registry up.
    Entry entry = std::move(it->second);
    entries_.erase(it);
    // The local entry keeps the controller alive through onClose and destroys it on return.
    entry.controller->onClose();
    return true;
}

bool ControllerRegistry::isPermanent(const Controller* controller) const {
    for (const auto& [type, entry] : entries_) {
        if (entry.controller.get() == controller) return entry.permanent;
    }
    return false;
}

// Takes one entry at a time, so onClose may change the registry; a controller added meanwhile is
// closed too. The order follows type_index, not registration.
void ControllerRegistry::clear() {
    while (!entries_.empty()) {
        auto node = entries_.extract(entries_.begin());
        node.mapped().controller->onClose();
    }
}

} // namespace qelmor::app
