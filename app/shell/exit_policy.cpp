#include "app/shell/exit_policy.h"

#include "app/l10n/app_localizations.h"

namespace qelmor::app {

ExitAction exitActionFromValue(int64_t value) {
    for (ExitAction action : {ExitAction::askUser, ExitAction::minimizeToTray, ExitAction::exitApp})
        if (static_cast<int64_t>(action) == value) return action;
    return ExitAction::askUser;
}

std::string_view exitActionName(ExitAction action) {
    switch (action) {
    case ExitAction::askUser:
        return "askUser";
    case ExitAction::minimizeToTray:
        return "minimizeToTray";
    case ExitAction::exitApp:
        return "exitApp";
    }
    return "askUser";
}

const char* exitActionLabelKey(ExitAction action) {
    switch (action) {
    case ExitAction::askUser:
        return "exit_action_ask_user";
    case ExitAction::minimizeToTray:
        return "exit_action_minimize_to_tray";
    case ExitAction::exitApp:
        return "exit_action_exit_app";
    }
    return "exit_action_ask_user";
}

QString exitActionLabel(ExitAction action, const AppLocalizations& localizations) {
    return localizations.text(exitActionLabelKey(action));
}

std::string_view closeActionName(CloseAction action) {
    switch (action) {
    case CloseAction::minimizeToTray:
        return "minimizeToTray";
    case CloseAction::exitApp:
        return "exitApp";
    case CloseAction::cancel:
        return "cancel";
    }
    return "cancel";
}

} // namespace qelmor::app
