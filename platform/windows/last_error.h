#pragma once

// The calling thread's last-error value, as Windows keeps it. Every failing
// call of either backend sets it before returning (the Win32 backend copies
// ::GetLastError() right after the real call), so messages built from it read
// the same on both. Successful calls leave it alone unless Windows documents
// otherwise for that call.

#include <cstdint>
#include <string>
#include <string_view>

namespace qelmor::platform::windows {

uint32_t GetLastError();
void SetLastError(uint32_t error);

// "<message> (Win32 error <code>)", the code in unsigned decimal: the suffix
// every message built from a failed Win32 call carries. The one-argument form
// reads this thread's last error at the moment it is called, so call it right
// after the failed call.
std::string WithWin32Error(std::string_view message, uint32_t error);
std::string WithWin32Error(std::string_view message);

} // namespace qelmor::platform::windows
