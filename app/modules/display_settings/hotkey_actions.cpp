/*
 * Carries out one shortcut press on the OSD controller and reports what the indicator should show.
 * A press reads the controller's present value, moves it by the step or flips the mute, hands it
 * to the matching update call and reads it back for the feedback.
 */
#include "app/modules/display_settings/hotkey_actions.h"

#include "app/modules/display_settings/display_settings_controller.h"

#include "contracts/osd_settings.h"

#include <algorithm>

namespace qelmor::app {

namespace hotkeys = contracts::hotkey_actions;
using contracts::osd_settings::OsdCommand;

namespace {

std::string_view LabelOf(OsdCommand command) {
    const auto* row = contracts::osd_settings::FindOsdSetting(command);
    return row ? row->catalogueKey : std::string_view{};
}

} // namespace

void HotkeyActions::setStep(int step) {
    step_ = std::clamp(step, hotkeys::kMinStep, hotkeys::kMaxStep);
}

HotkeyActions::Feedback HotkeyActions::perform(HotkeyAction action) {
    // Counted from the value the controller holds, which already includes
    // the presses still queued, so a held key never loses a step.
    const auto moved = [this](int value, int direction) {
        // Stops at both ends: with a step of 10, 95 goes up to 100 and 4 goes down to 0.
        return std::clamp(value + direction * step_, 0, 100);
    };
    switch (action) {
    case HotkeyAction::brightnessUp:
    case HotkeyAction::brightnessDown: {
        const int value = moved(osd_.brightness(), action == HotkeyAction::brightnessUp ? 1 : -1);
        osd_.updateBrightness(value);
        // Read again after the update, so the feedback carries what the controller holds, not what
        // was asked for.
        return {LabelOf(OsdCommand::brightness), osd_.brightness()};
    }
    case HotkeyAction::volumeUp:
    case HotkeyAction::volumeDown: {
        const int value = moved(osd_.volume(), action == HotkeyAction::volumeUp ? 1 : -1);
        osd_.updateVolume(value);
        return {LabelOf(OsdCommand::volume), osd_.volume()};
    }
    case HotkeyAction::muteToggle:
        osd_.updateMute(!osd_.isMuted());
        return {LabelOf(OsdCommand::mute), osd_.isMuted() ? 1 : 0, true};
    }
    // Reached only by a value that matches no case: an empty label and 0.
    return {};
}

} // namespace qelmor::app
