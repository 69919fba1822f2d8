#include "platform/windows/sim/control.h"

#include "platform/windows/display_config.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/text.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace qelmor::platform::windows::sim {

namespace {

constexpr std::size_t kMaxCommandLength = 4096;
constexpr char kWordSeparator = '\t';

std::string Error(const std::string& message) {
    return "error " + message;
}

std::optional<uint32_t> Number(const std::string& text) {
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 0);
        if (used == text.size() && value <= 0xFFFFFFFFul) return static_cast<uint32_t>(value);
    } catch (...) {
    }
    return std::nullopt;
}

std::string TopologyName(uint32_t topology) {
    switch (topology) {
    case kDisplayConfigTopologyInternal:
        return "internal";
    case kDisplayConfigTopologyClone:
        return "clone";
    case kDisplayConfigTopologyExtend:
        return "extend";
    case kDisplayConfigTopologyExternal:
        return "external";
    default:
        return std::to_string(topology);
    }
}

std::string Describe(const World& world) {
    std::ostringstream out;
    out << "world=" << world.name << " topology=" << TopologyName(world.topology);
    for (const auto& monitor : world.monitors) {
        const auto& mode = monitor.current;
        out << "; " << monitor.key << " DISPLAY" << monitor.output << (monitor.connected ? "" : " unplugged")
            << (monitor.primary ? " primary" : "") << " " << mode.width << "x" << mode.height << "@"
            << mode.frequency << " at " << mode.position.x << "," << mode.position.y << " rotation "
            << mode.orientation * 90;
        for (const auto& physical : monitor.physicalMonitors)
            if (auto it = physical.vcp.find(0xAA); it != physical.vcp.end())
                out << " vcp0xAA=" << it->second.current;
    }
    return out.str();
}

std::string Usage() {
    return "commands: rotate <monitor> <0|90|180|270>; vcp <monitor> <code> <value>; plug <monitor>; unplug "
           "<monitor>; topology <clone|extend|internal|external>; scenario <name|file>; fail <operation> "
           "[always|nth N|every N] [error E] [code C]; clear-failures; latency <operation|*> <ms>; show";
}

} // namespace

std::string ExecuteControlCommand(SimulatedWindows& windows, const std::vector<std::string>& words) {
    if (words.empty()) return Error(Usage());
    const auto& command = words[0];
    std::string error;
    auto done = [&](bool ok) {
        return ok ? std::string("ok ") + Describe(windows.snapshot()) : Error(error);
    };

    if (command == "rotate" && words.size() == 3) {
        const auto degrees = Number(words[2]);
        if (!degrees) return Error("rotation must be 0, 90, 180 or 270");
        return done(windows.rotateThroughOsd(words[1], *degrees, &error));
    }
    if (command == "vcp" && words.size() == 4) {
        const auto code = Number(words[2]);
        const auto value = Number(words[3]);
        if (!code || *code > 0xFF) return Error("a VCP code is 0…255 (decimal or 0x..)");
        if (!value) return Error("the value is an unsigned 32-bit number");
        return done(windows.setVcpValue(words[1], static_cast<uint8_t>(*code), *value, &error));
    }
    if (command == "plug" && words.size() == 2) return done(windows.plugMonitor(words[1], &error));
    if (command == "unplug" && words.size() == 2) return done(windows.unplugMonitor(words[1], &error));
    if (command == "topology" && words.size() == 2) {
        static const std::pair<const char*, uint32_t> kTopologies[] = {
            {"internal", kDisplayConfigTopologyInternal}, {"clone", kDisplayConfigTopologyClone},
            {"mirror", kDisplayConfigTopologyClone},      {"extend", kDisplayConfigTopologyExtend},
            {"external", kDisplayConfigTopologyExternal},
        };
        for (const auto& [name, topology] : kTopologies)
            if (words[1] == name) return done(windows.setTopology(topology, &error));
        return Error("topology is clone, extend, internal or external");
    }
    if (command == "scenario" && words.size() == 2) {
        auto world = ResolveScenario(words[1], &error);
        if (!world) return Error(error);
        windows.load(std::move(*world));
        return done(true);
    }
    if (command == "fail" && words.size() >= 2) {
        FailureRule rule;
        rule.operation = words[1];
        for (std::size_t i = 2; i < words.size(); ++i) {
            const auto& word = words[i];
            const bool hasValue = i + 1 < words.size();
            if (word == "always") {
                rule.when = FailureRule::When::always;
            } else if ((word == "nth" || word == "every") && hasValue && Number(words[i + 1])) {
                rule.when = word == "nth" ? FailureRule::When::nth : FailureRule::When::everyNth;
                rule.n = *Number(words[++i]);
            } else if (word == "error" && hasValue && Number(words[i + 1])) {
                rule.lastError = *Number(words[++i]);
            } else if (word == "code" && hasValue) {
                try {
                    rule.returnCode = std::stoi(words[++i], nullptr, 0);
                } catch (...) {
                    return Error("code is a signed 32-bit number");
                }
            } else {
                return Error("fail <operation> [always|nth N|every N] [error E] [code C]");
            }
        }
        windows.addFailure(rule);
        return "ok failing " + rule.operation;
    }
    if (command == "latency" && words.size() == 3) {
        const auto milliseconds = Number(words[2]);
        if (!milliseconds || *milliseconds > 60000) return Error("latency is 0…60000 ms");
        windows.setLatency(words[1], std::chrono::milliseconds(*milliseconds));
        return "ok " + words[1] + " takes " + words[2] + " ms";
    }
    if (command == "clear-failures" && words.size() == 1) {
        windows.clearFailures();
        return "ok";
    }
    if (command == "show" && words.size() == 1) return "ok " + Describe(windows.snapshot());
    return Error(Usage());
}

