// qelmorctl: the monitors and displays from the command line, through the
// same plug-ins and channels as the app. `qelmorctl --help` lists the verbs.
#include "tools/qelmorctl/qelmorctl.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const qelmor::ctl::Outcome outcome = qelmor::ctl::RunQelmorctl(arguments, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    if (outcome.abandoned) std::_Exit(outcome.exitCode);
    return outcome.exitCode;
}
