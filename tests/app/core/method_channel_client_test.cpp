#include "app/core/method_channel_client.h"

#include "engine/message_hub.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace qelmor::app;
using namespace qelmor::engine;

namespace {

struct ChannelClient : ::testing::Test {
    ManualScheduler timers;
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "display_tuner"};
    MethodChannelClient client{hub.appMessenger(), "display_tuner", timers};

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

// The UI side as production has it: replies are posted to the UI runner and
// run later, so every call suspends and is resumed by the posted reply.
class QueuedRunner final : public TaskRunner {
public:
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    bool runsTasksOnCurrentThread() const override { return true; }
    // Runs what is queued, including what those tasks post.
    void runAll() {
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
        }
    }

private:
    std::deque<std::function<void()>> tasks_;
};

TEST(ChannelClientSuspended, ReplyPostedLaterResumesTheCallerWithItsValueOrError) {
    ManualScheduler timers;
    InlineTaskRunner platform;
    QueuedRunner ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "panel_bridge/display"};
    native.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "fail")
            return result->error("display_not_found", "No matching Windows display found");
        result->success(call.arguments);
    });
    MethodChannelClient client{hub.appMessenger(), "panel_bridge/display", timers};

    auto echoed = watch(client.invoke("echo", EncodableValue(int64_t{7})));
    auto failed = watch(client.invoke("fail"));
    EXPECT_FALSE(echoed->done); // suspended until the UI runner delivers the reply
    EXPECT_FALSE(failed->done);
    ui.runAll(); // the posted work: the call's delivery and then its reply
    ASSERT_TRUE(echoed->done);
    EXPECT_EQ(echoed->result(), EncodableValue(int64_t{7}));
    ASSERT_TRUE(failed->done);
    EXPECT_THROW(failed->result(), ChannelError);
    EXPECT_EQ(timers.pendingTimers(), 0u); // an answered call leaves no timer behind
}

// A handler that keeps its result and never answers (a native call stuck on
// the monitor's bus): the caller gets "no_reply" once the wait is over, and
// the answer given after that is dropped.
TEST(ChannelClientSuspended, AHandlerThatNeverAnswersEndsTheWaitWithNoReply) {
    ManualScheduler timers;
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "panel_bridge/display"};
    std::vector<std::unique_ptr<MethodResult>> kept;
    native.setMethodCallHandler([&kept](const MethodCall&, std::unique_ptr<MethodResult> result) {
        kept.push_back(std::move(result));
    });
    MethodChannelClient client{hub.appMessenger(), "panel_bridge/display", timers};
    ASSERT_EQ(client.replyTimeout(), timing::kChannelReplyTimeout);

    auto stuck = watch(client.invoke("getDdcCiRotation"));
    timers.advanceBy(timing::kChannelReplyTimeout - 1ms);
    EXPECT_FALSE(stuck->done);
    timers.advanceBy(1ms);
    ASSERT_TRUE(stuck->done);
    try {
        stuck->result();
        ADD_FAILURE() << "no error";
    } catch (const ChannelError& e) {
        EXPECT_EQ(e.code(), "no_reply");
        EXPECT_EQ(e.message(), "getDdcCiRotation: no answer within 30 s");
    }

    ASSERT_EQ(kept.size(), 1u);
    kept[0]->success(EncodableValue(int32_t{90})); // too late: dropped
    kept.clear();
    EXPECT_EQ(timers.pendingTimers(), 0u);

    // The channel works on: the next call gets its answer.
    native.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success(EncodableValue(true));
    });
    EXPECT_EQ(watch(client.invoke("getDdcCiRotation"))->result(), EncodableValue(true));
}

} // namespace
