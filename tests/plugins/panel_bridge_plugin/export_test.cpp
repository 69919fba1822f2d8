// The shared library as the runner uses it: only its C export, over the
// process-wide Windows backend (the simulation's default world here; the
// real Win32 API in the Wine lane).
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "engine/message_hub.h"

#include <gtest/gtest.h>

using namespace qelmor::engine;

namespace {

TEST(PanelBridgeExport, RegistersTheChannelAndHandsThePluginToTheRegistrar) {
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel app{hub.appMessenger(), "panel_bridge/display"};
    auto call = [&app](const std::string& method) {
        std::optional<MethodReply> reply;
        app.invokeMethod(method, EncodableValue(), [&reply](MethodReply r) { reply = std::move(r); });
        return reply;
    };
    {
        PluginRegistrar registrar(hub.nativeMessenger(), "panel_bridge_plugin");
        PanelBridgePluginRegisterWithRegistrar(registrar.ref());
        PanelBridgePluginRegisterWithRegistrar(nullptr); // ignored, no crash

        const auto displays = call("getWindowsDisplayInfo");
        ASSERT_TRUE(displays.has_value());
        const auto* list = std::get_if<EncodableValue>(&*displays);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->is<EncodableList>());
        ASSERT_FALSE(list->get<EncodableList>().empty());
        EXPECT_EQ(*list->get<EncodableList>()[0].find("deviceName"), EncodableValue("\\\\.\\DISPLAY1"));

        const auto unknown = call("getDisplayBrightness");
        ASSERT_TRUE(unknown.has_value());
        EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(*unknown));
    }
    // The registrar took the plug-in with it: nobody serves the channel now.
    const auto afterShutdown = call("getWindowsDisplayInfo");
    ASSERT_TRUE(afterShutdown.has_value());
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(*afterShutdown));
}

} // namespace
