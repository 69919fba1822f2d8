// The control command: words in, one line out, over a user-only socket.

#include "platform/windows/sim/control.h"
#include "tests/platform/sim/sim_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

namespace qelmor::platform::windows::sim {
namespace {

using ControlCommands = SimTest;

TEST_F(ControlCommands, RotateThroughTheOsdSetsVcpAaAndReportsTheWorld) {
    const auto reply = ExecuteControlCommand(windows, {"rotate", "GWD4140", "90"});
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    EXPECT_NE(reply.find("vcp0xAA=2"), std::string::npos) << reply;
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].vcp.at(0xAA).current, 2u);
}

TEST_F(ControlCommands, EachCommandChangesTheWorldOrSaysWhyNot) {
    struct Case {
        std::vector<std::string> words;
        const char* replyStart;
    };
    const Case cases[] = {
        {{"vcp", "GWD4140", "0x10", "33"}, "ok"},
        {{"unplug", "GWD4140"}, "ok"},
        {{"plug", "GWD4140"}, "ok"},
        {{"topology", "clone"}, "ok"},
        {{"topology", "extend"}, "ok"},
        {{"scenario", "laptop-only"}, "ok"},
        {{"fail", "SetVCPFeature", "every", "2", "error", "31"}, "ok"},
        {{"clear-failures"}, "ok"},
        {{"latency", "SetVCPFeature", "0"}, "ok"},
        {{"latency", "SetVCPFeature", "soon"}, "error"},
        {{"rotate", "GWD4140", "45"}, "error"},
        {{"rotate", "nobody", "90"}, "error"},
        {{"vcp", "GWD4140", "0x1AA", "1"}, "error"},
        {{"topology", "sideways"}, "error"},
        {{"scenario", "nowhere"}, "error"},
        {{"dance"}, "error"},
        {{}, "error"},
    };
    for (const auto& c : cases) {
        const auto reply = ExecuteControlCommand(windows, c.words);
        EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << (c.words.empty() ? "" : c.words[0]) << " → " << reply;
    }
    EXPECT_EQ(windows.snapshot().name, "laptop-only");
}

TEST_F(ControlCommands, TheSocketServesTheSameUserAndIsPrivate) {
    const auto socket =
        std::filesystem::temp_directory_path() / ("qelmor-sim-test-" + std::to_string(getpid()) + ".sock");
    std::string error;
    auto server = ControlServer::Start(windows, socket, &error);
    ASSERT_TRUE(server) << error;
    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int changes = 0;
    auto subscription = windows.subscribeDisplayChange([&](const DisplayChange&) { ++changes; });
    std::string reply;
    ASSERT_TRUE(SendControlCommand(socket, {"unplug", "GWD4140"}, &reply, &error)) << error;
    EXPECT_EQ(reply.rfind("ok", 0), 0u) << reply;
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(SendControlCommand(socket, {"scenario", "no such file.json"}, &reply, &error)) << error;
    EXPECT_EQ(reply.rfind("error", 0), 0u) << reply;

    EXPECT_FALSE(ControlServer::Start(windows, socket, &error)) << "one server per socket";
    EXPECT_NE(error.find("already serves"), std::string::npos) << error;
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(SendControlCommand(socket, {"show"}, &reply, &error));
}

#ifdef QELMOR_SIM_COMMAND
TEST_F(ControlCommands, TheQelmorSimCommandTurnsTheCompanionOfARunningSimulation) {
    const auto socket =
        std::filesystem::temp_directory_path() / ("qelmor-sim-command-" + std::to_string(getpid()) + ".sock");
    std::string error;
    auto server = ControlServer::Start(windows, socket, &error);
    ASSERT_TRUE(server) << error;
    auto run = [&](const std::string& arguments) {
        const std::string command = std::string(QELMOR_SIM_COMMAND) + " --socket '" + socket.string() + "' " +
                                    arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("rotate GWD4140 270"), 0);
    EXPECT_EQ(windows.snapshot().monitors[1].physicalMonitors[0].vcp.at(0xAA).current, 8u);
    EXPECT_EQ(run("rotate GWD4140 45"), 1) << "refused";
    server.reset();
    EXPECT_EQ(run("show"), 2) << "nothing answers";
}
#endif

} // namespace
} // namespace qelmor::platform::windows::sim
