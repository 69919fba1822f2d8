#pragma once

#include <string>
#include <string_view>

namespace qelmor::app {

// The app's log. info/warning/error/fatal go to the log file (once
// initFileLog has run) and to the debug console; verbose/debug go to the
// console only. Every call returns at once: records are written by a worker.
class Log {
public:
    static void verbose(std::string_view message);
    static void debug(std::string_view message);
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void fatal(std::string_view message);

    // A debug-console line that never reaches the log file.
    static void print(std::string_view message);
};

} // namespace qelmor::app
