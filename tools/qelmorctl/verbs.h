#pragma once

#include "engine/encodable_value.h"
#include "tools/qelmorctl/qelmorctl.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::ctl {

class NativeSession;

struct Options {
    bool json = false;
    bool help = false;
    bool noVerify = false;
    bool all = false;                   // --all: every monitor a verb can address
    std::optional<std::string> display; // --display ID
    std::optional<std::string> model;   // --model NAME
    std::optional<std::string> world;   // --world NAME|FILE|running
    std::optional<std::string> socket;  // --socket PATH (with --world running)
    std::chrono::milliseconds timeout{0};
    std::vector<std::string> words; // the verb and its arguments
};

// What ends a verb early: its exit code, the error's name (a channel error
// code, or one of qelmorctl's own), the message and what to do next.
// Thrown inside the tool only, never across a channel.
struct Failure {
    int exitCode = kExitFailed;
    std::string error;
    std::string message;
    std::string hint;
    engine::EncodableMap details = {};
};

struct Context {
    const Options& options;
    NativeSession& session;
    std::ostream& out;
    std::ostream& err;
};

struct Verb {
    std::string_view name;
    std::string_view usage;   // after "qelmorctl "
    std::string_view summary; // one line for the tool's help
    std::string_view help;    // the verb's own help: what it does, its JSON keys
    std::function<void(Context&)> run;
};

const std::vector<Verb>& Verbs();
const Verb* FindVerb(std::string_view name);
void PrintToolHelp(std::ostream& out);
void PrintVerbHelp(std::ostream& out, const Verb& verb);

// A whole number, decimal or 0x-prefixed hexadecimal, with an optional sign.
std::optional<int64_t> ParseInteger(std::string_view text);

// The verbs a running QELMOR's simulation can serve through its control
// socket; the exit code (failures are thrown).
int RunAgainstRunningWorld(const Verb& verb, const Options& options, std::ostream& out);

// `shortcuts list`: each action with the keys held for it (`held` by the
// shortcut channel's id, which is the action's row).
void PrintShortcuts(const Options& options, std::ostream& out, const std::map<int, std::string>& held);

} // namespace qelmor::ctl
