/*
 * Prints start-up marks with a steady-clock time when the environment asks for them.
 */
#include "runner/startup_phases.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace qelmor::runner {

void markStartupPhase(const char* name) {
    // Decided at the first mark; changing the variable later has no effect.
    static const bool enabled = !qEnvironmentVariableIsEmpty("QELMOR_STARTUP_PHASES");
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("QELMOR: phase %s %lld\n", name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    // Piped output is usually block-buffered: unflushed, a mark would reach its reader late.
    std::fflush(stdout);
}

} // namespace qelmor::runner