std::filesystem::path DefaultControlSocketPath() {
    if (const char* socket = std::getenv(kSocketEnvironmentVariable); socket && *socket) return socket;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "qelmor-sim.sock";
    return "/tmp/qelmor-sim-" + std::to_string(getuid()) + ".sock";
}

namespace {

bool FillAddress(const std::filesystem::path& socket, sockaddr_un& address, std::string* error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto text = socket.string();
    if (text.size() >= sizeof address.sun_path) {
        if (error) *error = "socket path too long: " + text;
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The peer runs as this user.
bool SameUser(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(fd, &uid, &gid) == 0 && uid == getuid();
#endif
}

// Reads one line within a deadline; false on timeout, error or overlong input.
bool ReadLine(int fd, std::string& line) {
    char buffer[512];
    while (line.find('\n') == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 2000) <= 0) return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return !line.empty();
        line.append(buffer, static_cast<std::size_t>(got));
        if (line.size() > kMaxCommandLength) return false;
    }
    line.resize(line.find('\n'));
    return true;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == kWordSeparator) {
            words.push_back(word);
            word.clear();
        } else if (c != '\r') {
            word.push_back(c);
        }
    }
    if (!word.empty() || !words.empty()) words.push_back(word);
    return words;
}

} // namespace

struct ControlServer::Thread {
    std::thread thread;
};

ControlServer::ControlServer(SimulatedWindows& windows, std::filesystem::path socket, int listenFd)
    : windows_(windows), socket_(std::move(socket)), listenFd_(listenFd),
      thread_(std::make_unique<Thread>()) {}

std::unique_ptr<ControlServer> ControlServer::Start(SimulatedWindows& windows,
                                                    const std::filesystem::path& socket, std::string* error) {
    sockaddr_un address{};
    if (!FillAddress(socket, address, error)) return nullptr;

    // A socket left by a process that is gone is replaced; a live one, or
    // anything that is not our socket, is left alone.
    struct stat existing {};
    if (lstat(socket.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || existing.st_uid != getuid()) {
            if (error) *error = socket.string() + " exists and is not this user's socket";
            return nullptr;
        }
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) close(probe);
        if (live) {
            if (error) *error = "another simulation already serves " + socket.string();
            return nullptr;
        }
        unlink(socket.c_str());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = SystemError("socket");
        return nullptr;
    }
    // Created user-only from the start, so no other user can connect in the
    // moment before chmod.
    const mode_t previous = umask(0177);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0 || chmod(socket.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
        if (error) *error = SystemError("cannot serve " + socket.string());
        close(fd);
        if (bound == 0) unlink(socket.c_str());
        return nullptr;
    }
    std::unique_ptr<ControlServer> server(new ControlServer(windows, socket, fd));
    if (pipe(server->wakeFd_) != 0) {
        if (error) *error = SystemError("pipe");
        return nullptr;
    }
    server->thread_->thread = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

ControlServer::~ControlServer() {
    if (wakeFd_[1] >= 0) {
        const char stop = 'x';
        [[maybe_unused]] const ssize_t ignored = write(wakeFd_[1], &stop, 1);
    }
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
    for (int fd : {listenFd_, wakeFd_[0], wakeFd_[1]})
        if (fd >= 0) close(fd);
    unlink(socket_.c_str());
}

void ControlServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string line;
        if (!SameUser(client)) {
            WriteAll(client, "error not your simulation\n");
        } else if (ReadLine(client, line)) {
            WriteAll(client, ExecuteControlCommand(windows_, SplitWords(line)) + "\n");
        } else {
            WriteAll(client, "error no command line\n");
        }
        close(client);
    }
}

bool SendControlCommand(const std::filesystem::path& socket, const std::vector<std::string>& words,
                        std::string* reply, std::string* error) {
    sockaddr_un address{};
    if (!FillAddress(socket, address, error)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = SystemError("socket");
        return false;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (error) *error = SystemError("no simulation answers on " + socket.string());
        close(fd);
        return false;
    }
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].find_first_of("\t\n") != std::string::npos) {
            if (error) *error = "a word holds a tab or a line break";
            close(fd);
            return false;
        }
        line += (i ? std::string(1, kWordSeparator) : std::string()) + words[i];
    }
    WriteAll(fd, line + "\n");
    std::string answer;
    const bool ok = ReadLine(fd, answer);
    close(fd);
    if (!ok) {
        if (error) *error = "the simulation did not answer";
        return false;
    }
    if (reply) *reply = answer;
    return true;
}

SimulationHost HostSimulation(SimulatedWindows& windows, std::string* error) {
    SimulationHost host;
    std::string problems;
    if (const char* scenario = std::getenv(kScenarioEnvironmentVariable); scenario && *scenario) {
        std::string detail;
        if (auto world = ResolveScenario(scenario, &detail))
            windows.load(std::move(*world));
        else
            problems +=
                std::string(kScenarioEnvironmentVariable) + ": " + detail + " (keeping the default world)";
    }
    std::string detail;
    host.control = ControlServer::Start(windows, DefaultControlSocketPath(), &detail);
    if (!host.control) problems += (problems.empty() ? "" : "; ") + std::string("control socket: ") + detail;
    if (error) *error = problems;
    return host;
}

} // namespace qelmor::platform::windows::sim
