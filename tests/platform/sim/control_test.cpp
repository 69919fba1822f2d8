// The control command: words in, one line out, over a user-only socket.

#include "platform/windows/sim/control.h"
#include "tests/platform/sim/sim_fixture.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace qelmor::platform::windows::sim {
namespace {

using ControlCommands = SimTest;

// Drives the simulated Windows through its control commands on three levels: directly through
// ExecuteControlCommand, over a Unix socket with ControlServer and SendControlCommand, and by
// running the command-line program. A reply begins with "ok" or "error", which the tests check
// with rfind(text, 0) == 0, a prefix test. Effects are then read from a snapshot of the world,
// from the simulated API calls or from subscriptions on the fixture's `windows`. Socket paths
// contain the process id so that test processes running side by side do not collide.
TEST_F(ControlCommands, RotateThroughTheOsdSetsVcpAaAndReportsTheWorld) {
    const auto reply = ExecuteControlCommand(windows, {"rotate", "GWD4140", "90"});
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    EXPECT_NE(reply.find("vcp0xAA=2"), std::string::npos) << reply;
    // The reply and the world must agree: a turn to 90 is stored as 2 in code 0xAA.
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].vcp.at(0xAA).current, 2u);
}

// The rows run in order on one simulation, so their order matters: GWD4140 is unplugged before it
// is plugged in again, and the scenario change comes after the topology changes.
TEST_F(ControlCommands, EachCommandChangesTheWorldOrSaysWhyNot) {
    struct Case {
        std::vector<std::string> words;
        const char* replyStart;
    };
    // A VCP code is one byte, so 0x112 and 0x1AA are refused as out of range and not cut down to
    // 0x12 and 0xAA. The `fail` rows show the optional parts of a rule: how often, which error,
    // which code, which monitor, or a crash.
    const Case cases[] = {
        {{"vcp", "GWD4140", "0x10", "33"}, "ok"},
        {{"unplug", "GWD4140"}, "ok"},
        {{"plug", "GWD4140"}, "ok"},
        {{"topology", "clone"}, "ok"},
        {{"topology", "extend"}, "ok"},
        {{"scenario", "laptop-only"}, "ok"},
        {{"fail", "SetVCPFeature", "every", "2", "error", "31"}, "ok"},
        {{"fail", "SetVCPFeature", "always", "vcp", "0x12", "monitor", "GWD4140"}, "ok"},
        {{"fail", "GetVCPFeatureAndVCPFeatureReply", "vcp", "0x10", "crash"}, "ok"},
        {{"fail", "SetVCPFeature", "vcp", "0x112"}, "error a VCP code"},
        {{"fail", "SetVCPFeature", "monitor"}, "error fail <operation>"},
        {{"clear-failures"}, "ok"},
        {{"latency", "SetVCPFeature", "0"}, "ok"},
        {{"latency", "SetVCPFeature", "soon"}, "error"},
        {{"rotate", "GWD4140", "45"}, "error"},
        {{"rotate", "nobody", "90"}, "error"},
        {{"vcp", "GWD4140", "0x1AA", "1"}, "error"},
        {{"topology", "sideways"}, "error"},
        {{"scenario", "nowhere"}, "error"},
        {{"move", "GWD4140", "0"}, "error"},
        {{"move", "GWD4140", "port"}, "error"},
        {{"move", "nobody", "3"}, "error"},
        {{"dance"}, "error"},
        {{}, "error"},
    };
    for (const auto& c : cases) {
        const auto reply = ExecuteControlCommand(windows, c.words);
        // A row without words has no first word to print, hence the check before words[0].
        EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << (c.words.empty() ? "" : c.words[0]) << " → " << reply;
    }
    // The later "scenario nowhere" was refused and must have left the loaded scenario in place.
    EXPECT_EQ(windows.snapshot().name, "laptop-only");
}

