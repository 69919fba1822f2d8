#pragma once

// Changing a running simulation from outside: the `qelmor-sim` command sends
// one line of words over a user-only Unix socket; the process hosting the
// simulation answers one line ("ok …" or "error …"). POSIX only.
//
// Commands (monitor = a monitor's key, e.g. its hardware id GWD4140):
//   rotate <monitor> <0|90|180|270>     the monitor's OSD turns it (VCP 0xAA)
//   vcp <monitor> <code> <value>        a VCP value changes (code decimal or 0x..)
//   get <monitor> <code>                a VCP value as the monitor holds it: "ok <current> <maximum>"
//   plug <monitor> | unplug <monitor>
//   topology <clone|extend|internal|external>
//   scenario <name or file>             load another world
//   fail <operation> [always|nth N|every N] [error E] [code C] [vcp C] [monitor M] [crash]
//                                       calls fail (vcp, monitor: only those of that VCP code or
//                                       monitor; crash: the call ends the process instead)
//   clear-failures
//   latency <operation|*> <ms>          calls take that long (a slow DDC/CI bus)
//   show                                the world in one line
//   sleep | wake                        the system suspends / resumes (answers "ok power …")
//   display-off | display-on            the console's displays turn off / on
//   reset-on-wake <monitor> <on|off>    the monitor loses its settings when the system sleeps
//   calls <operation>                   how often the operation was called: "ok <count>"
//   press-hotkey <keys>                 the user presses "Ctrl+Alt+Up": WM_HOTKEY to the window holding it
//   hold-hotkey <keys> | release-hotkey <keys>   another program holds the keys, or lets them go
//   hotkeys                             the keys this program registered, by id: "ok 3=Ctrl+Alt+Up …"
// Every change answers "ok " and the world in one line, as `show` does.

#include "platform/windows/sim/simulated_windows.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::platform::windows::sim {

// Runs one command against the simulation; the reply line without newline.
std::string ExecuteControlCommand(SimulatedWindows& windows, const std::vector<std::string>& words);

// $QELMOR_SIM_SOCKET when set, else $XDG_RUNTIME_DIR/qelmor-sim.sock, else
// qelmor-sim.sock in FallbackSocketFolder().
std::filesystem::path DefaultControlSocketPath();
// /tmp/qelmor-sim-<uid>: where the socket goes when the session has no
// runtime folder. Anyone may create that name in /tmp, so it is used only
// when EnsurePrivateFolder accepts it.
std::filesystem::path FallbackSocketFolder();
// Creates folder (mode 0700) when missing; an existing one must be a folder
// (not a link) owned by this user with no access for anyone else. false with
// a message otherwise.
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string* error);
inline constexpr const char* kSocketEnvironmentVariable = "QELMOR_SIM_SOCKET";
inline constexpr const char* kFailuresEnvironmentVariable = "QELMOR_SIM_FAILURES";

struct ControlOptions {
    // How long a connection has to send its whole command line, and then
    // again to take its answer; a command that takes longer is answered
    // with an error (or dropped) so the socket stays free for others.
    std::chrono::milliseconds commandDeadline{2000};
    // Connections served at once; later ones wait to be accepted.
    std::size_t maxClients = 16;
};

// Serves commands on a socket (mode 0600; only the same user may connect,
// checked again on every connection) from a thread of its own until
// destroyed. All connections are served side by side, so a slow one holds up
// no other. Commands run on that thread, so display-change handlers may be
// called from it.
class ControlServer {
public:
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // nullptr with a message when the socket cannot be created (e.g. another
    // live process serves that path).
    static std::unique_ptr<ControlServer> Start(SimulatedWindows& windows,
                                                const std::filesystem::path& socket, std::string* error,
                                                ControlOptions options = {});
    const std::filesystem::path& socketPath() const { return socket_; }

private:
    struct Client;
    ControlServer(SimulatedWindows& windows, std::filesystem::path socket, int listenFd,
                  ControlOptions options);
    void serve();
    void receive(Client& client);
    void answer(Client& client, std::string line);
    bool transmit(Client& client);
    SimulatedWindows& windows_;
    std::filesystem::path socket_;
    int listenFd_ = -1;
    ControlOptions options_;
    int wakeFd_[2] = {-1, -1};
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

// Sends one command and returns the reply line; false with a message when
// nothing answers within the timeout, or the socket is served by another user.
bool SendControlCommand(const std::filesystem::path& socket, const std::vector<std::string>& words,
                        std::string* reply, std::string* error,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// What a Linux run of the app does with its simulation: loads the world named
// by QELMOR_SIM_SCENARIO (when set), adds the failures QELMOR_SIM_FAILURES
// lists (rules separated by ';', each the words of a `fail` command after
// "fail", e.g. "SetVCPFeature always vcp 0x12; GetVCPFeatureAndVCPFeatureReply
// always vcp 0x10 crash") and starts the control server on the default
// socket. Keep the result alive as long as the simulation. Problems are
// written to *error and do not stop the app (the default world stays).
struct SimulationHost {
    std::unique_ptr<ControlServer> control;
};
SimulationHost HostSimulation(SimulatedWindows& windows, std::string* error);

} // namespace qelmor::platform::windows::sim
