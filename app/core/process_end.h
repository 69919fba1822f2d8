#pragma once

namespace qelmor::app {

// Ends the process with `exitCode` at once, after flushing the C streams,
// without running static destructors or the DLLs' process-detach step. For
// the very end of the program, once everything it owns has been saved,
// joined and destroyed, and for the exit watchdog. On Windows (MinGW)
// libstdc++ runs the UI thread's thread_local destructors, Qt6Core's among
// them, at its own DLL detach, which comes after Qt6Core's: that order
// crashed or hung the exit, so the process is terminated instead.
[[noreturn]] void endProcessNow(int exitCode);

} // namespace qelmor::app