TEST_F(ControlCommands, MoveReplugsAMonitorIntoAnotherOutputAndSwapsWithTheOneThere) {
    // A copy taken before the move; later snapshots are compared with it.
    const World before = windows.snapshot();
    const std::u16string companionPath = before.monitors[1].devicePath;
    EXPECT_EQ(ExecuteControlCommand(windows, {"move", "GWD4140", "4"}).rfind("ok", 0), 0u);
    const World moved = windows.snapshot();
    EXPECT_EQ(moved.monitors[1].output, 4u);
    // Windows derives the device path from the port as well, so the path and the target id change
    // with the output while the EDID stays. Code that has to recognise a monitor after replugging
    // cannot go by the path alone.
    EXPECT_NE(moved.monitors[1].devicePath, companionPath) << "a new port gives a new device interface";
    EXPECT_NE(moved.monitors[1].targetId, before.monitors[1].targetId);
    EXPECT_EQ(EdidOf(moved.monitors[1]), EdidOf(before.monitors[1])) << "the monitor is the same";

    // Output 1 is taken by the laptop panel, so the two trade places: the companion goes from 4 to
    // 1 and the panel from 1 to 4.
    EXPECT_EQ(ExecuteControlCommand(windows, {"move", "GWD4140", "1"}).rfind("ok", 0), 0u);
    const World swapped = windows.snapshot();
    EXPECT_EQ(swapped.monitors[1].output, 1u);
    EXPECT_EQ(swapped.monitors[0].output, 4u) << "the laptop panel took the companion's old output";
}

TEST_F(ControlCommands, GetReadsBackWhatTheMonitorHolds) {
    // The reply gives the current value and then the maximum.
    EXPECT_EQ(ExecuteControlCommand(windows, {"get", "GWD4140", "0x10"}), "ok 80 100");
    // 16 in decimal is the same code as 0x10, and the monitor's name is matched without regard to
    // case. The read below finds the 33 written here with the maximum unchanged.
    ExecuteControlCommand(windows, {"vcp", "gwd4140", "16", "33"});
    EXPECT_EQ(ExecuteControlCommand(windows, {"get", "GWD4140", "16"}), "ok 33 100");
    struct Case {
        std::vector<std::string> words;
        const char* replyStart;
    };
    // Code 0x04 stands in the monitor's capabilities string, yet reading it is refused: being
    // listed does not mean that a code can be read.
    const Case refused[] = {
        {{"get", "nobody", "0x10"}, "error no monitor"},
        {{"get", "GWD4140", "0x04"}, "error GWD4140 does not answer"},
        {{"get", "GWD4140", "0x100"}, "error a VCP code"},
        {{"get", "GWD4140"}, "error commands:"},
    };
    for (const auto& c : refused) {
        const auto reply = ExecuteControlCommand(windows, c.words);
        EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << reply;
    }
}

TEST_F(ControlCommands, CapabilitiesAreShownSetLeftShortAndRestored) {
    const std::string listed = "ok (prot(monitor)type(lcd)model(QELMOR Companion)cmds(01 02 03 07 0C E3 F3)"
                               "vcp(04 10 12 14 16 18 1A 62 87 8D AA AB)mccs_ver(2.2))";
    EXPECT_EQ(ExecuteControlCommand(windows, {"capabilities", "GWD4140"}), listed);
    // Codes can be given in hexadecimal or decimal: 0x12 drops the entry 12 and 135 drops 87,
    // since 135 is 0x87. The rest of the string stays as it was.
    EXPECT_EQ(ExecuteControlCommand(windows, {"capabilities", "GWD4140", "without", "0x12", "135"}),
              "ok (prot(monitor)type(lcd)model(QELMOR Companion)cmds(01 02 03 07 0C E3 F3)"
              "vcp(04 10 14 16 18 1A 62 8D AA AB)mccs_ver(2.2))");
    // The monitor still answers the code; only its string leaves it out.
    EXPECT_EQ(ExecuteControlCommand(windows, {"get", "GWD4140", "0x12"}), "ok 50 100");
    // Text is stored as given, even with its brackets unbalanced, so a test can present a broken
    // string to the code that parses it.
    EXPECT_EQ(ExecuteControlCommand(windows, {"capabilities", "GWD4140", "vcp(10"}), "ok vcp(10");
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].capabilities, "vcp(10");
    // Brings back the original string in full, after both the shortened and the replaced one.
    EXPECT_EQ(ExecuteControlCommand(windows, {"capabilities", "GWD4140", "default"}), listed);
    struct Case {
        std::vector<std::string> words;
        const char* replyStart;
    };
    const Case refused[] = {
        {{"capabilities", "nobody"}, "error no monitor"},
        {{"capabilities", "laptop"}, "error laptop answers no DDC/CI"},
        {{"capabilities", "GWD4140", "without", "0x100"}, "error a VCP code"},
        {{"capabilities", "GWD4140", "a", "b"}, "error capabilities <monitor>"},
    };
    for (const auto& c : refused) {
        const auto reply = ExecuteControlCommand(windows, c.words);
        EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << reply;
    }
}

