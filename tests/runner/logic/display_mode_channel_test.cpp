/*
 * Checks the display mode channel from the app's side of a message hub. The fixture joins a
 * DisplayModeChannel on the native messenger to a MethodChannel of the same name on the app
 * messenger, with lambdas in place of the routines that would reach Windows. Calls travel from app
 * to channel and return as replies, while onDisplayChanged() sends events the other way into a
 * list. The lambdas read the fixture's fields at call time, so a test sets a field first and then
 * makes the call.
 */
#include "runner/logic/display_mode_channel.h"

#include "engine/message_hub.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// The channel over stand-in routines: what the app sends and receives.
struct DisplayModeChannelTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the hub refers to both runners,
    // and the channel and app use the hub's messengers, so runners and hub must come first.
    engine::InlineTaskRunner platform;
    engine::InlineTaskRunner ui;
    engine::MessageHub hub{platform, ui};

    std::optional<std::string> mode;
    // Empty means the rotation succeeds; a text is the reason the routine gives for failing.
    std::optional<std::string> rotationFailure;
    std::vector<std::pair<int64_t, int64_t>> rotations;

    DisplayModeChannel channel{hub.nativeMessenger(),
                               {[this] { return mode; },
                                [this](int64_t v, int64_t p) {
                                    // The ids are recorded before the outcome is returned, so a
                                    // rotation that reports a failure still counts as a call.
                                    rotations.emplace_back(v, p);
                                    return rotationFailure;
                                }}};
    engine::MethodChannel app{hub.appMessenger(), kDisplayModeChannelName};
    std::vector<EncodableValue> events;

    void SetUp() override {
        // Only the mode-changed event is stored, but whatever arrives is answered with success so
        // that no sender is left without a reply.
        app.setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
                if (call.method == kDisplayModeChangedEvent) events.push_back(call.arguments);
                r->success();
            });
    }

    engine::MethodReply call(const std::string& method, const EncodableValue& arguments = {}) {
        std::optional<engine::MethodReply> reply;
        app.invokeMethod(method, arguments, [&](engine::MethodReply r) { reply = std::move(r); });
        // The reply has to be there as soon as invokeMethod returns, which is why the fixture uses
        // inline task runners and never waits. Without a reply the test is marked failed, and the
        // fallback value lets it run on.
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(engine::NotImplementedReply{});
    }
};

// Flattens code and message into one string, so a table can compare both at once. A reply that is
// not an error becomes "no error", which matches none of the expected texts.
std::string errorOf(const engine::MethodReply& reply) {
    const auto* error = std::get_if<engine::ErrorReply>(&reply);
    return error ? error->code + " / " + error->message : "no error";
}

} // namespace

TEST_F(DisplayModeChannelTest, GetDisplayModeAnswersTheModeOrNullIgnoringArguments) {
    // With no mode set, the answer is a success holding a null value, not an error. std::get
    // throws if the reply is of another kind, and that fails the test too.
    EXPECT_EQ(std::get<EncodableValue>(call("getDisplayMode")), EncodableValue());
    mode = "mirror";
    EXPECT_EQ(std::get<EncodableValue>(call("getDisplayMode", EncodableValue(7))), EncodableValue("mirror"));
}

