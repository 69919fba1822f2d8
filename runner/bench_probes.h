#pragma once

// Probes for timing runs (scripts/bench), shared by QELMOR and the bare
// reference window so both are measured by the same code. Each is a no-op
// unless its variable is set; `program` starts every line printed.

namespace qelmor::runner {

// With QELMOR_STARTUP_PHASES set, prints "<program>: start-up cpu user <ms>
// system <ms>": the CPU every thread of the process used since it was
// spawned. Called when the first frame is shown.
void printStartUpCpu(const char* program);

// With QELMOR_BENCH_UI_GAPS set, ticks a 1 ms timer on the UI thread for 2 s
// and then prints "<program>: longest UI-thread gap <ms> over 2000 ms": the
// longest the event loop went without serving the timer, which is how long
// a pointer move or a key press would have waited.
void watchUiThreadGaps(const char* program);

} // namespace qelmor::runner
