/*
 * Opens the display settings through a chain of two process launches, the second used only when
 * the first does not report success. The launcher wraps the chain in a busy flag and turns its
 * outcome into a notice, with the error detail written to the log.
 */
#include "app/modules/system_display_settings/settings_launcher.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/process_launcher.h"
#include "app/modules/system_display_settings/page_notice.h"

#include <QPointer>

#include <string>
#include <vector>

namespace qelmor::app {

namespace {

constexpr const char16_t* kDisplaySettingsPage = u"ms-settings:display";
constexpr const char16_t* kExplorerProgram = u"explorer.exe";
constexpr const char16_t* kShellProgram = u"cmd";
constexpr const char16_t* kShellRunAndExit = u"/c";
constexpr const char16_t* kShellStart = u"start";
constexpr const char* kOpenSettingsFailure = "Failed to open Windows display settings";

// explorer.exe opens the settings page but exits with 1 even when it did;
// cmd's start is the fallback (its first quoted argument is the window title).
QCoro::Task<bool> launchDisplaySettings(ProcessLauncher& processes) {
    std::vector<std::u16string> explorerArguments;
    explorerArguments.emplace_back(kDisplaySettingsPage);
    const ProcessOutcome explorer =
        co_await processes.run(std::u16string(kExplorerProgram), std::move(explorerArguments));
    // The exit code counts only if the process started.
    if (explorer.started && explorer.exitCode == 0) co_return true;
    std::vector<std::u16string> shellArguments;
    shellArguments.emplace_back(kShellRunAndExit);
    shellArguments.emplace_back(kShellStart);
    // This default-constructed argument fills the window title position and must stay ahead of the
    // page address.
    shellArguments.emplace_back();
    shellArguments.emplace_back(kDisplaySettingsPage);
    const ProcessOutcome shell =
        co_await processes.run(std::u16string(kShellProgram), std::move(shellArguments));
    co_return shell.started&& shell.exitCode == 0;
}

} // namespace

SettingsLauncher::SettingsLauncher(ProcessLauncher& processes, PageNotice& notices, QObject* parent)
    : QObject(parent), processes_(processes), notices_(notices) {}

QCoro::Task<void> SettingsLauncher::open() {
    // A call during a running attempt returns without a second launch or notice.
    if (isOpening_) co_return;
    isOpening_ = true;
    emit openingChanged();
    bool opened = false;
    // Logged when both launches ended without success but nothing was thrown; an exception
    // replaces it with its own text.
    std::string error = kOpenSettingsFailure;
    try {
        opened = co_await guarded(this, launchDisplaySettings(processes_));
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (opened) {
        notices_.show("notice_system_settings", "notice_opening_display_settings", false, 2000);
    } else {
        Log::error("打开系统设置失败: " + error);
        notices_.show("notice_open_failed", "notice_open_settings_failed", true, 5000);
    }
    // Cleared on success and failure alike, after the notice, so whoever hears openingChanged
    // finds the result already showing.
    isOpening_ = false;
    emit openingChanged();
}

} // namespace qelmor::app
