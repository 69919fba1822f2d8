#pragma once

#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::platform::windows {
class WindowsApi;
}

namespace qelmor::runner {

// The seven plug-in roles the runner registers, in registration order.
enum class PluginRole {
    autoUpdater,
    networkConnectivity,
    panelBridge,
    displayTuner,
    screenInformation,
    trayIcon,
    windowManager,
};

struct PluginSlot {
    PluginRole role;
    std::string_view registrarName;
};

// Fixed order: plug-ins may rely on the channels of those registered before
// them. The two native plug-ins are third and fourth; the other roles are
// served in-process by the app's own services and keep their places.
inline constexpr std::array<PluginSlot, 7> kPluginRegistrationOrder{{
    {PluginRole::autoUpdater, "AppUpdaterService"},
    {PluginRole::networkConnectivity, "NetworkStatusService"},
    {PluginRole::panelBridge, "PanelBridgePlugin"},
    {PluginRole::displayTuner, "DisplayTunerPlugin"},
    {PluginRole::screenInformation, "ScreenInfoService"},
    {PluginRole::trayIcon, "TrayIconService"},
    {PluginRole::windowManager, "MainWindowService"},
}};

// A plug-in library's C registration export.
using PluginRegisterFunction = void (*)(QelmorPluginRegistrarRef);

// What registers one role with its registrar.
using PluginRegistration = std::function<void(engine::PluginRegistrar&)>;
using PluginBindings = std::map<PluginRole, PluginRegistration>;

// Adapts a library export to a registration.
PluginRegistration fromExport(PluginRegisterFunction registerWithRegistrar);

// The engine's registrars, one per plug-in name, owning the plug-in objects
// until the host goes away (in reverse order of creation).
class PluginHost {
public:
    explicit PluginHost(engine::BinaryMessenger& nativeMessenger) : messenger_(nativeMessenger) {}
    ~PluginHost();

    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // The registrar for `pluginName`, created on first request.
    engine::PluginRegistrar& registrarFor(std::string_view pluginName);

    // Names of the registrars handed out, in the order they were first requested.
    std::vector<std::string> registrarNames() const;

private:
    engine::BinaryMessenger& messenger_;
    std::vector<std::unique_ptr<engine::PluginRegistrar>> registrars_;
};

// Registers every role of kPluginRegistrationOrder that has a binding, in
// that order, each with the registrar of its name. Returns the roles left
// without a binding (a build without that plug-in), in order.
std::vector<PluginRole> registerPlugins(PluginHost& host, const PluginBindings& bindings);

// The two native plug-ins this build links, bound to their exports.
PluginBindings nativePluginBindings();

// The same two plug-ins built in, over `windows` (a simulated Windows in
// place of the process-wide one the exports use); `windows` outlives the
// host they are registered on. In its own unit: a program that does not
// call it does not carry the plug-ins twice.
PluginBindings pluginBindingsOver(platform::windows::WindowsApi& windows);

std::string_view registrarName(PluginRole role);

} // namespace qelmor::runner
