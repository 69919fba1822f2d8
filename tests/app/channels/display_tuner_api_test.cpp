/*
 * Runs the display tuner wrapper against a scripted native handler on the same message hub, to
 * check both directions of the channel: the method names and argument types that go out, and how
 * replies come back as values or exceptions. A test sets the next reply, makes a call through
 * watch, then reads the outcome and the recorded calls. Both sides use inline task runners, so an
 * outcome can be read straight after the call without an event loop.
 */
#include "app/channels/display_tuner_api.h"

#include "engine/message_hub.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

using namespace qelmor::app;
using namespace qelmor::engine;
using qelmor::testing::watch;

// Failure messages show values, not their bytes.
namespace qelmor::engine {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// EncodableValue.
void PrintTo(const EncodableValue& value, std::ostream* out) {
    *out << describe(value);
}
} // namespace qelmor::engine

namespace {

// A native side that records each call and answers with the reply queued for it.
struct DisplayTunerApi : ::testing::Test {
    ManualScheduler timers;
    // Declaration order matters: the hub is built from the two runners, and the native channel and
    // the wrapper from the hub, so each must come after what it uses.
    InlineTaskRunner platform, ui;
    MessageHub hub{platform, ui};
    MethodChannel native{hub.nativeMessenger(), "display_tuner"};
    // The qualified name is needed because inside this fixture the plain name means the fixture
    // itself.
    qelmor::app::DisplayTunerApi tuner{hub.appMessenger(), timers};
    std::vector<MethodCall> calls;
    // Stays in force until a test replaces it, so one setting can serve several calls. The initial
    // state is a successful reply holding null.
    MethodReply nextReply = EncodableValue();

    void SetUp() override {
        native.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            if (auto* value = std::get_if<EncodableValue>(&nextReply)) return result->success(*value);
            // Only the code and the message are passed on; the details of an ErrorReply are not
            // sent.
            if (auto* error = std::get_if<ErrorReply>(&nextReply))
                return result->error(error->code, error->message);
            result->notImplemented();
        });
    }
};

// Wraps the plain string keys, since the keys of an EncodableMap are EncodableValues too.
EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap out;
    for (const auto& [key, value] : entries)
        out.emplace(EncodableValue(key), value);
    return EncodableValue(out);
}

const int64_t kDisplay2 = 24903871;
// Integers go out in the narrowest width that holds them.
const EncodableValue kDisplay2Sent(int32_t{24903871});

TEST_F(DisplayTunerApi, SendsTheNamedArgumentsWithTheirTypes) {
    nextReply = EncodableValue(true);
    EXPECT_TRUE(watch(tuner.setDisplayResolution(kDisplay2, 1920, 1080, 59.94))->result());
    EXPECT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().method, "setDisplayResolution");
    // The number types are part of the comparison: whole numbers must arrive as int32_t and the
    // refresh rate as a double.
    EXPECT_EQ(calls.back().arguments, map({{"displayId", kDisplay2Sent},
                                           {"width", EncodableValue(int32_t{1920})},
                                           {"height", EncodableValue(int32_t{1080})},
                                           {"refreshRate", EncodableValue(59.94)}}));

    // False is an ordinary answer that the wrapper hands back, not an error.
    nextReply = EncodableValue(false);
    EXPECT_FALSE(watch(tuner.setDisplayColorSpace(kDisplay2, "sRGB"))->result());
    EXPECT_EQ(calls.back().method, "setDisplayColorSpace");
    EXPECT_EQ(calls.back().arguments,
              map({{"displayId", kDisplay2Sent}, {"colorSpaceName", EncodableValue("sRGB")}}));

    // A single entry is enough: the wrapper passes the map through without asking for a height.
    nextReply = map({{"width", EncodableValue(2560.0)}});
    EXPECT_EQ(watch(tuner.getDisplayResolution(kDisplay2))->result().at("width"), EncodableValue(2560.0));
    EXPECT_EQ(calls.back().method, "getDisplayResolution");
    EXPECT_EQ(calls.back().arguments, map({{"displayId", kDisplay2Sent}}));
}

