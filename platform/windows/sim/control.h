#pragma once

// Changing a running simulation from outside: the `qelmor-sim` command sends
// one line of words over a user-only Unix socket; the process hosting the
// simulation answers one line ("ok …" or "error …"). POSIX only.
//
// Commands (monitor = a monitor's key, e.g. its hardware id GWD4140):
//   rotate <monitor> <0|90|180|270>     the monitor's OSD turns it (VCP 0xAA)
//   vcp <monitor> <code> <value>        a VCP value changes (code decimal or 0x..)
//   plug <monitor> | unplug <monitor>
//   topology <clone|extend|internal|external>
//   scenario <name or file>             load another world
//   fail <operation> [always|nth N|every N] [error E] [code C]  |  clear-failures
//   latency <operation|*> <ms>          calls take that long (a slow DDC/CI bus)
//   show                                the world in one line
// Every change answers "ok " and the world in one line, as `show` does.

#include "platform/windows/sim/simulated_windows.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::platform::windows::sim {

// Runs one command against the simulation; the reply line without newline.
std::string ExecuteControlCommand(SimulatedWindows& windows, const std::vector<std::string>& words);

// $QELMOR_SIM_SOCKET when set, else $XDG_RUNTIME_DIR/qelmor-sim.sock, else
// /tmp/qelmor-sim-<uid>.sock.
std::filesystem::path DefaultControlSocketPath();
inline constexpr const char* kSocketEnvironmentVariable = "QELMOR_SIM_SOCKET";

// Serves commands on a socket (mode 0600; only the same user may connect,
// checked again on every connection) from a thread of its own until
// destroyed. Commands run on that thread, so display-change handlers may be
// called from it.
class ControlServer {
public:
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // nullptr with a message when the socket cannot be created (e.g. another
    // live process serves that path).
    static std::unique_ptr<ControlServer> Start(SimulatedWindows& windows,
                                                const std::filesystem::path& socket, std::string* error);
    const std::filesystem::path& socketPath() const { return socket_; }

private:
    ControlServer(SimulatedWindows& windows, std::filesystem::path socket, int listenFd);
    void serve();
    SimulatedWindows& windows_;
    std::filesystem::path socket_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

// Sends one command and returns the reply line; false with a message when
// nothing answers.
bool SendControlCommand(const std::filesystem::path& socket, const std::vector<std::string>& words,
                        std::string* reply, std::string* error);

// What a Linux run of the app does with its simulation: loads the world named
// by QELMOR_SIM_SCENARIO (when set) and starts the control server on the
// default socket. Keep the result alive as long as the simulation. Problems
// are written to *error and do not stop the app (the default world stays).
struct SimulationHost {
    std::unique_ptr<ControlServer> control;
};
SimulationHost HostSimulation(SimulatedWindows& windows, std::string* error);

} // namespace qelmor::platform::windows::sim
