#pragma once

#include "app/core/scheduler.h"

#include <QObject>

namespace qelmor::app {
class AppRoot;
}

namespace qelmor::runner {

class RunnerHost;

// What start-up checks (the Windows GUI lane) and timing runs (the
// benchmark) read from the program, switched on by the environment:
// QELMOR_EXIT_AFTER_FIRST_FRAME quits once the first frame is shown and the
// display-mode channel has answered one call; QELMOR_FIRST_FRAME_PNG (offscreen:
// a temporary file unless given) receives that frame; QELMOR_FIRST_FRAME_TEXT
// is drawn over it and its ink printed; QELMOR_FIRST_FRAME_DDC_CI writes,
// reads and asks the capabilities of the first display's monitor over DDC/CI
// and prints the answers; QELMOR_BENCH_SWITCH_PAGES_MS walks
// the pages. Every line it prints starts with "QELMOR: ".
class StartupDiagnostics {
public:
    // Built before anything else listens to the host's frame signals, so
    // the report sees the frame as drawn, before pages react to it.
    StartupDiagnostics(RunnerHost& host, app::AppRoot& root, bool offscreen);
    StartupDiagnostics(const StartupDiagnostics&) = delete;
    StartupDiagnostics& operator=(const StartupDiagnostics&) = delete;

private:
    // Connections live as long as this object.
    QObject context_;
    app::TimerHandle pageWalk_;
};

} // namespace qelmor::runner
