#pragma once

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "platform/windows/windows_api.h"

#include <memory>

namespace qelmor::plugins::display_tuner {

// Serves channel "display_tuner": display modes and the ICC colour profile of
// a display chosen by displayId. Every call enumerates the displays afresh
// and keeps nothing afterwards.
class DisplayTunerPlugin : public engine::Plugin {
public:
    // Creates the channel on `messenger` and installs handleMethodCall on it.
    DisplayTunerPlugin(engine::BinaryMessenger& messenger, platform::windows::WindowsApi& windows);
    ~DisplayTunerPlugin() override;

    DisplayTunerPlugin(const DisplayTunerPlugin&) = delete;
    DisplayTunerPlugin& operator=(const DisplayTunerPlugin&) = delete;

    // Registers a plug-in on `registrar`, which owns it from then on.
    static void RegisterWithRegistrar(engine::PluginRegistrar& registrar,
                                      platform::windows::WindowsApi& windows);

    void handleMethodCall(const engine::MethodCall& call, engine::MethodResult& result);

private:
    std::unique_ptr<engine::MethodChannel> channel_;
    platform::windows::WindowsApi& windows_;
};

} // namespace qelmor::plugins::display_tuner