// SetVCPFeature on the first physical monitor of an output, as the plug-in
// sends it; the handles are released again.
bool WriteVcp(SimulatedWindows& windows, const std::u16string& output, uint8_t code, uint32_t value) {
    auto& display = windows.displayConfig();
    auto& dxva2 = windows.monitorConfig();
    MonitorHandle monitor{};
    // Goes through the whole enumeration and keeps the handle whose device name matches. If no
    // name matches, the handle stays null and is passed on to the next call as it is.
    display.EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
        MonitorInfoEx info;
        if (display.GetMonitorInfoW(handle, &info) && info.szDevice == output) monitor = handle;
        return true;
    });
    std::vector<PhysicalMonitor> physical(1);
    // False can mean that the monitor did not open as well as that the write was refused, so a
    // test that cares about the difference checks the last error too.
    if (!dxva2.GetPhysicalMonitorsFromHMONITOR(monitor, 1, physical.data())) return false;
    // Stored so that the handle can be released before returning. Callers read GetLastError after
    // this function, which relies on the release leaving the write's error in place.
    const bool written = dxva2.SetVCPFeature(physical[0].hPhysicalMonitor, code, value);
    dxva2.DestroyPhysicalMonitors(1, physical.data());
    return written;
}

// Narrows one rule by code and by monitor and probes both limits: the matching write fails,
// another code on the same monitor passes, and after the rule is replaced the same code passes
// because the rule names another monitor.
TEST_F(ControlCommands, AFailureCanAimAtOneCodeOfOneMonitor) {
    ASSERT_EQ(ExecuteControlCommand(windows, {"fail", "SetVCPFeature", "vcp", "0x12", "monitor", "gwd4140"}),
              "ok failing SetVCPFeature");
    // Setting up a rule is no call, so the count starts at 0; the refused write below raises it to
    // 1.
    EXPECT_EQ(ExecuteControlCommand(windows, {"calls", "SetVCPFeature"}), "ok 0");
    EXPECT_FALSE(WriteVcp(windows, kDisplay2, 0x12, 40)) << "contrast of that monitor";
    EXPECT_EQ(GetLastError(), kErrorGenFailure);
    EXPECT_EQ(ExecuteControlCommand(windows, {"calls", "SetVCPFeature"}), "ok 1")
        << "refused calls count too";
    EXPECT_TRUE(WriteVcp(windows, kDisplay2, 0x10, 40)) << "another code of the same monitor";
    // Without this the first rule would go on refusing code 0x12 on this monitor, and the last
    // check would fail for the wrong reason.
    ExecuteControlCommand(windows, {"clear-failures"});
    ExecuteControlCommand(windows, {"fail", "SetVCPFeature", "vcp", "0x12", "monitor", "XXX0003"});
    EXPECT_TRUE(WriteVcp(windows, kDisplay2, 0x12, 40)) << "the same code of another monitor";
}

TEST_F(ControlCommands, ACrashingCallEndsTheProcessInsideTheCall) {
    // In this style the child process runs the test binary anew and executes this test from its
    // start, instead of continuing from a fork. That avoids trouble with threads, and the crash
    // rule is set up again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ExecuteControlCommand(windows, {"fail", "SetVCPFeature", "vcp", "0x12", "crash"});
    EXPECT_TRUE(WriteVcp(windows, kDisplay2, 0x10, 40)) << "calls the rule does not match go on";
    // The write runs in the child, so the abort ends that process and the test goes on. The text
    // is a regular expression matched against the child's standard error, which is why the
    // brackets are escaped.
    EXPECT_EXIT(WriteVcp(windows, kDisplay2, 0x12, 40), ::testing::KilledBySignal(SIGABRT),
                "SetVCPFeature crashed the process \\(simulated\\)");
}

