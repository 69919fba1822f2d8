/*
 * Connects plug-in roles to registrars and runs their registrations in the fixed order. Bindings
 * come from nativePluginBindings() or another source; registerPlugins() walks the order table,
 * asks the host for the registrar of each bound role and hands it to the binding. The host owns
 * the registrars it creates.
 */
#include "runner/logic/plugin_registration.h"

#include <algorithm>

#ifdef QELMOR_HAVE_PANEL_BRIDGE_PLUGIN
extern "C" void PanelBridgePluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrar);
#endif
#ifdef QELMOR_HAVE_DISPLAY_TUNER_PLUGIN
extern "C" void DisplayTunerPluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrar);
#endif

namespace qelmor::runner {

PluginRegistration fromExport(PluginRegisterFunction registerWithRegistrar) {
    return [registerWithRegistrar](engine::PluginRegistrar& registrar) {
        // A null export still yields a callable registration, so registerPlugins() counts that
        // role as bound.
        if (registerWithRegistrar != nullptr) registerWithRegistrar(registrar.ref());
    };
}

PluginHost::~PluginHost() {
    // Popped one at a time from the back, since the vector's own destructor promises no such
    // order.
    while (!registrars_.empty())
        registrars_.pop_back();
}

engine::PluginRegistrar& PluginHost::registrarFor(std::string_view pluginName) {
    auto it = std::find_if(registrars_.begin(), registrars_.end(), [pluginName](const auto& registrar) {
        return registrar->pluginName() == pluginName;
    });
    if (it != registrars_.end()) return **it;
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    registrars_.push_back(std::make_unique<engine::PluginRegistrar>(messenger_, std::string(pluginName)));
    return *registrars_.back();
}

std::vector<std::string> PluginHost::registrarNames() const {
    std::vector<std::string> names;
    for (const auto& registrar : registrars_)
        names.push_back(registrar->pluginName());
    return names;
}

std::vector<PluginRole> registerPlugins(PluginHost& host, const PluginBindings& bindings) {
    std::vector<PluginRole> unbound;
    for (const PluginSlot& slot : kPluginRegistrationOrder) {
        auto it = bindings.find(slot.role);
        // An empty std::function counts as unbound, as calling it would throw. No registrar is
        // created for a skipped role: with only the two native plug-ins bound, the other five
        // roles are returned.
        if (it == bindings.end() || !it->second) {
            unbound.push_back(slot.role);
            continue;
        }
        it->second(host.registrarFor(slot.registrarName));
    }
    return unbound;
}

PluginBindings nativePluginBindings() {
    PluginBindings bindings;
#ifdef QELMOR_HAVE_PANEL_BRIDGE_PLUGIN
    bindings[PluginRole::panelBridge] = fromExport(&PanelBridgePluginRegisterWithRegistrar);
#endif
#ifdef QELMOR_HAVE_DISPLAY_TUNER_PLUGIN
    bindings[PluginRole::displayTuner] = fromExport(&DisplayTunerPluginRegisterWithRegistrar);
#endif
    return bindings;
}

std::string_view registrarName(PluginRole role) {
    for (const PluginSlot& slot : kPluginRegistrationOrder)
        if (slot.role == role) return slot.registrarName;
    // Reached only for a role that is not in the table.
    return {};
}

} // namespace qelmor::runner
