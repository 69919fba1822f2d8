/*
 * Takes one command line from parsing to exit code. RunQelmorctl settles help, bad options and
 * unknown verbs before it touches a backend; then it either hands the verb to a running world, or
 * lets ChooseWorld prepare the backend and runs the verb over a NativeSession. Failures thrown in
 * that second half end in one catch block, which prints them and decides whether the session can
 * be torn down. The returned Outcome carries that decision to the caller along with the exit code.
 */
#include "tools/qelmorctl/qelmorctl.h"

#include "contracts/display_lookup.h"
#include "platform/windows/sim/simulated_windows.h"
#include "platform/windows/windows_api.h"
#include "tools/qelmorctl/native_session.h"
#include "tools/qelmorctl/output.h"
#include "tools/qelmorctl/verbs.h"

#ifdef QELMOR_HAVE_SIM_SCENARIOS
#include "platform/windows/sim/scenario.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace qelmor::ctl {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// In a native session this limits each wait, not the whole run: a verb making three slow calls can
// take close to a minute.
constexpr std::chrono::seconds kDefaultTimeout{20};

// --- Command line --------------------------------------------------------------

// Whether a word is a value rather than an option: relative values
// ("-5") and negative numbers start with a minus too.
bool IsOption(const std::string& word) {
    // Looks at just the first two characters: "-5" is a value, "-h" an option, and a lone "-" a
    // value. The cast is needed because isdigit is undefined for negative char values.
    return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

// The options every verb understands; the rest are the verb's words.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& problem) {
    // On false, problem holds the message and options keeps whatever was read before the bad word.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!IsOption(word)) {
            // Words keep their order and may stand between options, so `--json list` and `list
            // --json` mean the same.
            options.words.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign, so "--world=a=b" gives the value "a=b".
        if (const auto equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        // Prefers the text after the equals sign, else takes the next word whatever it looks like.
        // Advancing i here keeps the loop from reading that word a second time.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < arguments.size()) return arguments[++i];
            problem = name + " needs a value";
            return std::nullopt;
        };
        // The flags take no value: "--json=1" matches none of these branches and ends as an
        // unknown option.
        if (name == "--json" && !inlineValue) {
            options.json = true;
        } else if ((name == "--help" || name == "-h") && !inlineValue) {
            options.help = true;
        } else if (name == "--no-verify" && !inlineValue) {
            options.noVerify = true;
        } else if (name == "--all" && !inlineValue) {
            options.all = true;
        } else if (name == "--display" || name == "--model" || name == "--world" || name == "--socket" ||
                   name == "--timeout") {
            auto text = value();
            if (!text) return false;
            if (name == "--display") options.display = *text;
            if (name == "--model") options.model = *text;
            if (name == "--world") options.world = *text;
            if (name == "--socket") options.socket = *text;
            if (name == "--timeout") {
                const auto seconds = ParseInteger(*text);
                // At least 1, since a zero wait would give up unless the reply were already there.
                if (!seconds || *seconds < 1 || *seconds > 3600) {
                    problem = "--timeout takes whole seconds, 1 to 3600";
                    return false;
                }
                options.timeout = std::chrono::seconds(*seconds);
            }
        } else {
            problem = "unknown option " + name;
            return false;
        }
    }
    return true;
}

// The world chosen as the app chooses it: the simulation (on Linux, or
// when QELMOR_WINDOWS_BACKEND=sim) loads --world, else QELMOR_SIM_SCENARIO.
void ChooseWorld(const Options& options, std::ostream& err) {
    platform::windows::WindowsApi& windows = platform::windows::DefaultWindowsApi();
    auto* simulated = platform::windows::sim::AsSimulated(windows);
    // On real Windows an explicit --world is an error, while the environment variable is not even
    // read.
    if (simulated == nullptr) {
        if (options.world)
            throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                          "--world needs the simulated Windows",
                          "On Windows qelmorctl talks to the real displays; leave --world out."};
        return;
    }
#ifdef QELMOR_HAVE_SIM_SCENARIOS
    const char* fromEnvironment = std::getenv(platform::windows::sim::kScenarioEnvironmentVariable);
    // The option wins over the environment. An empty name from either leaves the default world in
    // place.
    const std::string name = options.world ? *options.world : (fromEnvironment ? fromEnvironment : "");
    if (name.empty()) return;
    std::string problem;
    auto world = platform::windows::sim::ResolveScenario(name, &problem);
    if (!world) {
        std::string shipped;
        for (const auto& builtIn : platform::windows::sim::BuiltInScenarioNames())
            shipped += (shipped.empty() ? "" : ", ") + builtIn;
        // A bad name given as an option fails the command; one from the environment costs just a
        // warning.
        if (options.world)
            throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                          "--world " + name + ": " + problem,
                          "Name a shipped world (" + shipped + "), a scenario file, or running."};
        // As the app does: report it and keep the default world.
        err << "qelmorctl: " << platform::windows::sim::kScenarioEnvironmentVariable << ": " << problem
            << " (keeping the default world)\n";
        return;
    }
    // Changes the process-wide backend itself, which NativeSession later fetches through
    // DefaultWindowsApi, so nothing has to be passed on.
    simulated->load(std::move(*world));
