/*
 * Keeps one 32-bit error code per thread and appends a code to messages; a thread that has set
 * none reads 0, whatever other threads have stored.
 */
#include "platform/windows/last_error.h"

namespace qelmor::platform::windows {

namespace {
thread_local uint32_t lastError = 0;
} // namespace

uint32_t GetLastError() {
    return lastError;
}

void SetLastError(uint32_t error) {
    lastError = error;
}

std::string WithWin32Error(std::string_view message, uint32_t error) {
    std::string text(message);
    text += " (Win32 error ";
    text += std::to_string(error);
    text += ')';
    return text;
}

std::string WithWin32Error(std::string_view message) {
    return WithWin32Error(message, GetLastError());
}

} // namespace qelmor::platform::windows
