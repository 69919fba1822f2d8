/*
 * Checks how power events become a state and how that state reaches the app. PowerStateTracker
 * folds each event into two flags, system sleeping and displays on, and reports whether anything
 * changed; PowerChannel answers getPowerState from such a state and sends powerStateChanged when
 * it changes. The fixture plays the app at the other end of the hub and gathers the sent events in
 * order.
 */
#include "runner/logic/power_channel.h"

#include "engine/message_hub.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;
using engine::EncodableMap;
using engine::EncodableValue;
using platform::windows::PowerEvent;

namespace {

struct PowerChannelTest : ::testing::Test {
    engine::InlineTaskRunner platform;
    engine::InlineTaskRunner ui;
    engine::MessageHub hub{platform, ui};
    PowerChannel channel{hub.nativeMessenger()};
    // The name must be the one PowerChannel uses, or neither its answers nor its events would meet
    // this end.
    engine::MethodChannel app{hub.appMessenger(), "com.qelmor.desktop/power"};
    std::vector<EncodableValue> events;

    void SetUp() override {
        app.setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
                // Only this method is recorded, but every call is answered so that the sender gets
                // its reply.
                if (call.method == "powerStateChanged") events.push_back(call.arguments);
                r->success();
            });
    }

    // If no reply came, the expectation records the failure and the fallback keeps the return from
    // reading an empty optional.
    engine::MethodReply call(const std::string& method) {
        std::optional<engine::MethodReply> reply;
        app.invokeMethod(method, EncodableValue(), [&](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(engine::NotImplementedReply{});
    }

    static EncodableValue state(bool sleeping, bool displaysOn) {
        return EncodableValue(EncodableMap{{"systemSleeping", sleeping}, {"displaysOn", displaysOn}});
    }
    // An event carries the state after the change, along with the name of what caused it.
    static EncodableValue event(const char* name, bool sleeping, bool displaysOn) {
        return EncodableValue(
            EncodableMap{{"event", name}, {"systemSleeping", sleeping}, {"displaysOn", displaysOn}});
    }
};

} // namespace

TEST(PowerStateTracker, OnlyChangesCount) {
    PowerStateTracker tracker;
    struct Step {
        PowerEvent event;
        bool changes;
        PowerState after;
    };
    // The steps share one tracker, so each row starts from the row before. Suspend and resume move
    // only the first flag, display events only the second: after displaysOff, suspend gives {true,
    // false}, and resume does not turn the displays on.
    const Step steps[] = {
        {PowerEvent::displaysOn, false, {false, true}}, // the state sent at registration
        {PowerEvent::displaysOff, true, {false, false}},
        {PowerEvent::suspend, true, {true, false}},
        {PowerEvent::suspend, false, {true, false}},
        {PowerEvent::resume, true, {false, false}},  // PBT_APMRESUMEAUTOMATIC
        {PowerEvent::resume, false, {false, false}}, // PBT_APMRESUMESUSPEND after it
        {PowerEvent::displaysOn, true, {false, true}},
    };
    int index = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(tracker.apply(step.event).has_value(), step.changes) << "step " << index;
        EXPECT_EQ(tracker.state(), step.after) << "step " << index;
        ++index;
    }
}

TEST_F(PowerChannelTest, AnswersTheStateAndSendsEachChangeOnce) {
    EXPECT_EQ(std::get<EncodableValue>(call("getPowerState")), state(false, true));
    channel.onPowerEvent(PowerEvent::suspend);
    channel.onPowerEvent(PowerEvent::suspend);
    channel.onPowerEvent(PowerEvent::displaysOff);
    EXPECT_EQ(std::get<EncodableValue>(call("getPowerState")), state(true, false));
    channel.onPowerEvent(PowerEvent::resume);
    channel.onPowerEvent(PowerEvent::displaysOn);
    // Five events give four messages, because the second suspend changes nothing.
    EXPECT_EQ(events,
              (std::vector<EncodableValue>{event("suspend", true, true), event("displaysOff", true, false),
                                           event("resume", false, false), event("displaysOn", false, true)}));
    EXPECT_TRUE(std::holds_alternative<engine::NotImplementedReply>(call("sleepNow")));
}
