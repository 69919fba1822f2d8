#include "app/core/method_channel_client.h"

#include "engine/message_hub.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

using namespace qelmor::app;
using namespace qelmor::engine;

namespace {

struct ChannelClient : ::testing::Test {
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "display_tuner"};
    MethodChannelClient client{hub.appMessenger(), "display_tuner"};

    void SetUp() override {
        native.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == "echo") return result->success(call.arguments);
            if (call.method == "fail")
                return result->error("display_not_found", "No matching Windows display found");
            result->notImplemented();
        });
    }
};

using qelmor::testing::watch;

TEST_F(ChannelClient, SuccessValueCrossesAsDecodedBytes) {
    EncodableMap args{{EncodableValue("displayId"), EncodableValue(int64_t{24903871})}};
    auto outcome = watch(client.invoke("echo", EncodableValue(args)));
    EXPECT_EQ(outcome->result(), EncodableValue(args));
}

TEST_F(ChannelClient, ErrorReplyThrowsTypedChannelError) {
    auto outcome = watch(client.invoke("fail"));
    ASSERT_TRUE(outcome->done);
    try {
        outcome->result();
        ADD_FAILURE() << "no error";
    } catch (const ChannelError& e) {
        EXPECT_EQ(e.code(), "display_not_found");
        EXPECT_EQ(e.message(), "No matching Windows display found");
    }
}

TEST_F(ChannelClient, UnknownMethodThrowsNotImplemented) {
    auto outcome = watch(client.invoke("isRetinaDisplay"));
    ASSERT_TRUE(outcome->done);
    EXPECT_THROW(outcome->result(), ChannelNotImplemented);
}

} // namespace