TEST_F(DisplayModeChannelTest, RotationArgumentErrorsComeBeforeAnyWindowsCall) {
    const std::string required = "invalid_arguments / vendorId and productId are required";
    const std::string integers = "invalid_arguments / vendorId and productId must be integers";
    struct Case {
        const char* what;
        EncodableValue arguments;
        std::string expected;
    };
    // Two messages are told apart. Arguments that are not a map at all give the "required" text; a
    // map in which either id is missing, null, a string or a double gives the "integers" text.
    // Even 3.0 is refused, although its value is whole.
    const Case cases[] = {
        {"no arguments", EncodableValue(), required},
        {"a list", EncodableValue(engine::EncodableList{EncodableValue(25368), EncodableValue(3)}), required},
        {"vendorId as string",
         EncodableValue(EncodableMap{{"vendorId", "25368"}, {"productId", EncodableValue(3)}}), integers},
        {"productId missing", EncodableValue(EncodableMap{{"vendorId", EncodableValue(25368)}}), integers},
        {"productId as double",
         EncodableValue(
             EncodableMap{{"vendorId", EncodableValue(25368)}, {"productId", EncodableValue(3.0)}}),
         integers},
        {"productId null",
         EncodableValue(EncodableMap{{"vendorId", EncodableValue(25368)}, {"productId", EncodableValue()}}),
         integers},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(call("rotateCloneSecondaryDisplay90", c.arguments)), c.expected) << c.what;
    }
    EXPECT_TRUE(rotations.empty());
}

TEST_F(DisplayModeChannelTest, RotationTakes32And64BitIdsAlikeAndReportsFailures) {
    // The first call sends a 64-bit vendor id with a 32-bit product id, and the second swaps the
    // widths. Both must reach the routine as the same pair, 25368 and 3.
    EXPECT_EQ(std::get<EncodableValue>(call("rotateCloneSecondaryDisplay90",
                                            EncodableMap{{"vendorId", EncodableValue(int64_t{25368})},
                                                         {"productId", EncodableValue(int32_t{3})}})),
              EncodableValue(true));
    rotationFailure = "Requested monitor is not part of a clone group";
    EXPECT_EQ(errorOf(call("rotateCloneSecondaryDisplay90",
                           EncodableMap{{"vendorId", EncodableValue(int32_t{25368})},
                                        {"productId", EncodableValue(int64_t{3})}})),
              "rotation_failed / Requested monitor is not part of a clone group");
    // Two entries are expected because the failed rotation reached the routine as well.
    EXPECT_EQ(rotations, (std::vector<std::pair<int64_t, int64_t>>{{25368, 3}, {25368, 3}}));
}

TEST_F(DisplayModeChannelTest, OtherMethodsAreNotImplementedAndNamesAreCaseSensitive) {
    EXPECT_TRUE(std::holds_alternative<engine::NotImplementedReply>(call("GetDisplayMode")));
    EXPECT_TRUE(std::holds_alternative<engine::NotImplementedReply>(call("setDisplayMode")));
}

TEST_F(DisplayModeChannelTest, EveryDisplayChangeWithAKnownModeIsSentWithoutDeduplication) {
    channel.onDisplayChanged(); // single display: no mode, no event
    mode = "extend";
    channel.onDisplayChanged();
    channel.onDisplayChanged(); // same mode again (a resolution change): sent again
    mode = "mirror";
    channel.onDisplayChanged();
    // Four display changes give three events: the first had no mode to report, and the repeated
    // "extend" is kept.
    EXPECT_EQ(events, (std::vector<EncodableValue>{"extend", "extend", "mirror"}));
}

TEST(DisplayModeChannelLifetime, AGoneChannelAnswersNothingAnyMore) {
    engine::InlineTaskRunner platform, ui;
    engine::MessageHub hub{platform, ui};
    auto channel = std::make_unique<DisplayModeChannel>(
        hub.nativeMessenger(),
        DisplayModeRoutines{[] { return std::optional<std::string>("extend"); },
                            [](int64_t, int64_t) { return std::optional<std::string>(); }});
    // The hub outlives the channel, so the call below still has somewhere to go. It must be
    // answered as not implemented, which shows that the channel's handler went away with it.
    channel.reset();
    engine::MethodChannel app{hub.appMessenger(), kDisplayModeChannelName};
    std::optional<engine::MethodReply> reply;
    app.invokeMethod("getDisplayMode", {}, [&](engine::MethodReply r) { reply = std::move(r); });
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(std::holds_alternative<engine::NotImplementedReply>(*reply));
}
