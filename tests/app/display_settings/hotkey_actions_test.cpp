// Global shortcuts' actions against the simulated companion, on virtual time:
// each kind writes its own code, a held key coalesces in the write queue.

#include "app/core/sp.h"
#include "app/modules/display_settings/hotkey_actions.h"
#include "app/modules/display_settings/hotkey_controller.h"
#include "osd_fixture.h"
#include "platform/windows/sim/simulated_windows.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using Action = contracts::hotkey_actions::HotkeyAction;

// Presses go straight into HotkeyActions here, with no key chord or preference between, so a
// failure points at the step from action to setting or at the write queue.
class HotkeyPresses : public testing::OsdTest {};

// Expected values are worked out from the values read at the start, so the test depends on the
// default step of 10 and not on particular start values.
TEST_F(HotkeyPresses, EachKindWritesItsOwnSettingByTheStep) {
    HotkeyActions actions(controller());
    const int brightness = controller().brightness();
    const int volume = controller().volume();
    struct Case {
        Action action;
        uint8_t vcpCode;
        int expected; // the user value after the press
    };
    // The rows share one controller and depend on their order: each up press undoes the down press
    // before it. From a brightness of 50 the first row ends at 40 and the second is back at 50.
    const Case cases[] = {
        {Action::brightnessDown, 0x10, brightness - 10},
        {Action::brightnessUp, 0x10, brightness},
        {Action::volumeDown, 0x62, volume - 10},
        {Action::volumeUp, 0x62, volume},
    };
    for (const auto& c : cases) {
        // Forgets the earlier calls so that the count below covers this one press.
        app->windows().clearCalls();
        const auto feedback = actions.perform(c.action);
        EXPECT_EQ(feedback.value, c.expected);
        // Long enough for the write to go out and for the queue's 120 ms gap to pass, so the next
        // row's press is sent at once instead of waiting.
        run(300ms);
        const auto writes = vcpWrites();
        // Stops the test when nothing was written, because writes[0] is read next. The action's
        // name tells which row failed.
        ASSERT_EQ(writes.size(), 1u) << contracts::hotkey_actions::RowOf(c.action).name;
        EXPECT_EQ(writes[0].code, c.vcpCode);
        EXPECT_EQ(vcpValue(c.vcpCode), static_cast<uint32_t>(c.expected));
    }
    EXPECT_EQ(actions.perform(Action::brightnessUp).labelKey, "brightness");

    // Kept from before the press, since the feedback must carry the new state: 1 when sound was
    // on, 0 when it was muted.
    const bool muted = controller().isMuted();
    app->windows().clearCalls();
    const auto feedback = actions.perform(Action::muteToggle);
    EXPECT_TRUE(feedback.toggle);
    EXPECT_EQ(feedback.labelKey, "mute");
    EXPECT_EQ(feedback.value, muted ? 0 : 1);
    run(300ms);
    ASSERT_EQ(vcpWrites().size(), 1u);
    EXPECT_EQ(vcpWrites()[0].code, 0x8D);
    EXPECT_EQ(controller().isMuted(), !muted);
}

// The first press is sent at once. Those that follow within the gap replace the waiting value, so
// twelve presses need far fewer than twelve writes.
TEST_F(HotkeyPresses, AHeldKeySendsAtMostOneWritePerDrainRoundAndEndsOnTheLastValue) {
    HotkeyActions actions(controller());
    actions.setStep(5);
    const int start = controller().brightness();
    // Key repeat at 30 ms: twelve presses in 360 ms.
    for (int press = 0; press < 12; ++press) {
        actions.perform(Action::brightnessDown);
        run(30ms);
    }
    // The last value may still be waiting when the key is let go, so the queue gets time to drain
    // before anything is checked.
    run(1000ms);
    // Twelve steps of 5 take 60 off. A start of 50 would give -10, which the range holds at 0,
    // hence the max.
    const int expected = std::max(0, start - 12 * 5);
    const auto writes = vcpWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_LE(writes.size(), 4u); // 0, 120, 240, 360 ms
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].timeMs - writes[i - 1].timeMs, 120) << i;
    // Coalescing may drop the values in between but not the last one, or the monitor would stay at
    // a value the user has already left.
    EXPECT_EQ(writes.back().value, expected);
    EXPECT_EQ(vcpValue(0x10), static_cast<uint32_t>(expected));
    EXPECT_EQ(controller().brightness(), expected);
}