#else
    (void)err;
    if (options.world)
        throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                      "this build has no simulated worlds to choose from",
                      "Leave --world out to use the built-in default world."};
#endif
}

void PrintFailure(const Options& options, const Failure& failure, std::ostream& out, std::ostream& err) {
    // JSON failures go to out, where a script reads its results anyway; the text form goes to err
    // and leaves out empty.
    if (options.json) {
        EncodableMap object = failure.details;
        // Written after the details are copied, so these five keys replace details of the same
        // name.
        object[EncodableValue("ok")] = EncodableValue(false);
        object[EncodableValue("exitCode")] = EncodableValue(int64_t{failure.exitCode});
        object[EncodableValue("error")] = EncodableValue(failure.error);
        object[EncodableValue("message")] = EncodableValue(failure.message);
        object[EncodableValue("hint")] = EncodableValue(failure.hint);
        out << ToJson(EncodableValue(std::move(object))) << '\n';
        return;
    }
    err << "qelmorctl: " << failure.message << '\n';
    if (!failure.hint.empty()) err << failure.hint << '\n';
}

} // namespace

Outcome RunQelmorctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options options;
    options.timeout = kDefaultTimeout;
    std::string problem;
    if (!ParseOptions(arguments, options, problem)) {
        // A script that asked for JSON gets it, wherever --json stands.
        options.json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
        PrintFailure(options,
                     Failure{kExitBadArguments, contracts::display_lookup::kBadArgs, problem,
                             "Run `qelmorctl --help` for the options."},
                     out, err);
        return {kExitBadArguments, false};
    }
    // Reached with no verb at all: `--help` alone succeeds, while an empty command line or
    // `--json` alone is an error.
    if (options.words.empty()) {
        if (options.help) {
            PrintToolHelp(out);
            return {kExitOk, false};
        }
        PrintFailure(options,
                     Failure{kExitBadArguments, contracts::display_lookup::kBadArgs, "no verb given",
                             "Run `qelmorctl --help` for the verbs, e.g. `qelmorctl list`."},
                     out, err);
        return {kExitBadArguments, false};
    }
    const std::string verbName = options.words.front();
    // The verb table is asked first; "help" is handled below only when no verb has that name.
    const Verb* verb = FindVerb(verbName);
    if (verb == nullptr) {
        if (verbName == "help") {
            // `help` followed by an unknown verb falls back to the general help and still exits
            // with success.
            if (options.words.size() > 1 && FindVerb(options.words[1]))
                PrintVerbHelp(out, *FindVerb(options.words[1]));
            else
                PrintToolHelp(out);
            return {kExitOk, false};
        }
        PrintFailure(options,
                     Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                             "unknown verb \"" + verbName + "\"", "Run `qelmorctl --help` for the verbs."},
                     out, err);
        return {kExitBadArguments, false};
    }
    // Comes before the checks below, so asking for a verb's help works whatever else is on the
    // line.
    if (options.help) {
        PrintVerbHelp(out, *verb);
        return {kExitOk, false};
    }
    // The verb gets just its own arguments: {"brightness", "50"} becomes {"50"}. verbName is a
    // copy, so this erase does not affect it.
    options.words.erase(options.words.begin());
    // Refused before a world is loaded or a session started, so a misuse has no effect on any
    // display.
    if (options.all && verb->name != "brightness") {
        PrintFailure(options,
                     Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                             "--all is for brightness only", "Name one display with --display or --model."},
                     out, err);
        return {kExitBadArguments, false};
    }

    // Declared outside the try on purpose. Inside it, unwinding would destroy the session before
    // the handler ran, and the destructor would wait for a platform thread that may be stuck.
    std::unique_ptr<NativeSession> session;
    try {
        // "running" is not a scenario name, so it must be caught before ChooseWorld tries to
        // resolve it. An unset option compares unequal. This path creates no session, so nothing
        // is left to abandon.
        if (options.world == std::string("running")) {
            const int code = RunAgainstRunningWorld(*verb, options, out);
            return {code, false};
        }
        if (options.socket)
            throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                          "--socket is for --world running",
                          "Add --world running to talk to a running QELMOR."};
        // The world goes in before the session starts its platform thread and registers the
        // plug-ins, so they find the chosen displays and nothing runs while the world is swapped.
        ChooseWorld(options, err);
        session = std::make_unique<NativeSession>(options.timeout);
        Context context{options, *session, out, err};
        verb->run(context);
    } catch (const Failure& failure) {
        PrintFailure(options, failure, out, err);
        // session is still null when ChooseWorld or the --socket check threw.
        if (session && session->timedOut()) {
            // Its platform thread is still inside Windows: leave it be.
            (void)session.release();
            // The flag makes main flush its streams and leave through _Exit, so no static objects
            // are destroyed while that thread is still using them.
            return {failure.exitCode, true};
        }
        return {failure.exitCode, false};
    }
    return {kExitOk, false};
}

} // namespace qelmor::ctl
