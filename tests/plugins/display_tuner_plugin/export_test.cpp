// The plug-in as the runner loads it: only the shared library and its C
// export, on the process-wide Windows backend.
#include "plugins/display_tuner_plugin/display_tuner_plugin_c_api.h"

#include "engine/message_hub.h"
#include "engine/method_channel.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qelmor::engine;

namespace {

struct ExportedPlugin : ::testing::Test {
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    std::optional<PluginRegistrar> registrar{std::in_place, hub.nativeMessenger(), "display_tuner_plugin"};
    MethodChannel app{hub.appMessenger(), "display_tuner"};

    MethodReply call(const std::string& method, const EncodableValue& arguments = {}) {
        std::optional<MethodReply> reply;
        app.invokeMethod(method, arguments, [&](MethodReply r) { reply = std::move(r); });
        if (!reply) throw std::logic_error("no reply");
        return std::move(*reply);
    }
};

TEST_F(ExportedPlugin, RegistersChannelDisplayTunerUntilTheRegistrarGoes) {
    DisplayTunerPluginRegisterWithRegistrar(nullptr); // ignored
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(call("setDisplayColorSpace")));

    DisplayTunerPluginRegisterWithRegistrar(registrar->ref());
    EXPECT_EQ(std::get<EncodableValue>(call("setDisplayColorSpace")), EncodableValue(false));
    const MethodReply reply = call("getAvailableResolutions");
    const auto* error = std::get_if<ErrorReply>(&reply);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, "bad_args");
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(call("isRetinaDisplay")));

    registrar.reset(); // the plug-in goes with the engine and takes its handler along
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(call("setDisplayColorSpace")));
}

} // namespace