// The step is held to 1..100, so 0 becomes 1 and 500 becomes 100. With a step of 0 a press would
// change nothing.
TEST_F(HotkeyPresses, ValuesStopAtTheEndsOfTheRangeAndTheStepIsBounded) {
    HotkeyActions actions(controller());
    actions.setStep(0);
    EXPECT_EQ(actions.step(), 1);
    actions.setStep(500);
    EXPECT_EQ(actions.step(), 100);
    actions.setStep(30);
    // Five steps of 30 cross the whole range from any start: from 50 the volume goes to 80, then
    // stops at 100 and stays there for the other presses.
    for (int press = 0; press < 5; ++press)
        actions.perform(Action::volumeUp);
    EXPECT_EQ(controller().volume(), 100);
    for (int press = 0; press < 5; ++press)
        actions.perform(Action::brightnessDown);
    EXPECT_EQ(controller().brightness(), 0);
    // The volume and brightness writes share one queue, so both need time to leave before the
    // monitor's values are compared.
    run(1000ms);
    EXPECT_EQ(vcpValue(0x62), 100u);
    EXPECT_EQ(vcpValue(0x10), 0u);
}

} // namespace
} // namespace qelmor::app

namespace qelmor::app {
namespace {

namespace win = platform::windows;

// The shortcuts as the app holds them: preferences, the runner's channel on
// the simulated Windows, presses run on the OSD controls.
class HotkeyShortcuts : public testing::OsdTest {
protected:
    // The task's result once the preference store has answered.
    template <typename T> T finish(QCoro::Task<T> task) {
        // The outcome is held in a local while settle() lets the store answer; result() is read
        // only after that.
        auto outcome = testing::watch(std::move(task));
        settle();
        if constexpr (!std::is_void_v<T>)
            return outcome->result();
        else
            outcome->result();
    }
    // Builds the controller on first use and finishes load() before handing it out, so keysOf()
    // already reflects the preferences. Resetting hotkeys and calling this again plays a new start
    // of the app.
    HotkeyController& shortcuts() {
        if (!hotkeys) {
            hotkeys =
                std::make_unique<HotkeyController>(services().hotkeys, controller(), services().scheduler);
            finish(hotkeys->load());
        }
        return *hotkeys;
    }
    HotkeyController::Assignment assign(Action action, const char* keys) {
        return finish(shortcuts().assign(action, keys));
    }
    // Returns whether the simulated Windows had a holder for the chord. The text must parse,
    // because the result is dereferenced without a check.
    bool press(const char* keys) { return app->windows().pressHotkey(*win::ParseHotkeyChord(keys)); }
    // The shortcuts controller was given the fixture's display controller and services, so it has
    // to go before the base class releases its own objects.
    void releaseTestObjects() override {
        hotkeys.reset();
        testing::OsdTest::releaseTestObjects();
    }
    std::unique_ptr<HotkeyController> hotkeys;
};

// Follows one shortcut through its life: assigned, pressed, loaded again after a restart, and
// cleared.
TEST_F(HotkeyShortcuts, AnAssignedShortcutIsHeldKeptAndRunsItsAction) {
    ASSERT_TRUE(shortcuts().available());
    // The spelling given here differs in order and case from the one kept: "alt+ctrl+down" is held
    // and stored as "Ctrl+Alt+Down".
    EXPECT_EQ(assign(Action::brightnessDown, "alt+ctrl+down").outcome, HotkeyController::Outcome::assigned);
    EXPECT_EQ(shortcuts().keysOf(Action::brightnessDown), "Ctrl+Alt+Down");
    EXPECT_EQ(finish(Sp::getString("hotkey_brightness_down")), "Ctrl+Alt+Down");

    std::vector<std::pair<QString, int>> shown;
    // This connection belongs to the present controller and ends with it, so presses after the
    // restart below add nothing to shown.
    QObject::connect(&shortcuts(), &HotkeyController::indicated,
                     [&](const QString& label, int value, bool) { shown.emplace_back(label, value); });
    const int start = controller().brightness();
    ASSERT_TRUE(press("Ctrl+Alt+Down"));
    run(300ms);
    EXPECT_EQ(vcpValue(0x10), static_cast<uint32_t>(start - 10));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(QStringLiteral("brightness"), start - 10));