TEST_F(DisplayTunerApi, ListsAndMapsAreCopiedFromTheReply) {
    const EncodableValue mode1 =
        map({{"width", EncodableValue(1920.0)}, {"refreshRate", EncodableValue(60.0)}});
    const EncodableValue mode2 =
        map({{"width", EncodableValue(1280.0)}, {"refreshRate", EncodableValue(75.0)}});
    nextReply = EncodableValue(EncodableList{mode1, mode2});
    const auto modes = watch(tuner.getAvailableResolutions(kDisplay2))->result();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].at("refreshRate"), EncodableValue(75.0));
    EXPECT_EQ(calls.back().method, "getAvailableResolutions");

    // An empty list is a valid reply and must not be taken for a malformed one.
    nextReply = EncodableValue(EncodableList{});
    EXPECT_TRUE(watch(tuner.getAvailableColorSpaces(kDisplay2))->result().empty());
    EXPECT_EQ(calls.back().method, "getAvailableColorSpaces");

    nextReply = map({{"profileURL", EncodableValue()}, {"dataSize", EncodableValue(int64_t{3024})}});
    const auto profile = watch(tuner.getDisplayColorProfile(kDisplay2))->result();
    // A null entry keeps its key; if it were dropped, at() would throw here.
    EXPECT_TRUE(profile.at("profileURL").isNull());
    EXPECT_EQ(calls.back().method, "getDisplayColorProfile");
}

TEST_F(DisplayTunerApi, ChannelErrorsReachTheCaller) {
    nextReply = ErrorReply{"resolution_failed", "ChangeDisplaySettingsEx failed with code -2", {}};
    auto outcome = watch(tuner.setDisplayResolution(kDisplay2, 7, 7, 60));
    ASSERT_TRUE(outcome->done);
    try {
        outcome->result();
        // Reached only if result() returns normally. An exception of another type passes the catch
        // below and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const ChannelError& e) {
        EXPECT_EQ(e.code(), "resolution_failed");
        EXPECT_EQ(e.message(), "ChangeDisplaySettingsEx failed with code -2");
    }
}

TEST_F(DisplayTunerApi, OtherPlatformOperationsGetNotImplemented) {
    // Set once for all five calls below, as the handler does not use the reply up.
    nextReply = NotImplementedReply{};
    EXPECT_THROW(watch(tuner.isRetinaDisplay(kDisplay2))->result(), ChannelNotImplemented);
    EXPECT_THROW(watch(tuner.getDisplayNativeResolution(kDisplay2))->result(), ChannelNotImplemented);
    EXPECT_THROW(watch(tuner.setDisplayResolutionAppleScript(kDisplay2, 1, 1, 60))->result(),
                 ChannelNotImplemented);
    EXPECT_THROW(watch(tuner.setDisplayResolutionSystemLevel(kDisplay2, 1, 1, 60))->result(),
                 ChannelNotImplemented);
    EXPECT_THROW(watch(tuner.setDisplayResolutionOptimized(kDisplay2, 1, 1, 60))->result(),
                 ChannelNotImplemented);
    std::vector<std::string> methods;
    for (const auto& call : calls)
        methods.push_back(call.method);
    // Shows that the wrapper does not refuse these operations by itself: each one reached the
    // native side under its own name, in call order.
    EXPECT_EQ(methods, (std::vector<std::string>{
                           "isRetinaDisplay", "getDisplayNativeResolution", "setDisplayResolutionAppleScript",
                           "setDisplayResolutionSystemLevel", "setDisplayResolutionOptimized"}));
}

TEST_F(DisplayTunerApi, RepliesOfTheWrongShapeAreErrors) {
    // Generic because the outcomes below hold different result types. The ASSERT leaves only the
    // lambda, so the remaining shapes are still tried.
    auto expectMalformed = [](auto outcome) {
        ASSERT_TRUE(outcome->done);
        try {
            outcome->result();
            ADD_FAILURE() << "no error";
        } catch (const ChannelError& e) {
            EXPECT_EQ(e.code(), "malformed_reply");
        }
    };
    // The integer 1 is not converted to true.
    nextReply = EncodableValue(int32_t{1});
    expectMalformed(watch(tuner.setDisplayResolution(kDisplay2, 1920, 1080, 60)));
    // Null is not read as an empty map.
    nextReply = EncodableValue();
    expectMalformed(watch(tuner.getDisplayColorProfile(kDisplay2)));
    // The outer list is right, but its element is a string where a map is expected, so elements
    // are checked too.
    nextReply = EncodableValue(EncodableList{EncodableValue("1920x1080")});
    expectMalformed(watch(tuner.getAvailableResolutions(kDisplay2)));
    // The reply is a map, but its key is an integer, and the wrapper's result is looked up by
    // string keys.
    nextReply = EncodableValue(EncodableMap{{EncodableValue(int32_t{1}), EncodableValue(1.0)}});
    expectMalformed(watch(tuner.getDisplayResolution(kDisplay2)));
}

} // namespace
