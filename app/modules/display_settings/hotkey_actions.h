#pragma once

#include "contracts/hotkey_actions.h"

#include <string_view>

namespace qelmor::app {

class DisplaySettingsController;

// What a global shortcut does to the monitor the OSD controls address: one
// press moves brightness or volume by the step, or toggles the mute. The
// change goes through the controller as a slider move does, so presses in
// quick succession (a held key) coalesce in its write queue: the newest
// value wins and the gap between writes holds.
class HotkeyActions {
public:
    using HotkeyAction = contracts::hotkey_actions::HotkeyAction;

    // What the on-screen indicator shows after a press.
    struct Feedback {
        std::string_view labelKey; // the setting's catalogue key
        int value = 0;             // 0 … 100; for the mute 1 muted, 0 not
        bool toggle = false;
    };

    explicit HotkeyActions(DisplaySettingsController& osd) : osd_(osd) {}

    // Clamped to kMinStep … kMaxStep.
    void setStep(int step);
    int step() const { return step_; }

    Feedback perform(HotkeyAction action);

private:
    DisplaySettingsController& osd_;
    int step_ = contracts::hotkey_actions::kDefaultStep;
};

} // namespace qelmor::app