    // A later start holds it again from the preferences.
    hotkeys.reset();
    // This call builds a new controller, which can know the keys only from the preferences.
    EXPECT_EQ(shortcuts().keysOf(Action::brightnessDown), "Ctrl+Alt+Down");
    ASSERT_TRUE(press("Ctrl+Alt+Down"));
    run(300ms);
    EXPECT_EQ(vcpValue(0x10), static_cast<uint32_t>(start - 20));

    // Clearing lets go of the chord as well as the stored text: the press finds no holder, and the
    // preference reads back empty.
    finish(shortcuts().clear(Action::brightnessDown));
    EXPECT_FALSE(press("Ctrl+Alt+Down"));
    EXPECT_EQ(finish(Sp::getString("hotkey_brightness_down")), "");
}

TEST_F(HotkeyShortcuts, TheIndicatorShowsEachChangeAndGoesAfterTheLast) {
    ASSERT_EQ(assign(Action::volumeDown, "Ctrl+Alt+Down").outcome, HotkeyController::Outcome::assigned);
    // The reference belongs to the current controller, so hotkeys must not be reset while this
    // test uses it.
    HotkeyIndicator& indicator = *shortcuts().indicator();
    EXPECT_FALSE(indicator.shown());
    const int volume = controller().volume();
    ASSERT_TRUE(press("Ctrl+Alt+Down"));
    EXPECT_TRUE(indicator.shown());
    EXPECT_EQ(indicator.labelKey(), QStringLiteral("volume"));
    EXPECT_EQ(indicator.value(), volume - 10);
    EXPECT_FALSE(indicator.toggle());
    // The two runs of 1400 ms bracket the display time. If the second press did not restart it,
    // the indicator would be gone long before 2800 ms; it goes by 2900 ms, within 1500 ms of that
    // press.
    run(1400ms);
    EXPECT_TRUE(indicator.shown());
    ASSERT_TRUE(press("Ctrl+Alt+Down")); // a new change starts its time again
    EXPECT_EQ(indicator.value(), volume - 20);
    run(1400ms);
    EXPECT_TRUE(indicator.shown());
    run(100ms);
    EXPECT_FALSE(indicator.shown());

    // Off, a press changes the monitor and shows nothing.
    shortcuts().setIndicatorEnabled(false);
    settle();
    EXPECT_EQ(finish(Sp::getBool("hotkey_indicator")), false);
    ASSERT_TRUE(press("Ctrl+Alt+Down"));
    EXPECT_FALSE(indicator.shown());
    run(300ms);
    // The third press counts like the others: from 50 the volume has gone to 40, 30 and now 20.
    EXPECT_EQ(vcpValue(0x62), static_cast<uint32_t>(volume - 30));
}

TEST_F(HotkeyShortcuts, AConflictIsRefusedWithItsReason) {
    // Takes the chord outside the app before any assignment, so that registering it for mute has
    // to fail.
    app->windows().holdHotkeyElsewhere(*win::ParseHotkeyChord("Ctrl+Alt+M"));
    ASSERT_EQ(assign(Action::volumeUp, "Ctrl+Alt+Up").outcome, HotkeyController::Outcome::assigned);

    // The same keys in another order are the same chord, so the conflict is found although the
    // text differs from the one assigned above.
    const auto byAction = assign(Action::brightnessUp, "Alt+Ctrl+Up");
    EXPECT_EQ(byAction.outcome, HotkeyController::Outcome::heldByAction);
    EXPECT_EQ(byAction.reason, "volume-up");
    const auto byProgram = assign(Action::muteToggle, "Ctrl+Alt+M");
    EXPECT_EQ(byProgram.outcome, HotkeyController::Outcome::heldByProgram);
    EXPECT_EQ(byProgram.reason, contracts::hotkeys::error::kTakenMessage);
    // A lone letter is refused as a typing key before it could be registered, which gives a
    // different outcome from a chord that is taken.
    const auto invalid = assign(Action::muteToggle, "M");
    EXPECT_EQ(invalid.outcome, HotkeyController::Outcome::invalid);
    EXPECT_NE(invalid.reason.find("typing key"), std::string::npos);

    // A refusal must leave nothing behind: no keys, no stored text, and just the volume shortcut
    // registered.
    EXPECT_EQ(shortcuts().keysOf(Action::brightnessUp), "");
    EXPECT_EQ(shortcuts().keysOf(Action::muteToggle), "");
    EXPECT_EQ(finish(Sp::getString("hotkey_mute")).value_or(""), "");
    ASSERT_EQ(app->windows().registeredHotkeys().size(), 1u);
}

} // namespace
} // namespace qelmor::app
