/*
 * Checks the hotkey channel from end to end against a simulated Windows. The app side registers
 * and unregisters chords by id through method calls; the channel turns them into registrations for
 * one window and answers with a flag or an error. Presses come back the other way: the simulation
 * notifies the fixture's subscription, which passes each press to the channel, and the channel
 * sends the id to the app. Tests compare the replies, the ids received and the registrations held
 * by the simulation.
 */
#include "runner/logic/hotkey_channel.h"

#include "engine/message_hub.h"
#include "platform/windows/sim/simulated_windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace qelmor;
using namespace qelmor::runner;
using engine::EncodableMap;
using engine::EncodableValue;
namespace win = platform::windows;
namespace contract = contracts::hotkeys;

namespace {

constexpr win::WindowHandle kWindow{0x5150};

// The channel over the simulated Windows: what the app sends and receives.
struct HotkeyChannelTest : ::testing::Test {
    engine::InlineTaskRunner platform;
    engine::InlineTaskRunner ui;
    engine::MessageHub hub{platform, ui};
    win::sim::SimulatedWindows windows;
    // Kept in an optional and built in place, so a test can destroy the channel early while the
    // hub and the simulation live on.
    std::optional<HotkeyChannel> channel{std::in_place, hub.nativeMessenger(), windows.hotkeys(), kWindow};
    engine::MethodChannel app{hub.appMessenger(), contract::kChannel};
    std::vector<int64_t> pressed;
    // Plays the part of the window's message handler by passing each simulated press to the
    // channel. It dereferences the optional, so no registered chord may be pressed after
    // channel.reset().
    win::DisplayChangeSubscription presses =
        windows.subscribeHotkey([this](const win::HotkeyPress& press) { channel->onPressed(press); });

    void SetUp() override {
        // Called before the app sends anything, so that the calls in the tests find the channel
        // already serving.
        channel->serveOnHandlerThread();
        app.setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
                if (call.method == contract::method::kOnPressed)
                    pressed.push_back(*call.arguments.find(contract::key::kId)->asInteger());
                r->success();
            });
    }

    engine::MethodReply call(const std::string& method, EncodableMap arguments = {}) {
        std::optional<engine::MethodReply> reply;
        app.invokeMethod(method, EncodableValue(std::move(arguments)),
                         [&](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(engine::NotImplementedReply{});
    }
    // Both parameters are EncodableValue, not an integer and a string, so that tests can also send
    // values of the wrong type.
    engine::MethodReply registerKeys(EncodableValue id, EncodableValue keys) {
        return call(contract::method::kRegister, {{EncodableValue(contract::key::kId), std::move(id)},
                                                  {EncodableValue(contract::key::kKeys), std::move(keys)}});
    }
    // The parse result is dereferenced unchecked, so the text must be a valid chord.
    void press(const char* keys) { windows.pressHotkey(*win::ParseHotkeyChord(keys)); }
};

// Turns each kind of reply into one comparable text. A false flag stays distinct from an error: it
// reads "false", while an error reads as its code and message.
std::string outcome(const engine::MethodReply& reply) {
    if (const auto* error = std::get_if<engine::ErrorReply>(&reply))
        return error->code + ": " + error->message;
    if (const auto* success = std::get_if<EncodableValue>(&reply)) {
        if (const auto* flag = success->getIf<bool>()) return *flag ? "true" : "false";
        return "success";
    }
    return "not implemented";
}

} // namespace

