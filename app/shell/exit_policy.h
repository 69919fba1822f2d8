#pragma once

#include <qcorotask.h>

#include <QString>

#include <cstdint>
#include <string_view>

namespace qelmor::app {

class AppLocalizations;

// What closing the main window does; the value is what "exit_action" holds.
enum class ExitAction : int { askUser = 0, minimizeToTray = 1, exitApp = 2 };

// The member with `value`; askUser for any other number.
ExitAction exitActionFromValue(int64_t value);
std::string_view exitActionName(ExitAction action);
// The catalogue key of the action's label.
const char* exitActionLabelKey(ExitAction action);
QString exitActionLabel(ExitAction action, const AppLocalizations& localizations);

// The close dialog's choices.
enum class CloseAction { minimizeToTray, exitApp, cancel };
std::string_view closeActionName(CloseAction action);

struct CloseDialogResult {
    CloseAction action = CloseAction::cancel;
    bool remember = false; // "don't ask again" ticked
    friend bool operator==(const CloseDialogResult&, const CloseDialogResult&) = default;
};

// The exit action as the close policy reads and changes it (the settings controller).
class ExitActionSettings {
public:
    virtual ~ExitActionSettings() = default;
    virtual ExitAction exitAction() const = 0;
    // Changes it for the rest of the run and stores it; a store failure is
    // logged by the settings, never thrown.
    virtual QCoro::Task<void> setExitAction(ExitAction action) = 0;
};

// The app's own dialogs of the shell, drawn in the main window.
class ShellDialogPresenter {
public:
    virtual ~ShellDialogPresenter() = default;
    // Opens the close confirmation and completes when it closes; (cancel,
    // false) when it closes without a result. Throws when it cannot be shown.
    virtual QCoro::Task<CloseDialogResult> showCloseDialog() = 0;
    // Opens the About dialog; throws when it cannot be shown.
    virtual void showAboutDialog() = 0;
};

} // namespace qelmor::app