TEST_F(ControlCommands, FailuresNamedInTheEnvironmentHoldFromTheFirstCall) {
    const auto socket = std::filesystem::temp_directory_path() /
                        ("qelmor-sim-failures-" + std::to_string(getpid()) + ".sock");
    // Both variables are set just for the HostSimulation call and removed straight after it, so
    // they do not reach later tests in this process.
    setenv(kSocketEnvironmentVariable, socket.c_str(), 1);
    // Rules are separated by semicolons, here with an empty place between two of them. The last
    // one has a word that is not understood: it must be reported, and the two before it must still
    // take effect.
    setenv(kFailuresEnvironmentVariable,
           "SetVCPFeature always vcp 0x12 ;; SetVCPFeature nth 2 vcp 0x62; SetVCPFeature sometimes", 1);
    std::string error;
    auto host = HostSimulation(windows, &error);
    unsetenv(kFailuresEnvironmentVariable);
    unsetenv(kSocketEnvironmentVariable);
    EXPECT_NE(error.find("QELMOR_SIM_FAILURES: error fail <operation>"), std::string::npos)
        << "the word it did not take is reported: " << error;
    EXPECT_FALSE(WriteVcp(windows, kDisplay2, 0x12, 40));
    // Counted per rule, by matching calls: this is the second SetVCPFeature call in all but the
    // first for code 0x62, so it passes. The next write of 0x62 is the second match and fails.
    EXPECT_TRUE(WriteVcp(windows, kDisplay2, 0x62, 10));
    EXPECT_FALSE(WriteVcp(windows, kDisplay2, 0x62, 10)) << "the second rule: its second write";
    EXPECT_TRUE(WriteVcp(windows, kDisplay2, 0x10, 40));
}

TEST_F(ControlCommands, HotkeysArePressedHeldElsewhereAndListed) {
    std::vector<HotkeyPress> presses;
    auto subscription = windows.subscribeHotkey([&](const HotkeyPress& press) { presses.push_back(press); });
    const WindowHandle window{0x42};
    // kModNoRepeat is part of the registration but not of the combination: neither the listing nor
    // the chord delivered with a press shows it.
    ASSERT_TRUE(windows.hotkeys().RegisterHotKey(window, 3, kModControl | kModAlt | kModNoRepeat, 0x26));

    EXPECT_EQ(ExecuteControlCommand(windows, {"hotkeys"}), "ok 3=Ctrl+Alt+Up");
    // The command takes any accepted spelling and answers with the canonical one.
    EXPECT_EQ(ExecuteControlCommand(windows, {"press-hotkey", "alt+ctrl+up"}), "ok pressed Ctrl+Alt+Up");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].window, window);
    EXPECT_EQ(presses[0].id, 3);
    EXPECT_EQ(presses[0].chord, (HotkeyChord{kModControl | kModAlt, 0x26}));

    // Nobody here holds it: the press reaches no window of this program.
    EXPECT_EQ(ExecuteControlCommand(windows, {"press-hotkey", "Ctrl+Alt+Down"}),
              "error no window of this program holds Ctrl+Alt+Down");
    // Modifiers without a key are no combination, so the command fails and no press is delivered.
    EXPECT_EQ(ExecuteControlCommand(windows, {"press-hotkey", "Ctrl+Alt"}).rfind("error ", 0), 0u);
    EXPECT_EQ(presses.size(), 1u);

    // Held by another program, the combination is refused as Windows refuses it.
    EXPECT_EQ(ExecuteControlCommand(windows, {"hold-hotkey", "Ctrl+Alt+Down"}),
              "ok another program holds Ctrl+Alt+Down");
    SetLastError(0);
    // The refused registration must leave nothing behind: the same id 4 is registered successfully
    // once the other program has let go.
    EXPECT_FALSE(windows.hotkeys().RegisterHotKey(window, 4, kModControl | kModAlt, 0x28));
    EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);
    EXPECT_EQ(ExecuteControlCommand(windows, {"release-hotkey", "Ctrl+Alt+Down"}),
              "ok Ctrl+Alt+Down is free");
    EXPECT_TRUE(windows.hotkeys().RegisterHotKey(window, 4, kModControl | kModAlt, 0x28));
    EXPECT_EQ(ExecuteControlCommand(windows, {"hotkeys"}), "ok 3=Ctrl+Alt+Up 4=Ctrl+Alt+Down");

    // Ending the subscription stops the delivery and not the registration, so the press is still
    // answered with ok while the list stays at one entry.
    subscription.reset();
    EXPECT_EQ(ExecuteControlCommand(windows, {"press-hotkey", "Ctrl+Alt+Up"}).rfind("ok", 0), 0u);
    EXPECT_EQ(presses.size(), 1u);
    // Three calls: id 3, the refused id 4 and the successful id 4. A refused call counts too.
    EXPECT_EQ(windows.callCount("RegisterHotKey"), 3u);
}