TEST_F(HotkeyChannelTest, RegistersPressesAndReleases) {
    EXPECT_EQ(outcome(call(contract::method::kIsAvailable)), "true");
    // The chord is written in another order and case than in the press below, yet both mean the
    // same keys. The two registrations also send ids of different integer widths.
    EXPECT_EQ(outcome(registerKeys(EncodableValue(int32_t{3}), EncodableValue("alt+ctrl+up"))), "true");
    EXPECT_EQ(outcome(registerKeys(EncodableValue(int64_t{4}), EncodableValue("Ctrl+Alt+Down"))), "true");
    press("Ctrl+Alt+Up");
    press("Ctrl+Alt+Down");
    press("Ctrl+Alt+Up");
    EXPECT_EQ(pressed, (std::vector<int64_t>{3, 4, 3}));

    // A new registration of an id replaces its keys.
    EXPECT_EQ(outcome(registerKeys(EncodableValue(int32_t{3}), EncodableValue("Ctrl+Alt+Right"))), "true");
    // Still two registrations, ids 3 and 4: the new chord took the place of the old one, and the
    // next line shows that the old keys are free again.
    ASSERT_EQ(windows.registeredHotkeys().size(), 2u);
    EXPECT_FALSE(windows.pressHotkey(*win::ParseHotkeyChord("Ctrl+Alt+Up")));

    EXPECT_EQ(outcome(call(contract::method::kUnregister,
                           {{EncodableValue(contract::key::kId), EncodableValue(4)}})),
              "true");
    // Unregistering an id that is no longer held is answered with false, not with an error.
    EXPECT_EQ(outcome(call(contract::method::kUnregister,
                           {{EncodableValue(contract::key::kId), EncodableValue(4)}})),
              "false");
    EXPECT_EQ(windows.registeredHotkeys().size(), 1u);

    // Gone, the channel lets go of what it held.
    channel.reset();
    EXPECT_TRUE(windows.registeredHotkeys().empty());
}

TEST_F(HotkeyChannelTest, RefusesBadArgumentsAndKeysHeldElsewhereWithTheReason) {
    // Occupies the chord as another program would, so the first case fails in Windows and not in
    // the argument check.
    windows.holdHotkeyElsewhere(*win::ParseHotkeyChord("Ctrl+Alt+M"));
    struct Case {
        EncodableValue id;
        EncodableValue keys;
        std::string outcome;
    };
    // The id range is checked at both ends: -1 is below it, and 0xC000 is 49152, one above the
    // highest allowed id. A numeric string is refused as well.
    const Case cases[] = {
        {EncodableValue(1), EncodableValue("Ctrl+Alt+M"),
         "hotkey_taken: Another program already uses these keys"},
        {EncodableValue(1), EncodableValue("Ctrl+Alt"),
         "bad_args: \"Ctrl+Alt\" names no key besides its modifiers"},
        {EncodableValue(1), EncodableValue("B"),
         "bad_args: \"B\" would take a typing key from every program: add "
         "Ctrl, Alt or Win"},
        {EncodableValue(1), EncodableValue(5), "bad_args: register needs the keys as text"},
        {EncodableValue(-1), EncodableValue("F9"), "bad_args: register needs an id from 0 to 49151"},
        {EncodableValue(0xC000), EncodableValue("F9"), "bad_args: register needs an id from 0 to 49151"},
        {EncodableValue("1"), EncodableValue("F9"), "bad_args: register needs an id from 0 to 49151"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(registerKeys(c.id, c.keys)), c.outcome);
    // None of the refused calls left a registration behind.
    EXPECT_TRUE(windows.registeredHotkeys().empty());

    // F9 is a valid chord here, so only the injected error can refuse it. A general failure gets
    // its own code and shows the Win32 error number, unlike keys that are already taken.
    windows.addFailure({.operation = "RegisterHotKey", .lastError = 5});
    EXPECT_EQ(outcome(registerKeys(EncodableValue(1), EncodableValue("F9"))),
              "hotkey_failed: RegisterHotKey failed (Win32 error 5)");
    EXPECT_EQ(outcome(call(contract::method::kUnregister)), "bad_args: unregister needs an integer id");
    EXPECT_EQ(outcome(call("dance")), "not implemented");
}

TEST_F(HotkeyChannelTest, PressesOfAnotherWindowOrIdAreNotSent) {
    ASSERT_EQ(outcome(registerKeys(EncodableValue(2), EncodableValue("F9"))), "true");
    // The chord is the same in all three presses, so only the window and the id decide. The first
    // has the wrong window, the second an id that was never registered, and only the third is sent
    // on.
    channel->onPressed({win::WindowHandle{0x1}, 2, {0, 0x78}});
    channel->onPressed({kWindow, 7, {0, 0x78}});
    EXPECT_TRUE(pressed.empty());
    channel->onPressed({kWindow, 2, {0, 0x78}});
    EXPECT_EQ(pressed, (std::vector<int64_t>{2}));
}
