#pragma once

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/arguments.h"
#include "plugins/panel_bridge_plugin/display_routines.h"

#include <memory>
#include <optional>

#if defined(_WIN32) && defined(PANEL_BRIDGE_PLUGIN_BUILDING)
#define PANEL_BRIDGE_PLUGIN_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define PANEL_BRIDGE_PLUGIN_EXPORT __declspec(dllimport)
#else
#define PANEL_BRIDGE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Registers the plug-in on the registrar's messenger, over the process-wide
// Windows backend.
PANEL_BRIDGE_PLUGIN_EXPORT void PanelBridgePluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrar);
}

namespace qelmor::plugins::panel_bridge {

// Serves channel "panel_bridge/display". Every call is answered before the
// handler returns, from a fresh enumeration; nothing is kept between calls.
class PanelBridgePlugin : public engine::Plugin {
public:
    // Creates the channel on the registrar's messenger and hands the plug-in
    // to the registrar, which keeps it until the engine shuts down.
    static void RegisterWithRegistrar(engine::PluginRegistrar& registrar, WindowsApi& windows);

    // Creates the channel on `messenger` and installs handleMethodCall on it.
    PanelBridgePlugin(engine::BinaryMessenger& messenger, WindowsApi& windows);
    ~PanelBridgePlugin() override;

    PanelBridgePlugin(const PanelBridgePlugin&) = delete;
    PanelBridgePlugin& operator=(const PanelBridgePlugin&) = delete;

    void handleMethodCall(const engine::MethodCall& call, engine::MethodResult& result);

private:
    // Whether a DDC/CI method may address a requested model inside a clone
    // group. Feature reads and writes may; the orientation methods may not,
    // because their reading drives the Windows rotation of the display they
    // answer for, and rotating a clone group's source would turn every
    // monitor of the group (the laptop's panel too).
    enum class CloneGroups { reach, skip };

    // The DDC/CI methods' target (FindTargetDisplay) and the rotation and
    // scale methods' (FindDisplayById), from a fresh enumeration; nullopt
    // after answering display_not_found.
    std::optional<DisplayRecord> targetOrReply(const Arguments& args, engine::MethodResult& result,
                                               CloneGroups cloneGroups = CloneGroups::skip);
    std::optional<DisplayRecord> displayByIdOrReply(int64_t displayId, engine::MethodResult& result);

    void getWindowsDisplayInfo(engine::MethodResult& result);
    void getDdcCiRotation(const engine::EncodableValue& arguments, engine::MethodResult& result);
    void getDdcCiVcpFeature(const engine::EncodableValue& arguments, engine::MethodResult& result);
    void setDdcCiVcpFeature(const engine::EncodableValue& arguments, engine::MethodResult& result);
    void setWindowsDisplayRotation(const engine::EncodableValue& arguments, engine::MethodResult& result);
    void setWindowsDisplayScale(const engine::EncodableValue& arguments, engine::MethodResult& result);
    void syncWindowsDisplayRotationFromDdcCi(const engine::EncodableValue& arguments,
                                             engine::MethodResult& result);
    void getDdcCiCapabilities(const engine::EncodableValue& arguments, engine::MethodResult& result);

    std::unique_ptr<engine::MethodChannel> channel_;
    WindowsApi& windows_;
};

} // namespace qelmor::plugins::panel_bridge