TEST_F(ControlCommands, TheSocketServesTheSameUserAndIsPrivate) {
    const auto socket =
        std::filesystem::temp_directory_path() / ("qelmor-sim-test-" + std::to_string(getpid()) + ".sock");
    std::string error;
    auto server = ControlServer::Start(windows, socket, &error);
    ASSERT_TRUE(server) << error;
    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    // Read and write for the owner and nothing for group or others, which keeps other users from
    // sending commands.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int changes = 0;
    auto subscription = windows.subscribeDisplayChange([&](const DisplayChange&) { ++changes; });
    std::string reply;
    ASSERT_TRUE(SendControlCommand(socket, {"unplug", "GWD4140"}, &reply, &error)) << error;
    EXPECT_EQ(reply.rfind("ok", 0), 0u) << reply;
    // The notice must have been delivered by the time the answer arrives, so a client can rely on
    // the change once it has its reply.
    EXPECT_EQ(changes, 1);
    // A refused command is still an answer: SendControlCommand returns true and the refusal stands
    // in `reply`. It returns false when no answer comes, as at the end of this test.
    ASSERT_TRUE(SendControlCommand(socket, {"scenario", "no such file.json"}, &reply, &error)) << error;
    EXPECT_EQ(reply.rfind("error", 0), 0u) << reply;

    EXPECT_FALSE(ControlServer::Start(windows, socket, &error)) << "one server per socket";
    EXPECT_NE(error.find("already serves"), std::string::npos) << error;
    // Destroying the server removes the socket file, so later clients find nothing to connect to.
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(SendControlCommand(socket, {"show"}, &reply, &error));
}

// A server on a socket of this test's own, and raw connections to it.
class ControlSocket : public SimTest {
protected:
    // The destructor body runs before the members are destroyed, so these connections are closed
    // before the server is torn down.
    ~ControlSocket() override {
        for (int fd : connections)
            close(fd);
    }
    void serve(ControlOptions options) {
        std::string error;
        server = ControlServer::Start(windows, socket, &error, options);
        ASSERT_TRUE(server) << error;
    }
    // Connects without SendControlCommand, so a test can send half a command or single bytes. The
    // descriptor belongs to `connections` and is closed by the fixture, so a test must not close
    // it.
    int connectRaw() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and one byte less than its room is copied, so the path stays
        // terminated; a longer path would be cut off.
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns an int.
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        connections.push_back(fd);
        return fd;
    }
    static void sendText(int fd, const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test process.
        ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    // The answer line, waiting at most `wait` for it to begin.
    static std::optional<std::string> answerOf(int fd, int waitMilliseconds) {
        std::string answer;
        char buffer[256];
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            // No value means that nothing arrived in time. The wait starts again for each read, so
            // an answer that comes in pieces may take longer in total.
            if (poll(&readable, 1, waitMilliseconds) <= 0) return std::nullopt;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // The peer has hung up: what came so far is returned, possibly an empty string, which
            // differs from the missing value of a timeout.
            if (got <= 0) return answer;
            answer.append(buffer, static_cast<std::size_t>(got));
            if (answer.back() == '\n') return answer.substr(0, answer.size() - 1);
        }
    }

    const std::filesystem::path socket =
        std::filesystem::temp_directory_path() / ("qelmor-sim-socket-" + std::to_string(getpid()) + ".sock");
    // A member of the derived class, so it is destroyed before the base class and the fixture
    // state there that the server was started on.
    std::unique_ptr<ControlServer> server;
    std::vector<int> connections;
};

