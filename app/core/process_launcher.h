#pragma once

#include "app/core/scheduler.h"

#include <qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::platform::windows {
class WindowsApi;
}

namespace qelmor::app {

// How a started Windows tool ended.
struct ProcessOutcome {
    bool started = false; // false: it could not be started, or it did not exit in time
    uint32_t exitCode = 0;
    std::string standardOutput;
    std::string standardError;
    std::string failure; // why it did not start or finish
};

// Starts Windows tools (DisplaySwitch.exe, explorer.exe, cmd) and reads the
// environment. The wait for the tool never blocks the UI thread.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual QCoro::Task<ProcessOutcome> run(std::u16string program,
                                            std::vector<std::u16string> arguments) = 0;
    virtual std::optional<std::u16string> environmentVariable(std::u16string name) = 0;
};

// Through the seam's process calls, on a worker thread; a tool that has not
// exited after `timeout` counts as failed (it keeps running; Windows owns it).
class SeamProcessLauncher final : public ProcessLauncher {
public:
    static constexpr Milliseconds kDefaultTimeout{30'000};

    SeamProcessLauncher(platform::windows::WindowsApi& windows, Scheduler& scheduler,
                        Milliseconds timeout = kDefaultTimeout)
        : windows_(windows), scheduler_(scheduler), timeout_(timeout) {}

    QCoro::Task<ProcessOutcome> run(std::u16string program, std::vector<std::u16string> arguments) override;
    std::optional<std::u16string> environmentVariable(std::u16string name) override;

private:
    platform::windows::WindowsApi& windows_;
    Scheduler& scheduler_;
    Milliseconds timeout_;
};

} // namespace qelmor::app
