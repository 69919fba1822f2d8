#pragma once

// For tests that run the runner or the command line in-process on a world of
// their own; the program itself only ever uses DefaultWindowsApi().

#include "platform/windows/windows_api.h"

#include <memory>

namespace qelmor::platform::windows {

// Replaces the process-wide instance; call it before plug-ins are registered.
// The previous instance stays alive until the process ends, so references
// taken from it never dangle. Returns the installed one.
WindowsApi& SetDefaultWindowsApi(std::unique_ptr<WindowsApi> api);

} // namespace qelmor::platform::windows