TEST_F(ControlSocket, AClientThatStallsMidCommandHoldsUpNoOther) {
    // Ten minutes is far beyond the 10 seconds the second client waits, so its answer cannot come
    // from the stalled command timing out first.
    serve({.commandDeadline = std::chrono::minutes(10)});
    const int stalled = connectRaw();
    sendText(stalled, "sh");
    std::string reply, error;
    // Answered well before the stalled command's deadline.
    ASSERT_TRUE(SendControlCommand(socket, {"show"}, &reply, &error, std::chrono::seconds(10))) << error;
    EXPECT_EQ(reply.rfind("ok world=", 0), 0u) << reply;
    // Completes the "sh" sent earlier to "show" and ends the line. The server must have kept the
    // first half while it served the other client.
    sendText(stalled, "ow\n");
    EXPECT_EQ(answerOf(stalled, 10'000).value_or("none").rfind("ok world=", 0), 0u);
}

TEST_F(ControlSocket, ACommandHasOneDeadlineHoweverSteadilyItsBytesArrive) {
    serve({.commandDeadline = std::chrono::milliseconds(300)});
    const int trickling = connectRaw();
    // A byte every 50 ms never leaves a read waiting long, yet the line
    // never ends: the deadline counts from the connection.
    std::optional<std::string> answer;
    int bytes = 0;
    // A pass takes up to 50 ms, so the 300 ms deadline should come after about six bytes. If each
    // byte restarted the clock, the loop would use up its 200 passes, about 10 seconds, without an
    // answer.
    for (; bytes < 200 && !answer; ++bytes) {
        // The result is ignored, as the server may already have answered and closed the
        // connection.
        send(trickling, "s", 1, MSG_NOSIGNAL);
        answer = answerOf(trickling, 50);
    }
    ASSERT_TRUE(answer) << "no answer after " << bytes << " bytes";
    EXPECT_EQ(answer->rfind("error no complete command line within 0.3 s", 0), 0u) << *answer;
    EXPECT_LT(bytes, 200);
}

TEST_F(ControlSocket, AnOverLongCommandIsAnsweredWithItsError) {
    serve({});
    // One length just past the limit of 4096 bytes and one of 1 MiB (1 << 20 = 1048576 bytes). In
    // both cases the client must get the error line and not a broken connection, although it has
    // far more to send than the server accepts.
    for (const std::size_t length : {std::size_t{5000}, std::size_t{1} << 20}) {
        std::string reply, error;
        ASSERT_TRUE(SendControlCommand(socket, {"scenario", std::string(length, 'x')}, &reply, &error))
            << error;
        EXPECT_EQ(reply, "error command longer than 4096 bytes") << length;
    }
    std::string reply, error;
    // An oversized command must not harm the server: the next client is served as usual.
    ASSERT_TRUE(SendControlCommand(socket, {"show"}, &reply, &error)) << error;
    EXPECT_EQ(reply.rfind("ok", 0), 0u) << reply;
}

// A peer on the socket that answers with bytes and never a line feed: the
// client gives up at its size bound or at its deadline, whichever the pace
// reaches first, and does not read on.
TEST_F(ControlSocket, AnAnswerWithoutEndIsBoundedInSizeAndTime) {
    struct Case {
        const char* what;
        std::size_t chunk;
        std::chrono::microseconds pause;
        const char* error;
    };
    // The pace decides which bound is met first. The flood sends 64 KiB at a time without a pause
    // and runs into the size bound. The trickle sends 16 bytes at least 500 µs apart, at most some
    // 600 sends or 9600 bytes in the client's 300 ms, so time runs out first.
    const Case cases[] = {
        {"a flood", 64 * 1024, std::chrono::microseconds(0), "answer is longer than"},
        {"a steady trickle", 16, std::chrono::microseconds(500), "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing a listener does not delete its socket file, and bind fails on a path that
        // exists, so the file of the previous case has to go first.
        std::filesystem::remove(socket);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        std::thread peer([&] {
            const int fd = accept(listener, nullptr, nullptr);
            const std::string bytes(c.chunk, 'x');
            // Until the client hangs up (or far past any bound it may have).
            for (int sent = 0; sent < 1'000'000; ++sent) {
                // Fails once the client has closed its end, which is how the thread finishes in
                // the expected case.
                if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) <= 0) break;
                if (c.pause.count()) std::this_thread::sleep_for(c.pause);
            }
            close(fd);
        });
        std::string reply, error;
        EXPECT_FALSE(SendControlCommand(socket, {"show"}, &reply, &error, std::chrono::milliseconds(300)));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The thread uses `listener` and `c` by reference, so it must have ended before the
        // listener is closed and the loop moves on.
        peer.join();
        close(listener);
    }
    std::filesystem::remove(socket);
}

TEST(ControlSocketFolder, WithoutARuntimeFolderTheSocketLiesInAPrivateFolderOfThisUser) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because changing the environment can invalidate the pointer getenv returned.
    // The pointer itself is used later just to tell whether the variable was set.
    const std::string savedRuntime = runtime ? runtime : "";
    const char* chosen = std::getenv(kSocketEnvironmentVariable);
    const std::string savedChosen = chosen ? chosen : "";
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv(kSocketEnvironmentVariable);
    // For user id 1000 this is /tmp/qelmor-sim-1000/qelmor-sim.sock. The id in the folder name
    // keeps the users of one machine apart.
    EXPECT_EQ(DefaultControlSocketPath(),
              std::filesystem::path("/tmp/qelmor-sim-" + std::to_string(getuid())) / "qelmor-sim.sock");
    EXPECT_EQ(DefaultControlSocketPath().parent_path(), FallbackSocketFolder());
    // Restored only if it was set before; writing back an empty string would turn an unset
    // variable into an empty one.
    if (runtime) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    if (chosen) setenv(kSocketEnvironmentVariable, savedChosen.c_str(), 1);
}

