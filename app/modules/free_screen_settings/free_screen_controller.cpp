/*
 * Tracks whether Windows mirrors or extends the desktop and switches between the two. The mode
 * comes in on two paths, a query at start and the change events, which meet in _applyDisplayMode.
 * A choice on the page goes through chooseMode and switchFreeScreenMode, which holds the busy
 * flag, to runSwitch, which logs failures and records the new mode. The work itself is in
 * setWindowsDisplayMode: run the tool, then rotate the panel when mirroring.
 */
#include "app/modules/free_screen_settings/free_screen_controller.h"

#include "app/channels/display_mode_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/process_launcher.h"
#include "app/core/tasks.h"
#include "contracts/display_mode.h"
#include "contracts/monitor_models.h"
#include "platform/windows/display_switch.h"

#include <QPointer>

#include <stdexcept>

namespace qelmor::app {

namespace display_switch = platform::windows::display_switch;

FreeScreenController::FreeScreenController(DisplayModeApi& displayMode, ProcessLauncher& processes,
                                           QObject* parent)
    : Controller(parent), displayMode_(displayMode), processes_(processes) {}

FreeScreenController::~FreeScreenController() = default;

void FreeScreenController::onInit() {
    // The handler is installed before the first query, so a change that arrives while the query is
    // pending is still heard.
    displayMode_.setDisplayModeChangedHandler(
        [this](std::optional<std::string> mode) { _applyDisplayMode(mode); });
    spawn(refreshDisplayMode(), "refreshDisplayMode");
}

void FreeScreenController::onClose() {
    // From here on the runner's events go unanswered.
    displayMode_.setDisplayModeChangedHandler({});
}

QString FreeScreenController::currentModeName() const {
    return QString::fromLatin1(currentMode_ == FreeScreenMode::mirror ? contracts::display_mode::kMirror
                                                                      : contracts::display_mode::kExtend);
}

void FreeScreenController::_applyDisplayMode(std::optional<std::string> mode) {
    // No mode or an unknown name leaves this empty and changes nothing; a repeat of the current
    // mode is dropped too, so update() follows real changes only.
    std::optional<FreeScreenMode> mapped;
    if (mode == contracts::display_mode::kMirror) mapped = FreeScreenMode::mirror;
    if (mode == contracts::display_mode::kExtend) mapped = FreeScreenMode::extend;
    if (!mapped || *mapped == currentMode_) return;
    currentMode_ = *mapped;
    update();
}

QCoro::Task<void> FreeScreenController::refreshDisplayMode() {
    try {
        std::optional<std::string> mode = co_await guarded(this, displayMode_.getDisplayMode());
        _applyDisplayMode(std::move(mode));
    } catch (const std::exception& error) {
        Log::error(std::string("Get display mode failed: ") + error.what());
    }
}

std::u16string FreeScreenController::displaySwitchPath() const {
    return display_switch::ProgramPath(processes_.environmentVariable(display_switch::kSystemRootVariable));
}

QCoro::Task<bool> FreeScreenController::setWindowsDisplayMode(FreeScreenMode mode) {
    ProcessLauncher& processes = processes_;
    DisplayModeApi& displayMode = displayMode_;
    const std::u16string tool = displaySwitchPath();
    std::vector<std::u16string> arguments;
    arguments.emplace_back(display_switch::Argument(mode == FreeScreenMode::mirror));
    const ProcessOutcome outcome = co_await guarded(this, processes.run(tool, std::move(arguments)));
    // A tool that did not start throws, while one that ran and exited non-zero returns false;
    // runSwitch keeps the recorded mode in both cases.
    if (!outcome.started) throw std::runtime_error(outcome.failure);
    if (outcome.exitCode != 0) {
        Log::error("Windows DisplaySwitch failed: exitCode=" + std::to_string(outcome.exitCode) +
                   ", stderr=" + outcome.standardError);
        co_return false;
    }
    // The rotation targets a cloned display, so it has to follow the switch to mirror; extend is
    // done once the tool exits with 0.
    if (mode == FreeScreenMode::mirror) {
        const bool rotated = co_await guarded(this, displayMode.rotateCloneSecondaryDisplay90(
                                                        contracts::monitor_models::kPortraitPanel.vendorId,
                                                        contracts::monitor_models::kPortraitPanel.productId));
        if (!rotated) {
            Log::error("Rotate cloned secondary display to 90 degrees failed");
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<void> FreeScreenController::switchFreeScreenMode(FreeScreenMode mode) {
    // The flag is set before the first co_await, so a second request during a switch ends here, as
    // does one for the current mode.
    if (isSwitching_ || mode == currentMode_) co_return;
    isSwitching_ = true;
    update();
    // runSwitch logs a std::exception instead of passing it on, so the flag is cleared after a
    // failed switch as well.
    co_await guarded(this, runSwitch(mode));
    isSwitching_ = false;
    update();
}

QCoro::Task<void> FreeScreenController::runSwitch(FreeScreenMode mode) {
    try {
        const bool switched = co_await guarded(this, setWindowsDisplayMode(mode));
        // A change event may have set the mode while the tool ran; the check then spares a second
        // update().
        if (switched && currentMode_ != mode) {
            currentMode_ = mode;
            update();
        }
    } catch (const std::exception& error) {
        Log::error(std::string("Set display mode failed: ") + error.what());
    }
}

void FreeScreenController::chooseMode(const QString& mode) {
    if (mode == QLatin1String(contracts::display_mode::kMirror))
        spawn(switchFreeScreenMode(FreeScreenMode::mirror), "switchFreeScreenMode");
    else if (mode == QLatin1String(contracts::display_mode::kExtend))
        spawn(switchFreeScreenMode(FreeScreenMode::extend), "switchFreeScreenMode");
}

} // namespace qelmor::app
