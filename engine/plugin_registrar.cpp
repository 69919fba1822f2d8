#include "engine/plugin_registrar.h"

namespace qelmor::engine {

PluginRegistrar::PluginRegistrar(BinaryMessenger& messenger, std::string pluginName)
    : messenger_(messenger), pluginName_(std::move(pluginName)) {}

PluginRegistrar::~PluginRegistrar() {
    // Plug-ins go in reverse order of registration, like any stack of owners.
    while (!plugins_.empty())
        plugins_.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
}

} // namespace qelmor::engine
