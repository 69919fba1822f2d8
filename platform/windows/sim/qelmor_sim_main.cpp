// qelmor-sim: changes the simulated Windows of a running QELMOR on Linux.
//
//   qelmor-sim rotate GWD4140 90
//   qelmor-sim --socket /path/to.sock show
//
// Exit code 0 when the simulation answered "ok", 1 when it refused the
// command, 2 when nothing answered or the command line is wrong.

#include "platform/windows/sim/control.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Gathers the words of one command, sends them to the control socket and turns the reply into the
// exit code. The words are not checked here, so a misspelled command or a missing argument is sent
// like any other.
int main(int argc, char** argv) {
    using namespace qelmor::platform::windows::sim;
    std::filesystem::path socket = DefaultControlSocketPath();
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        // The option may stand anywhere among the words, and the last one given wins. It needs a
        // value after it: as the final argument, "--socket" is passed on as a command word.
        if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc) {
            socket = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Dropping the words gathered so far leads to the usage text below, so asking for help
            // also ends with exit code 2 and sends nothing.
            words.clear();
            break;
        } else {
            words.emplace_back(argv[i]);
        }
    }
    if (words.empty()) {
        // This text is a printf format whose one %s takes the path; a literal percent sign added
        // to it has to be written %%.
        std::fprintf(
            stderr,
            "usage: qelmor-sim [--socket PATH] <command> [arguments]\n"
            "  rotate <monitor> <0|90|180|270>    turn the monitor through its OSD (VCP 0xAA)\n"
            "  vcp <monitor> <code> <value>       change a VCP value\n"
            "  get <monitor> <code>               read a VCP value: ok <current> <maximum>\n"
            "  plug <monitor> | unplug <monitor>\n"
            "  topology <clone|extend|internal|external>\n"
            "  scenario <name|file>               load another world\n"
            "  fail <operation> [always|nth N|every N] [error E] [code C] [vcp C] [monitor M] [crash]\n"
            "                                     make calls fail (vcp, monitor: only those; crash: the\n"
            "                                     call ends the process) | clear-failures\n"
            "  latency <operation|*> <ms>         make calls slow (e.g. GetVCPFeatureAndVCPFeatureReply)\n"
            "  show                               describe the world\n"
            "  capabilities <monitor> [default | without <code>... | <string>]\n"
            "                                     show or change its DDC/CI capabilities string\n"
            "  move <monitor> <output>            re-plug the monitor into output n (swapping with\n"
            "                                     a monitor there), as into another port\n"
            "  calls <operation>                  how often the operation was called (e.g. SetVCPFeature)\n"
            "  sleep | wake                       the system suspends / resumes\n"
            "  display-off | display-on           the displays turn off / on\n"
            "  reset-on-wake <monitor> <on|off>   the monitor loses its settings in sleep\n"
            "The socket is %s unless --socket or QELMOR_SIM_SOCKET says otherwise.\n",
            DefaultControlSocketPath().c_str());
        return 2;
    }
    std::string reply, error;
    if (!SendControlCommand(socket, words, &reply, &error)) {
        std::fprintf(stderr, "qelmor-sim: %s\n", error.c_str());
        return 2;
    }
    std::printf("%s\n", reply.c_str());
    // Tests the start of the reply alone: "ok 50 100" counts as success. A refusal is printed on
    // stdout too, while a failure to get an answer goes to stderr.
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}
