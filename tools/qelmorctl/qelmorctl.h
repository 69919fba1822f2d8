#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qelmor::ctl {

// Exit codes, one per error class (documented in the README and --help).
enum ExitCode : int {
    kExitOk = 0,
    // Anything else: an unexpected reply, no answer in time, no running
    // simulation to talk to.
    kExitFailed = 1,
    kExitBadArguments = 2,
    kExitDisplayNotFound = 3,
    kExitDdcCiFailed = 4,
    kExitWindowsRefused = 5,
};

struct Outcome {
    int exitCode = kExitOk;
    // A call did not finish in time and its platform thread was left
    // running: the process must end without running destructors
    // (std::_Exit) once the output is flushed.
    bool abandoned = false;
};

// Runs one command line (without the program name). Results go to `out`;
// in text mode failures go to `err`, with --json they are a JSON object on
// `out`. Native work goes through the process-wide Windows backend.
Outcome RunQelmorctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace qelmor::ctl
