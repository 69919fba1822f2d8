#pragma once

#include <string>

namespace qelmor::app {

// App-wide settings fixed at build time.
class Global {
public:
    // Base address of the feedback web service (CMake cache setting
    // QELMOR_FEEDBACK_BASE_URL).
    static std::string feedbackBaseUrl();
};

} // namespace qelmor::app
