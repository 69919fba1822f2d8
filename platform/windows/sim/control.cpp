/*
 * Runs text commands against a simulated Windows, either straight from a list of words or over a
 * Unix stream socket. A server thread polls its connections together, reads one line from each,
 * splits it at tabs, hands the words to the dispatcher and sends back one line starting with ok or
 * error. The client side sends such a line and waits for the answer under a single deadline. At
 * start-up the environment picks the scenario, the failure rules and the socket path before the
 * server starts. Destroying the server joins its thread, so the simulated Windows must outlive it.
 */
#include "platform/windows/sim/control.h"

#include "platform/windows/display_config.h"
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace qelmor::platform::windows::sim {

namespace {

// Counts the bytes of a line without its line feed: 4096 are run, while at 4097 the server stops
// storing and answers with an error.
constexpr std::size_t kMaxCommandLength = 4096;
// The longest answer a client takes: "show" on the largest world a scenario
// may hold (1,024 monitors) is well under 1 MiB.
constexpr std::size_t kMaxAnswerLength = std::size_t{8} << 20;
// With a tab between words, a word may hold spaces, so a file name or a whole capabilities string
// arrives as one word.
constexpr char kWordSeparator = '\t';

// The prefix tells a refusal from an answer that starts with ok, which is what HostSimulation
// tests for.
std::string Error(const std::string& message) {
    return "error " + message;
}

// Base 0 lets stoul read the prefix: 170 and 0xAA both give 170, and 010 gives 8. The whole text
// must be used up, so 90deg is refused, and a value above 0xFFFFFFFF is refused instead of being
// cut to 32 bits. stoul throws on text without a number and on overflow; both end as nullopt.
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

// Everything goes on a single line, with monitors set apart by semicolons, because the client ends
// an answer at the first line feed. Orientation counts quarter turns, so 3 is printed as rotation
// 270.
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

// "ok <current> <maximum>" as the monitor's first physical monitor would
// answer the code; the first physical monitor is the one the app addresses.
std::string ReadVcp(const World& world, const std::string& key, uint8_t code) {
    // Case is ignored, and either the key or the hardware ID will do. The first match in list
    // order wins, so of two monitors with the same hardware ID the second is reached only by its
    // key.
    const auto monitor =
        std::find_if(world.monitors.begin(), world.monitors.end(), [&](const MonitorSpec& m) {
            return AsciiLower(Widen(m.key)) == AsciiLower(Widen(key)) ||
                   AsciiLower(m.hardwareId) == AsciiLower(Widen(key));
        });
    if (monitor == world.monitors.end()) return Error("no monitor \"" + key + "\"");
    // The empty test must stay in front, since front() on an empty vector is undefined.
    if (monitor->physicalMonitors.empty() || !monitor->physicalMonitors.front().ddcci)
        return Error(key + " answers no DDC/CI");
    const auto& vcp = monitor->physicalMonitors.front().vcp;
    const auto feature = vcp.find(code);
    // The factory reset code is turned down even when the monitor has an entry for it.
    if (feature == vcp.end() || code == kVcpRestoreFactoryDefaults)
        return Error(key + " does not answer that VCP code");
    return "ok " + std::to_string(feature->second.current) + " " + std::to_string(feature->second.maximum);
}

// "ok <string>": the capabilities string the monitor's first physical
// monitor reports.
std::string ReadCapabilities(const World& world, const std::string& key) {
    const int index = FindMonitor(world, key);
    if (index < 0) return Error("no monitor \"" + key + "\"");
    const auto& monitor = world.monitors[index];
    if (monitor.physicalMonitors.empty() || !monitor.physicalMonitors.front().ddcci)
        return Error(key + " answers no DDC/CI");
    const auto& physical = monitor.physicalMonitors.front();
    // A string set on the monitor is given as it stands; only when none is set is one built from
    // the features.
    return "ok " + (physical.capabilities ? *physical.capabilities : DefaultCapabilities(physical));
}

// capabilities <monitor> [default | without <code>... | <string>]
std::string ChangeCapabilities(SimulatedWindows& windows, const std::vector<std::string>& words) {
    const std::string& key = words[1];
    if (words.size() == 2) return ReadCapabilities(windows.snapshot(), key);
    std::string error;
    std::optional<std::string> capabilities;
    if (words[2] == "without") {
        const World world = windows.snapshot();
        const int index = FindMonitor(world, key);
        if (index < 0 || world.monitors[index].physicalMonitors.empty())
            return Error("no monitor \"" + key + "\" with a physical monitor");
        // The codes are struck from a copy, so only the reported string loses them and this
        // command leaves the monitor's features alone. Codes the monitor lacks are skipped, and
        // "without" followed by no code lists everything.
        PhysicalMonitorSpec listed = world.monitors[index].physicalMonitors.front();
        for (std::size_t i = 3; i < words.size(); ++i) {
            const auto code = Number(words[i]);
            if (!code || *code > 0xFF) return Error("a VCP code is 0…255 (decimal or 0x..)");
            listed.vcp.erase(static_cast<uint8_t>(*code));
        }
        capabilities = DefaultCapabilities(listed);
    } else if (words.size() == 3 && words[2] != "default") {
        capabilities = words[2];
    } else if (words.size() != 3) {
        return Error("capabilities <monitor> [default | without <code>... | <string>]");
    }
    // For "default", capabilities is still nullopt here, the state in which ReadCapabilities
    // builds the string from the features. The answer is read from a new snapshot, so it shows
    // what the simulation now holds and not what was asked for.
    if (!windows.setCapabilities(key, capabilities, &error)) return Error(error);
    return ReadCapabilities(windows.snapshot(), key);
}

constexpr const char* kFailUsage =
    "fail <operation> [always|nth N|every N] [error E] [code C] [vcp C] [monitor M] [crash]";

std::string Usage() {
    return "commands: rotate <monitor> <0|90|180|270>; vcp <monitor> <code> <value>; get <monitor> <code>; "
           "plug <monitor>; unplug "
           "<monitor>; topology <clone|extend|internal|external>; scenario <name|file>; " +
           std::string(kFailUsage) +
           "; clear-failures; latency <operation|*> <ms>; show; calls <operation>; "
           "capabilities <monitor> [default | without <code>... | <string>]; move <monitor> <output>; "
           "sleep; wake; display-off; display-on; reset-on-wake <monitor> <on|off>; "
           "press-hotkey <keys>; hold-hotkey <keys>; release-hotkey <keys>; hotkeys";
}

// Splits at runs of spaces and tabs, so no empty word comes out. HostSimulation uses it for the
// failure variable; socket lines go through SplitWords, which keeps empty words and the spaces
// inside a word.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string holds an unspecified value, so it is cleared before it is filled
            // again.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Called after the command has run, so the power commands answer with the state the simulation
// reports, not with the one requested.
std::string DescribePower(const SimulatedWindows& windows) {
    return std::string("ok power ") + (windows.systemAsleep() ? "asleep" : "awake") + " displays " +
           (windows.displaysOn() ? "on" : "off");
}

} // namespace

// Each branch tests the word count along with the name, so a known command with a wrong count
// falls through to the usage text at the end. Socket commands run on the server's thread, the
// start-up failure rules on the thread that calls HostSimulation.
std::string ExecuteControlCommand(SimulatedWindows& windows, const std::vector<std::string>& words) {
    if (words.empty()) return Error(Usage());
    const auto& command = words[0];
    std::string error;
    // The operation is this lambda's argument, so it has already run and filled error by the time
    // the body reads it.
    auto done = [&](bool ok) {
        return ok ? std::string("ok ") + Describe(windows.snapshot()) : Error(error);
    };

    if (command == "rotate" && words.size() == 3) {
        // Only text that is no number is refused here; 45 goes on to rotateThroughOsd, whose
        // result decides the answer.
        const auto degrees = Number(words[2]);
        if (!degrees) return Error("rotation must be 0, 90, 180 or 270");
        return done(windows.rotateThroughOsd(words[1], *degrees, &error));
    }
    if (command == "vcp" && words.size() == 4) {
        const auto code = Number(words[2]);
        const auto value = Number(words[3]);
        // The range is checked before the cast below, which would turn 0x1AA into 0xAA and address
        // another feature.
        if (!code || *code > 0xFF) return Error("a VCP code is 0…255 (decimal or 0x..)");
        if (!value) return Error("the value is an unsigned 32-bit number");
        return done(windows.setVcpValue(words[1], static_cast<uint8_t>(*code), *value, &error));
    }
    if (command == "get" && words.size() == 3) {
        const auto code = Number(words[2]);
        if (!code || *code > 0xFF) return Error("a VCP code is 0…255 (decimal or 0x..)");
        return ReadVcp(windows.snapshot(), words[1], static_cast<uint8_t>(*code));
    }
    if (command == "plug" && words.size() == 2) return done(windows.plugMonitor(words[1], &error));
    if (command == "unplug" && words.size() == 2) return done(windows.unplugMonitor(words[1], &error));
    if (command == "topology" && words.size() == 2) {
        // "mirror" is taken as a second word for clone. Names are compared exactly, capitals
        // included.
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
        // The world is resolved in full before load, so a name or file that fails leaves the
        // running world as it was.
        auto world = ResolveScenario(words[1], &error);
        if (!world) return Error(error);
        windows.load(std::move(*world));
        return done(true);
    }
    if (command == "fail" && words.size() >= 2) {
        // Options start at the third word and may come in any order; one given twice keeps the
        // later value. In "fail Op nth 3 error 5" the loop sees nth and takes 3 with ++i, then
        // sees error and takes 5. The operation name is not checked here, and the rule is added
        // only once all words have parsed.
        FailureRule rule;
        rule.operation = words[1];
        for (std::size_t i = 2; i < words.size(); ++i) {
            const auto& word = words[i];
            // Guards the reads of words[i + 1] below: an option that ends the line without its
            // value falls to the usage error.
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
                    // stoi throws above 2147483647, so a failing HRESULT has to be given as a
                    // negative number: 0x80004005 is refused, -2147467259 is accepted.
                    rule.returnCode = std::stoi(words[++i], nullptr, 0);
                } catch (...) {
                    return Error("code is a signed 32-bit number");
                }
            } else if (word == "vcp" && hasValue) {
                const auto code = Number(words[++i]);
                if (!code || *code > 0xFF) return Error("a VCP code is 0…255 (decimal or 0x..)");
                rule.vcpCode = static_cast<uint8_t>(*code);
            } else if (word == "monitor" && hasValue) {
                rule.monitor = words[++i];
            } else if (word == "crash") {
                rule.crash = true;
            } else {
                return Error(kFailUsage);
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
    if (command == "capabilities" && words.size() >= 2) return ChangeCapabilities(windows, words);
    if (command == "move" && words.size() == 3) {
        const auto output = Number(words[2]);
        if (!output) return Error("the output is a number (n of \\\\.\\DISPLAYn)");
        return done(windows.moveMonitor(words[1], *output, &error));
    }
    if (command == "sleep" && words.size() == 1) {
        windows.suspendSystem();
        return DescribePower(windows);
    }
    if (command == "wake" && words.size() == 1) {
        windows.resumeSystem();
        return DescribePower(windows);
    }
    if ((command == "display-off" || command == "display-on") && words.size() == 1) {
        windows.setDisplaysOn(command == "display-on");
        return DescribePower(windows);
    }
    if (command == "reset-on-wake" && words.size() == 3) {
        if (words[2] != "on" && words[2] != "off") return Error("reset-on-wake <monitor> <on|off>");
        if (!windows.setResetsOnWake(words[1], words[2] == "on", &error)) return Error(error);
        return "ok " + words[1] + " resets on wake: " + words[2];
    }
    if (command == "calls" && words.size() == 2) return "ok " + std::to_string(windows.callCount(words[1]));
    if ((command == "press-hotkey" || command == "hold-hotkey" || command == "release-hotkey") &&
        words.size() == 2) {
        // The chord is parsed before any of the three commands acts, and the answers print the
        // parsed chord, not the text that was typed.
        const auto chord = ParseHotkeyChord(words[1], &error);
        if (!chord) return Error(error);
        const auto text = FormatHotkeyChord(*chord);
        if (command == "press-hotkey")
            return windows.pressHotkey(*chord, &error) ? "ok pressed " + text : Error(error);
        if (command == "hold-hotkey") {
            windows.holdHotkeyElsewhere(*chord);
            return "ok another program holds " + text;
        }
        windows.releaseHotkeyHeldElsewhere(*chord);
        return "ok " + text + " is free";
    }
    if (command == "hotkeys" && words.size() == 1) {
        // With nothing registered the answer is a bare ok; otherwise each entry follows as
        // id=chord.
        std::string answer = "ok";
        for (const auto& held : windows.registeredHotkeys())
            answer += " " + std::to_string(held.id) + "=" + FormatHotkeyChord(held.chord);
        return answer;
    }
    return Error(Usage());
}

namespace {

constexpr const char* kSocketName = "qelmor-sim.sock";

// Reads errno at the moment of the call, so it has to come before close or anything else that may
// change it.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

// The first setting found wins: a full path, then the session's runtime folder, then the folder
// under /tmp. A variable set to nothing counts as unset. A client that finds the path this way
// needs the same environment as the server to reach it.
std::filesystem::path DefaultControlSocketPath() {
    if (const char* socket = std::getenv(kSocketEnvironmentVariable); socket && *socket) return socket;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / kSocketName;
    return FallbackSocketFolder() / kSocketName;
}

std::filesystem::path FallbackSocketFolder() {
    // The user ID keeps two users of one machine apart: user 1000 gets /tmp/qelmor-sim-1000.
    return "/tmp/qelmor-sim-" + std::to_string(getuid());
}

// Accepts only a real directory that this user owns and that gives group and others no permission
// bits, and makes one if the name is free. An existing folder with looser bits is refused, not
// tightened. Only the last level is created, so a missing parent is a failure.
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = folder.string() + " " + why;
        return false;
    };
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refuse(SystemError("cannot be created"));
    struct stat info {};
    // lstat looks at the name itself. stat would follow a link and report on its target, so a link
    // to a folder would pass the next test.
    if (lstat(folder.c_str(), &info) != 0) return refuse(SystemError("cannot be read"));
    if (!S_ISDIR(info.st_mode)) return refuse("is not a folder (a link or a file has that name)");
    if (info.st_uid != getuid())
        return refuse("belongs to user " + std::to_string(info.st_uid) + ", not to this user (" +
                      std::to_string(getuid()) + ")");
    // For a folder with mode 0755, 0755 & 0077 leaves 0055, so it is refused.
    if ((info.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return refuse(std::string("is open to other users (mode ") + mode + ")");
    }
    return true;
}

namespace {

using Clock = std::chrono::steady_clock;

bool FillAddress(const std::filesystem::path& socket, sockaddr_un& address, std::string* error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto text = socket.string();
    // An equal length is too long as well, because the terminating NUL copied below needs a byte
    // of its own.
    if (text.size() >= sizeof address.sun_path) {
        if (error) *error = "socket path too long: " + text;
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The peer runs as this user.
bool SameUser(int fd) {
#ifdef SO_PEERCRED
    // The kernel supplies these IDs, so nothing the peer sends changes them. A failed query counts
    // as another user.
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

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline that has passed gives 0, which makes poll return at once; a negative number would
    // make it wait without limit. The upper bound keeps the value within int.
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Two tabs in a row give an empty word, and so does a tab at the end, so the word count follows
// the tabs. An empty line gives no words, which the dispatcher answers with the usage text.
// Carriage returns are dropped, so a line ending in CR LF works too.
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

std::string Seconds(std::chrono::milliseconds duration) {
    std::ostringstream text;
    text << static_cast<double>(duration.count()) / 1000.0 << " s";
    return text.str();
}

} // namespace

// One connection: its command line coming in, then its answer going out,
// each within the command deadline.
struct ControlServer::Client {
    // No destructor closes this: serve does, and -1 then marks the entry for removal at the end of
    // the round.
    int fd = -1;
    std::string input;
    bool overlong = false; // input past the limit is dropped until the line ends
    std::string output;
    std::size_t sent = 0;
    // Goes from false to true once and never back, which limits a connection to one command.
    bool answering = false;
    // Covers first the arrival of the line and then, set anew by answer, the sending of the
    // output. A zero time point marks a broken connection, to be closed without an answer.
    Clock::time_point deadline;
};

// Holds an empty std::thread until Start assigns a running one, which is why the destructor asks
// joinable() first.
struct ControlServer::Thread {
    std::thread thread;
};

ControlServer::ControlServer(SimulatedWindows& windows, std::filesystem::path socket, int listenFd,
                             ControlOptions options)
    : windows_(windows), socket_(std::move(socket)), listenFd_(listenFd), options_(options),
      thread_(std::make_unique<Thread>()) {}

// Clears the path, binds and listens, and starts the thread last, when the descriptors that serve
// polls exist. A null result means nothing was left running, with the reason in error if one was
// passed.
std::unique_ptr<ControlServer> ControlServer::Start(SimulatedWindows& windows,
                                                    const std::filesystem::path& socket, std::string* error,
                                                    ControlOptions options) {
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
        // The file of a socket outlives its process, so only an attempt to connect tells a served
        // one from a leftover. The probe sends nothing and is closed at once.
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

    // Nonblocking because serve accepts in a loop until nothing is waiting; a blocking descriptor
    // would stall every client there.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error) *error = SystemError("socket");
        return nullptr;
    }
    // Created user-only from the start, so no other user can connect in the
    // moment before chmod.
    const mode_t previous = umask(0177);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0 || chmod(socket.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
        // The message is built before close, which may change errno. The file is removed below
        // only if this bind made it.
        if (error) *error = SystemError("cannot serve " + socket.string());
        close(fd);
        if (bound == 0) unlink(socket.c_str());
        return nullptr;
    }
    // With a limit of zero the listening socket would never be polled for input.
    if (options.maxClients == 0) options.maxClients = 1;
    std::unique_ptr<ControlServer> server(new ControlServer(windows, socket, fd, options));
    if (pipe2(server->wakeFd_, O_CLOEXEC) != 0) {
        if (error) *error = SystemError("pipe");
        // The server object already owns the socket, so this return runs its destructor, which
        // closes the descriptor and removes the file.
        return nullptr;
    }
    // The raw pointer stays valid because moving the unique_ptr does not move the object, and the
    // destructor joins the thread before the object goes away.
    server->thread_->thread = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

ControlServer::~ControlServer() {
    if (wakeFd_[1] >= 0) {
        // One byte makes the pipe readable and wakes serve even from a poll without a timeout. The
        // join must come before the descriptors are closed, or the thread could poll numbers that
        // have since been given to other files.
        const char stop = 'x';
        [[maybe_unused]] const ssize_t ignored = write(wakeFd_[1], &stop, 1);
    }
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
    for (int fd : {listenFd_, wakeFd_[0], wakeFd_[1]})
        if (fd >= 0) close(fd);
    unlink(socket_.c_str());
}

// Switches a connection from reading to writing and restarts its deadline, so time spent on the
// command is not taken from the answer. Nothing is sent here; serve calls transmit afterwards.
void ControlServer::answer(Client& client, std::string line) {
    client.output = std::move(line) + "\n";
    client.sent = 0;
    client.answering = true;
    client.deadline = Clock::now() + options_.commandDeadline;
}

// Takes what the client sent; answers once its line is complete. Reads a
// bounded amount each time, so a client that sends without pause does not
// keep the others waiting either.
void ControlServer::receive(Client& client) {
    char buffer[4096];
    // At most 16 reads of 4096 bytes, 64 KiB a turn. The rest stays in the socket, and poll
    // reports it again in the next round.
    for (int chunks = 0; chunks < 16; ++chunks) {
        const ssize_t got = read(client.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) client.deadline = Clock::time_point{}; // drop it
            return;
        }
        if (got == 0) { // the client will send no more
            // overlong is tested first because such a line has had its input cleared and would
            // pass for an empty one. A line that ends without a line feed is still run.
            if (client.overlong)
                answer(client, Error("command longer than " + std::to_string(kMaxCommandLength) + " bytes"));
            else if (client.input.empty())
                answer(client, Error("no command line"));
            else
                answer(client, ExecuteControlCommand(windows_, SplitWords(client.input)));
            return;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        const auto end = chunk.find('\n');
        // Without a line feed, end is npos and substr takes the whole chunk. Bytes after the first
        // line feed are dropped, so a second command on the same connection does not run.
        if (!client.overlong) client.input.append(chunk.substr(0, end));
        if (client.input.size() > kMaxCommandLength) {
            // Read on to the line's end, so the answer is not lost to a reset.
            client.overlong = true;
            client.input.clear();
        }
        if (end == std::string_view::npos) continue;
        if (client.overlong)
            answer(client, Error("command longer than " + std::to_string(kMaxCommandLength) + " bytes"));
        else
            answer(client, ExecuteControlCommand(windows_, SplitWords(client.input)));
        return;
    }
}

// Sends what the socket takes now; true when the answer is all out.
bool ControlServer::transmit(Client& client) {
    while (client.sent < client.output.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t n = send(client.fd, client.output.data() + client.sent,
                               client.output.size() - client.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // The client stays in the list, and poll waits for POLLOUT before the rest is sent.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) return true; // the client is gone: nothing more to send
        client.sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Each round builds the poll set, waits, moves the ready connections on, applies deadlines,
// removes finished clients and only then accepts new ones. Commands run on this thread between
// polls, so a slow one delays the others. The loop ends on the wake byte or when poll fails.
void ControlServer::serve() {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    auto finish = [](Client& client) {
        shutdown(client.fd, SHUT_WR);
        close(client.fd);
        client.fd = -1;
    };
    for (;;) {
        // Every connection is waited on at once, so one that is slow to
        // send or to read holds up no other.
        fds.clear();
        // Slot 0 is the wake pipe, slot 1 the listening socket, and client i sits in slot i + 2.
        // The client list must not change until the events have been read, so erasing comes after
        // that.
        fds.push_back({wakeFd_[0], POLLIN, 0});
        const bool accepting = clients.size() < options_.maxClients;
        // At the limit the socket keeps its slot, which holds the numbering, but asks for no
        // input; new connections wait in the kernel's queue.
        fds.push_back({listenFd_, static_cast<short>(accepting ? POLLIN : 0), 0});
        int timeout = -1;
        for (const auto& client : clients) {
            fds.push_back({client.fd, static_cast<short>(client.answering ? POLLOUT : POLLIN), 0});
            const int left = MillisecondsUntil(client.deadline);
            // The nearest deadline wins: with 800 and 300 ms left, poll waits at most 300. Without
            // clients the timeout stays at -1, so the thread sleeps until a connection or the wake
            // byte.
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;

        for (std::size_t i = 0; i < clients.size(); ++i) {
            auto& client = clients[i];
            const short events = fds[i + 2].revents;
            if (events & POLLNVAL) {
                client.deadline = Clock::time_point{};
            } else if (!client.answering && (events & (POLLIN | POLLHUP | POLLERR))) {
                receive(client);
            }
            // Tries right after receive has made the answer, without waiting for POLLOUT. The
            // deadline test leaves broken connections to the loop below.
            if (client.answering && client.deadline != Clock::time_point{} && transmit(client))
                finish(client);
        }
        const auto now = Clock::now();
        for (auto& client : clients) {
            // Running out of time while reading earns an error answer and a new deadline; running
            // out again while answering closes the connection. With a 2 s deadline, a client that
            // sends nothing and reads nothing is gone after about 4 s.
            if (client.fd < 0 || now < client.deadline) continue;
            if (client.answering || client.deadline == Clock::time_point{}) {
                finish(client); // it does not take its answer, or it is broken
                continue;
            }
            answer(client, Error("no complete command line within " + Seconds(options_.commandDeadline)));
            if (transmit(client)) finish(client);
        }
        std::erase_if(clients, [](const Client& client) { return client.fd < 0; });

        if (!accepting || !(fds[1].revents & POLLIN)) continue;
        while (clients.size() < options_.maxClients) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            Client client;
            client.fd = fd;
            client.deadline = Clock::now() + options_.commandDeadline;
            // The refusal is set as the answer, so if it cannot go out at once the client joins
            // the list as answering and its input is never read or run.
            if (!SameUser(fd)) {
                answer(client, Error("not your simulation"));
                if (transmit(client)) {
                    finish(client);
                    continue;
                }
            }
            clients.push_back(std::move(client));
        }
    }
    for (auto& client : clients)
        if (client.fd >= 0) close(client.fd);
}

// Uses one connection for one command. true means that a line came back, even one starting with
// error, so the caller still has to look at reply.
bool SendControlCommand(const std::filesystem::path& socket, const std::vector<std::string>& words,
                        std::string* reply, std::string* error, std::chrono::milliseconds timeout) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A tab would make two words of one at the server, and a line feed would end the command
        // early.
        if (words[i].find_first_of("\t\n") != std::string::npos)
            return fail("a word holds a tab or a line break");
        line += (i ? std::string(1, kWordSeparator) : std::string()) + words[i];
    }
    line += '\n';

    sockaddr_un address{};
    if (!FillAddress(socket, address, error)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(SystemError("socket"));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail(SystemError("no simulation answers on " + socket.string()));
    // Whoever serves the socket gets commands only when it is this user.
    if (!SameUser(fd)) return fail(socket.string() + " is served by another user");

    // One point in time covers sending and reading together, so slow progress does not extend the
    // wait.
    const auto deadline = Clock::now() + timeout;
    std::size_t sent = 0;
    while (sent < line.size()) {
        pollfd writable{fd, POLLOUT, 0};
        if (poll(&writable, 1, MillisecondsUntil(deadline)) <= 0)
            return fail("the simulation did not answer");
        const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) break; // it stopped reading: its answer says why
        sent += static_cast<std::size_t>(n);
    }
    // Tells the server that no more input comes, while the reading side stays open for the answer.
    shutdown(fd, SHUT_WR);
    // Whatever the peer sends, the answer is bounded in size and in time: the
    // deadline is checked after every read, not only while idle, and only the
    // bytes just read are searched for the line's end.
    std::string answer;
    char buffer[4096];
    std::size_t lineEnd = std::string::npos;
    while (lineEnd == std::string::npos) {
        if (Clock::now() >= deadline) return fail("the simulation did not answer");
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, MillisecondsUntil(deadline)) <= 0)
            return fail("the simulation did not answer");
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        // lineEnd counts from the start of the whole answer. With 4096 bytes held and the line
        // feed at 10 in this chunk it is 4106, and the append takes 4106 - 4096 = 10 bytes,
        // leaving the line feed out.
        if (const auto end = chunk.find('\n'); end != std::string_view::npos) lineEnd = answer.size() + end;
        answer.append(chunk.substr(0, lineEnd == std::string::npos ? chunk.size() : lineEnd - answer.size()));
        if (answer.size() > kMaxAnswerLength)
            return fail("the simulation's answer is longer than " + std::to_string(kMaxAnswerLength) +
                        " bytes");
    }
    // The peer closed, or reading failed, before a full line came; the partial text is not handed
    // over.
    if (lineEnd == std::string::npos) return fail("the simulation did not answer");
    if (reply) *reply = std::move(answer);
    return true;
}

// Applies the scenario, then the failure rules, then opens the socket, and a problem in one step
// does not stop the next. The problems are joined into error, which is set to an empty string when
// there are none. host.control stays null when the socket cannot be served.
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
    // Failures a run must have from its first call on (a probe at start-up
    // that crashes), before any command could reach the socket.
    if (const char* failures = std::getenv(kFailuresEnvironmentVariable); failures && *failures) {
        std::string_view rest = failures;
        while (!rest.empty()) {
            // find gives npos for the last rule, and min turns that into the remaining length. For
            // "A;B" the first round has end 1 and drops two characters, leaving B; the second
            // drops min(2, 1) = 1 and ends the loop.
            const auto end = std::min(rest.find(';'), rest.size());
            auto words = Words(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (words.empty()) continue;
            // With this word in front, a rule goes through the same parser as the socket's fail
            // command and takes the same options.
            words.insert(words.begin(), "fail");
            const auto reply = ExecuteControlCommand(windows, words);
            // rfind from position 0 can match only at the front, so this tests how the reply
            // starts. A refused rule is reported, and the ones after it are still applied.
            if (reply.rfind("ok", 0) != 0)
                problems +=
                    (problems.empty() ? "" : "; ") + std::string(kFailuresEnvironmentVariable) + ": " + reply;
        }
    }
    std::string detail;
    const auto socket = DefaultControlSocketPath();
    // Without the session's runtime folder the socket goes to /tmp, in a
    // folder that must be this user's alone: one another user made could
    // hold anything in the socket's place.
    const bool fallback = socket.parent_path() == FallbackSocketFolder();
    // The folder check must come before Start, which binds inside the folder. It runs only for the
    // /tmp folder, including when the socket variable names a path in it. Either call leaves its
    // reason in detail.
    if (!fallback || EnsurePrivateFolder(socket.parent_path(), &detail))
        host.control = ControlServer::Start(windows, socket, &detail);
    else
        detail += "; the control socket is off (set XDG_RUNTIME_DIR or " +
                  std::string(kSocketEnvironmentVariable) + " to serve it elsewhere)";
    if (!host.control) problems += (problems.empty() ? "" : "; ") + std::string("control socket: ") + detail;
    if (error) *error = problems;
    return host;
}

} // namespace qelmor::platform::windows::sim
