/*
 * Builds the plug-in bindings for plug-ins compiled into the program, each tied to the WindowsApi
 * passed in. A build with neither core macro defined returns an empty map.
 */
#include "runner/logic/plugin_registration.h"

#ifdef QELMOR_HAVE_PANEL_BRIDGE_CORE
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"
#endif
#ifdef QELMOR_HAVE_DISPLAY_TUNER_CORE
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#endif

namespace qelmor::runner {

PluginBindings pluginBindingsOver([[maybe_unused]] platform::windows::WindowsApi& windows) {
    PluginBindings bindings;
#ifdef QELMOR_HAVE_PANEL_BRIDGE_CORE
    // The lambda keeps a reference, not a copy, so windows must still exist whenever the binding
    // is run.
    bindings[PluginRole::panelBridge] = [&windows](engine::PluginRegistrar& registrar) {
        plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(registrar, windows);
    };
#endif
#ifdef QELMOR_HAVE_DISPLAY_TUNER_CORE
    bindings[PluginRole::displayTuner] = [&windows](engine::PluginRegistrar& registrar) {
        plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(registrar, windows);
    };
#endif
    return bindings;
}

} // namespace qelmor::runner
