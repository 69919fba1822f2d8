#pragma once

// Start-up phase marks for timing runs (scripts/bench): with
// QELMOR_STARTUP_PHASES set, each mark prints "QELMOR: phase <name> <ns>",
// the moment on the system's monotonic clock (CLOCK_MONOTONIC on Linux), so
// the measuring process can place it against the moment it started us.
// Without the variable a mark costs one cached check.

namespace qelmor::runner {

void markStartupPhase(const char* name);

} // namespace qelmor::runner
