/*
 * Connects the exported C entry point to the C++ registration over the default Windows backend,
 * doing nothing when the reference yields no registrar.
 */
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "platform/windows/windows_api.h"

extern "C" void PanelBridgePluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrarRef) {
    qelmor::engine::PluginRegistrar* registrar = qelmor::engine::PluginRegistrar::fromRef(registrarRef);
    if (registrar == nullptr) return;
    qelmor::plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(
        *registrar, qelmor::platform::windows::DefaultWindowsApi());
}
