/*
 * Checks that registerPlugins goes through the roles in one fixed order, hands each bound role a
 * registrar carrying its plug-in name, and returns the roles that had no binding. The fixture
 * joins the plug-in host and the app's side through one hub on inline task runners, so a reply is
 * there as soon as invokeMethod returns. The ordering tests bind recorders that only note
 * registrar names. The later ones bind a C export and the built-in plug-ins, then call their
 * channels from the app's side.
 */
#include "runner/logic/plugin_registration.h"

#include "contracts/display_tuner.h"
#include "contracts/panel_bridge_display.h"
#include "engine/message_hub.h"
#include "engine/method_channel.h"
#include "platform/windows/sim/simulated_windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;

namespace {

// Records which registrar each registration received, in call order.
struct RecordingBindings {
    std::vector<std::string> registeredWith;

    // The bindings capture this, so the recorder must outlive them and stay where it is. A role
    // left out gets no entry, which is how a test makes a plug-in missing.
    PluginBindings forRoles(std::initializer_list<PluginRole> roles) {
        PluginBindings bindings;
        for (PluginRole role : roles) {
            bindings[role] = [this](engine::PluginRegistrar& registrar) {
                registeredWith.push_back(registrar.pluginName());
            };
        }
        return bindings;
    }
};

// One name per role, in the order autoUpdater, networkConnectivity, panelBridge, displayTuner,
// screenInformation, trayIcon, windowManager.
const std::vector<std::string> kAllInOrder{"AppUpdaterService",  "NetworkStatusService", "PanelBridgePlugin",
                                           "DisplayTunerPlugin", "ScreenInfoService",    "TrayIconService",
                                           "MainWindowService"};

struct PluginRegistrationTest : ::testing::Test {
    // Declaration order matters: the hub is built from both runners and the host from the hub's
    // messenger, so each must exist before the member that uses it.
    engine::InlineTaskRunner platform;
    engine::InlineTaskRunner ui;
    engine::MessageHub hub{platform, ui};
    PluginHost host{hub.nativeMessenger()};
    RecordingBindings recorder;
};

} // namespace

TEST_F(PluginRegistrationTest, RegistersEveryRoleInTheFixedOrderWithItsRegistrarName) {
    // Bindings given in another order must not change the registration order.
    const PluginBindings bindings = recorder.forRoles(
        {PluginRole::windowManager, PluginRole::displayTuner, PluginRole::autoUpdater, PluginRole::trayIcon,
         PluginRole::panelBridge, PluginRole::screenInformation, PluginRole::networkConnectivity});

    // An empty result means that no role was left without a binding.
    EXPECT_TRUE(registerPlugins(host, bindings).empty());
    EXPECT_EQ(recorder.registeredWith, kAllInOrder);
    // The recorder shows that the bindings ran; this shows that the host lists the same registrars
    // in the same order.
    EXPECT_EQ(host.registrarNames(), kAllInOrder);
}

TEST_F(PluginRegistrationTest, AMissingPluginIsReportedAndTheOthersKeepTheirOrder) {
    const PluginBindings bindings =
        recorder.forRoles({PluginRole::autoUpdater, PluginRole::networkConnectivity,
                           PluginRole::screenInformation, PluginRole::trayIcon, PluginRole::windowManager});

    // The missing roles come back in registration order too: panelBridge is third of the seven,
    // displayTuner fourth.
    EXPECT_EQ(registerPlugins(host, bindings),
              (std::vector<PluginRole>{PluginRole::panelBridge, PluginRole::displayTuner}));
    EXPECT_EQ(recorder.registeredWith,
              (std::vector<std::string>{"AppUpdaterService", "NetworkStatusService", "ScreenInfoService",
                                        "TrayIconService", "MainWindowService"}));
}

