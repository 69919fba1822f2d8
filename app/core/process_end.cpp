#include "app/core/process_end.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qelmor::app {

void endProcessNow(int exitCode) {
    std::fflush(nullptr);
#ifdef _WIN32
    // Does not return for the calling process; should it fail, the ordinary
    // immediate exit below remains.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
#endif
    std::_Exit(exitCode);
}

} // namespace qelmor::app
