/*
 * Turns the C registrar reference into the engine's registrar object and registers the plug-in on
 * it with the default Windows backend.
 */
#include "plugins/display_tuner_plugin/display_tuner_plugin_c_api.h"

#include "plugins/display_tuner_plugin/display_tuner_plugin.h"

void DisplayTunerPluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrar) {
    auto* engineRegistrar = qelmor::engine::PluginRegistrar::fromRef(registrar);
    if (engineRegistrar == nullptr) return;
    qelmor::plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(
        *engineRegistrar, qelmor::platform::windows::DefaultWindowsApi());
}