namespace {

// A plug-in library as the runner sees it: a C export that installs a channel
// and parks its object with the registrar.
struct EchoPlugin : engine::Plugin {
    // The handler replies with the method's own name, so the reply itself proves that the call
    // reached this object.
    explicit EchoPlugin(engine::BinaryMessenger& messenger) : channel(messenger, "test/echo") {
        channel.setMethodCallHandler(
            [](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                result->success(engine::EncodableValue(call.method));
            });
    }
    // The destructor's body runs before the members go, so the handler is taken off while the
    // channel still exists.
    ~EchoPlugin() override { channel.clearMethodCallHandler(); }
    engine::MethodChannel channel;
};

// Turns the C reference back into the registrar and moves the plug-in into it. That ownership
// keeps the object, and with it the channel handler, alive after the export has returned.
extern "C" void EchoPluginRegisterWithRegistrar(QelmorPluginRegistrarRef ref) {
    engine::PluginRegistrar* registrar = engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<EchoPlugin>(registrar->messenger()));
}

} // namespace

TEST_F(PluginRegistrationTest, AnExportRegisteredThroughItsRegistrarServesItsChannel) {
    registerPlugins(host, {{PluginRole::panelBridge, fromExport(&EchoPluginRegisterWithRegistrar)}});
    // Only the bound role gets a registrar; the six roles without a binding leave no name behind.
    EXPECT_EQ(host.registrarNames(), std::vector<std::string>{"PanelBridgePlugin"});

    engine::MethodChannel app(hub.appMessenger(), "test/echo");
    std::optional<engine::MethodReply> reply;
    app.invokeMethod("ping", {}, [&](engine::MethodReply r) { reply = std::move(r); });
    // No event loop is pumped before this check: it relies on the inline runners having delivered
    // the reply within invokeMethod.
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(std::holds_alternative<engine::EncodableValue>(*reply));
    EXPECT_EQ(std::get<engine::EncodableValue>(*reply), engine::EncodableValue("ping"));
}

// The built-in plug-ins serve the world they were given, not the process-wide
// one their exports use: a world of three monitors lists three.
TEST_F(PluginRegistrationTest, BuiltInPluginsServeTheWindowsTheyAreGiven) {
    platform::windows::sim::World world = platform::windows::sim::BaseMachine();
    world.monitors = {platform::windows::sim::LaptopPanel(), platform::windows::sim::CompanionMonitor(),
                      platform::windows::sim::PortraitPanel()};
    platform::windows::sim::SimulatedWindows windows(std::move(world));
    // Bindings over a given Windows cover just the panel bridge and the display tuner, so the
    // other five roles are reported missing.
    EXPECT_TRUE(registerPlugins(host, pluginBindingsOver(windows)) ==
                (std::vector<PluginRole>{PluginRole::autoUpdater, PluginRole::networkConnectivity,
                                         PluginRole::screenInformation, PluginRole::trayIcon,
                                         PluginRole::windowManager}));
    EXPECT_EQ(host.registrarNames(), (std::vector<std::string>{"PanelBridgePlugin", "DisplayTunerPlugin"}));

    // Each call gets a temporary channel that is gone at the end of the statement, and its
    // callback writes to a local by reference, so the reply has to arrive before invokeMethod
    // returns.
    auto answer = [&](const char* channel, const char* method, engine::EncodableValue arguments) {
        std::optional<engine::MethodReply> reply;
        engine::MethodChannel(hub.appMessenger(), channel)
            .invokeMethod(method, arguments, [&](engine::MethodReply r) { reply = std::move(r); });
        return reply;
    };
    const auto displays = answer(contracts::panel_bridge_display::kChannel,
                                 contracts::panel_bridge_display::method::kGetWindowsDisplayInfo, {});
    ASSERT_TRUE(displays && std::holds_alternative<engine::EncodableValue>(*displays));
    const engine::EncodableValue& list = std::get<engine::EncodableValue>(*displays);
    ASSERT_TRUE(list.is<engine::EncodableList>());
    EXPECT_EQ(list.get<engine::EncodableList>().size(), 3u);
    // The tuner is there too: it answers an argument error, not "not implemented".
    const auto modes = answer(contracts::display_tuner::kChannel,
                              contracts::display_tuner::method::kGetAvailableResolutions, {});
    ASSERT_TRUE(modes && std::holds_alternative<engine::ErrorReply>(*modes));
    EXPECT_EQ(std::get<engine::ErrorReply>(*modes).code, "bad_args");
}
