#pragma once

// The app's log writes every record to stderr at once: capturing stderr
// shows which lines a call logged.

#include <gtest/gtest.h>

#include <string>

namespace qelmor::testing {

class LogCapture {
public:
    LogCapture() { ::testing::internal::CaptureStderr(); }
    ~LogCapture() {
        if (!taken_) ::testing::internal::GetCapturedStderr();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged since construction; ends the capture.
    std::string take() {
        taken_ = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

} // namespace qelmor::testing