TEST(ControlSocketFolder, OnlyAFolderOfThisUserAloneIsAccepted) {
    const auto base =
        std::filesystem::temp_directory_path() / ("qelmor-sim-folder-test-" + std::to_string(getpid()));
    // A process id can come round again, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    std::string error;

    const auto fresh = base / "fresh";
    ASSERT_TRUE(EnsurePrivateFolder(fresh, &error)) << error;
    struct stat info {};
    // lstat does not follow links, so the mode checked is that of the path itself.
    ASSERT_EQ(lstat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(fresh, &error)) << "an existing private folder is reused: " << error;

    using Path = std::filesystem::path;
    struct Case {
        const char* name;
        std::function<void(const Path&)> make;
        const char* message;
    };
    // Each row puts something unsuitable at the path before EnsurePrivateFolder sees it, and the
    // call must refuse it and say why. The link leads to `fresh`, a folder that was accepted
    // above, so the refusal concerns the link and not its target.
    const Case cases[] = {
        {"open",
         [](const Path& path) {
             mkdir(path.c_str(), 0700);
             // mkdir's mode is reduced by the process's umask, while chmod sets it exactly, so the
             // folder is sure to have the 0755 named in the message.
             chmod(path.c_str(), 0755);
         },
         "is open to other users (mode 0755)"},
        {"link", [&](const Path& path) { std::filesystem::create_directory_symlink(fresh, path); },
         "is not a folder"},
        {"file", [](const Path& path) { std::ofstream{path} << "x"; }, "is not a folder"},
        {"foreign",
         [](const Path& path) {
             mkdir(path.c_str(), 0700);
             EXPECT_EQ(chown(path.c_str(), 4242, 4242), 0);
         },
         "belongs to user 4242"},
    };
    for (const auto& c : cases) {
        // chown to another user needs root, so this row is skipped for ordinary users and runs
        // where the tests are run as root.
        if (std::string(c.name) == "foreign" && getuid() != 0) continue; // only root can give a folder away
        const auto path = base / c.name;
        c.make(path);
        EXPECT_FALSE(EnsurePrivateFolder(path, &error)) << c.name;
        // The message must name the path before the reason, so that the user learns which folder
        // to look at.
        EXPECT_NE(error.find(path.string() + " " + c.message), std::string::npos) << c.name << ": " << error;
    }
    std::filesystem::remove_all(base);
}

#ifdef QELMOR_SIM_COMMAND
TEST_F(ControlCommands, TheQelmorSimCommandTurnsTheCompanionOfARunningSimulation) {
    const auto socket =
        std::filesystem::temp_directory_path() / ("qelmor-sim-command-" + std::to_string(getpid()) + ".sock");
    std::string error;
    auto server = ControlServer::Start(windows, socket, &error);
    ASSERT_TRUE(server) << error;
    // Runs the program through the shell with its output discarded and gives its exit code, or -1
    // if it did not exit normally. The socket path is quoted because a temporary folder may
    // contain blanks.
    auto run = [&](const std::string& arguments) {
        const std::string command = std::string(QELMOR_SIM_COMMAND) + " --socket '" + socket.string() + "' " +
                                    arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("rotate GWD4140 270"), 0);
    // The command went through a separate process and the socket, yet must change this test's own
    // world: 270 is stored as 8 in code 0xAA.
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].vcp.at(0xAA).current, 8u);
    // Scripts can tell the outcomes apart: 0 for done, 1 for a command that the simulation
    // refused, and 2 when no simulation answers.
    EXPECT_EQ(run("rotate GWD4140 45"), 1) << "refused";
    server.reset();
    EXPECT_EQ(run("show"), 2) << "nothing answers";
}
#endif

} // namespace
} // namespace qelmor::platform::windows::sim
