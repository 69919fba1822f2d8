// A running QELMOR's simulated world. On Linux the simulation lives inside
// the QELMOR process and its plug-ins are QELMOR's; from outside only its
// control socket reaches it, and that socket changes the world as Windows
// or a monitor's own menu would, describes it in one line and reads a VCP
// value as the monitor holds it. So this mode serves what the socket can:
// the description, the topology, and VCP values read and written as the
// monitor stores them.
#include "tools/qelmorctl/output.h"
#include "tools/qelmorctl/settings.h"
#include "tools/qelmorctl/verbs.h"

#include "contracts/display_lookup.h"
#include "contracts/display_mode.h"

#ifdef QELMOR_HAVE_SIM_CONTROL
#include "platform/windows/sim/control.h"
#endif

#include <map>
#include <sstream>

namespace qelmor::ctl {

#ifdef QELMOR_HAVE_SIM_CONTROL

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The key the control socket knows the companion monitor by. TargetOf uses it both for --model
// companion and as the default for settings marked companionOnly, so those need no --model here.
constexpr const char* kCompanionKey = "GWD4140";

// Returned rather than thrown, so that the dispatcher ends in a visible throw. It is a
// bad-arguments failure, because the same verb does work without --world running.
Failure NotServed(const Verb& verb) {
    return Failure{
        kExitBadArguments, contracts::display_lookup::kBadArgs,
        std::string(verb.name) + " is not available with --world running",
        "A running QELMOR's plug-ins are inside its process; its control socket only serves list, "
        "topology, mirror, extend, get, set, dual-mode, top-rotation and shortcuts list. Leave --world "
        "running out to run the verb on a simulated world of its own."};
}

// Takes the map by value because the JSON branch adds ok and world to it. The world key marks the
// answer as one from a running simulation. Text is written exactly as given, so callers supply the
// final newline.
void Emit(const Options& options, std::ostream& out, EncodableMap result, const std::string& text) {
    if (options.json) {
        result[EncodableValue("ok")] = EncodableValue(true);
        result[EncodableValue("world")] = EncodableValue("running");
        out << ToJson(EncodableValue(std::move(result))) << '\n';
    } else {
        out << text;
    }
}

// The reply after "ok ", or the failure it deserves.
std::string Send(const Options& options, const std::vector<std::string>& words) {
    namespace sim = platform::windows::sim;
    // An explicit --socket wins over the default path; nothing falls back to the default when the
    // named socket does not answer.
    const std::filesystem::path socket =
        options.socket ? std::filesystem::path(*options.socket) : sim::DefaultControlSocketPath();
    std::string reply, problem;
    // A false return is a failed exchange, described by problem, and becomes no_running_world. A
    // refusal by the simulation arrives as a reply instead and is sorted out below.
    if (!sim::SendControlCommand(socket, words, &reply, &problem, options.timeout))
        throw Failure{kExitFailed, "no_running_world", problem,
                      "Start QELMOR on this machine (it serves the socket), or point --socket or " +
                          std::string(sim::kSocketEnvironmentVariable) + " at its socket."};
    // rfind with position 0 is a starts-with test. Whatever does not start with ok counts as a
    // refusal, whether or not it carries the error prefix.
    if (reply.rfind("ok", 0) != 0) {
        // Drops the six characters of "error " so the user sees the bare message; a reply in
        // another form is shown whole.
        const std::string message = reply.rfind("error ", 0) == 0 ? reply.substr(6) : reply;
        // The wording of the reply selects the exit code: a message that starts with "no monitor"
        // gives 3, other refusals give 1. Changing that text on the socket's side would change the
        // exit code here.
        if (message.rfind("no monitor", 0) == 0)
            throw Failure{kExitDisplayNotFound, contracts::display_lookup::kDisplayNotFound, message,
                          "Run `qelmorctl --world running list` for the monitors' keys."};
        throw Failure{kExitFailed, "refused", message, ""};
    }
    // Skips "ok" and the blank after it: "ok 50 100" becomes "50 100". A bare "ok" has two
    // characters and gives an empty string, which is a normal answer to a command without a
    // result.
    return reply.size() > 3 ? reply.substr(3) : std::string();
}

// "world=… topology=extend; GWD4140 DISPLAY2 …; …" in its parts.
std::vector<std::string> Parts(const std::string& description) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // For "a; b" the first pass finds the separator at 1, stores "a" and moves start to 3; the
    // second finds none, stores "b" and stops. An empty description gives one empty part, not an
    // empty list.
    while (start <= description.size()) {
        const std::size_t end = description.find("; ", start);
        parts.push_back(
            description.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return parts;
}

// Translates the simulation's word for the topology into the contract's, so both worlds report the
// same mode values. A missing field or a word other than clone and extend gives a null value,
// printed as "none".
EncodableValue TopologyOf(const std::string& description) {
    const std::size_t at = description.find("topology=");
    if (at == std::string::npos) return {};
    // The word starts nine characters on, after "topology=", and ends at a blank or semicolon.
    // When it ends the text instead, the search gives npos and the oversized count is cut by
    // substr to what is left.
    const std::string name = description.substr(at + 9, description.find_first_of(" ;", at + 9) - at - 9);
    if (name == "clone") return EncodableValue(contracts::display_mode::kMirror);
    if (name == "extend") return EncodableValue(contracts::display_mode::kExtend);
    return {};
}

int Describe(const Options& options, std::ostream& out, const std::string& description) {
    EncodableList parts;
    std::string text;
    for (const std::string& part : Parts(description)) {
        parts.push_back(EncodableValue(part));
        text += part + '\n';
    }
    Emit(options, out, {{EncodableValue("description"), EncodableValue(parts)}}, text);
    return kExitOk;
}

// What a get or set addresses once checked. The setting stays null for a raw VCP code, and then no
// names or scaling apply; the monitor is a key the socket understands, not a displayId.
struct Target {
    const Setting* setting = nullptr;
    int64_t code = 0;
    std::string monitor;
};

// Settles the feature first and the monitor second, all before anything is sent, so a bad word
// gives exit 2 even when no simulation runs. verbHelp is the hint shown for a word that names no
// feature.
Target TargetOf(const Options& options, const std::string& feature, const char* verbHelp) {
    Target target;
    target.setting = FindSetting(feature);
    const auto code =
        target.setting ? std::optional<int64_t>(target.setting->vcpCode) : ParseInteger(feature);
    // The number is checked against one byte here, also when it comes from the settings table;
    // ParseInteger itself would accept far larger and negative numbers.
    if (!code || *code < 0 || *code > 0xFF)
        throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                      "\"" + feature + "\" is neither a VCP code (0-255) nor a setting (" + SettingNames() +
                          ")",
                      verbHelp};
    target.code = *code;
    // An explicit --model wins even for a companion-only setting, and apart from the companion
    // alias it is passed on unchecked: an unknown key is left for the simulation to refuse.
    // Without a model there is no default monitor for ordinary settings, so the user has to name
    // one.
    if (options.model)
        target.monitor = *options.model == "companion" ? kCompanionKey : *options.model;
    else if (target.setting && target.setting->companionOnly)
        target.monitor = kCompanionKey;
    else
        throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                      "--world running needs --model KEY to name the monitor",
                      "Run `qelmorctl --world running list` for the monitors' keys (e.g. GWD4140)."};
    return target;
}

// The monitor's current and maximum value ("get" answers "ok <current> <maximum>").
std::pair<int64_t, int64_t> Read(const Options& options, const Target& target) {
    // The code goes out in decimal whatever form the user typed: 0x10 is sent as 16.
    const std::string reply = Send(options, {"get", target.monitor, std::to_string(target.code)});
    const std::size_t space = reply.find(' ');
    const auto current = ParseInteger(reply.substr(0, space));
    // For "50 100" the blank splits current 50 from maximum 100. Without a blank the maximum stays
    // empty and the whole reply is refused below, rather than passing as a maximum of 0, which
    // toDevice would take for "none".
    const auto maximum = space == std::string::npos ? std::nullopt : ParseInteger(reply.substr(space + 1));
    if (!current || !maximum)
        throw Failure{kExitFailed, "refused", "the control socket answered \"" + reply + "\" to a read",
                      "Run QELMOR and qelmorctl from the same build."};
    return {*current, *maximum};
}

// Reports the raw numbers in every case and adds the setting's name and value in its own units
// only when the feature was named; for a raw code those two keys are left out.
int GetValue(const Options& options, std::ostream& out, const std::string& feature) {
    const Target target = TargetOf(options, feature, "Run `qelmorctl get --help`.");
    const auto [current, maximum] = Read(options, target);
    EncodableMap result{{EncodableValue("vcpCode"), EncodableValue(target.code)},
                        {EncodableValue("currentValue"), EncodableValue(current)},
                        {EncodableValue("maximumValue"), EncodableValue(maximum)},
                        {EncodableValue("model"), EncodableValue(target.monitor)}};
    std::string text = target.monitor + " VCP " + std::to_string(target.code) + " = " +
                       std::to_string(current) + " (maximum " + std::to_string(maximum) + ")";
    if (target.setting) {
        const EncodableValue value = target.setting->fromDevice(current, maximum);
        result[EncodableValue("setting")] = EncodableValue(std::string(target.setting->name));
        result[EncodableValue("value")] = value;
        text = std::string(target.setting->name) + " " + ValueText(value) + ", " + text;
    }
    Emit(options, out, std::move(result), text + "\n");
    return kExitOk;
}

// Parses the word fully before the first write, sends the VCP value and then reads it back. The
// dual-mode and top-rotation verbs come here too, with their own name as the feature.
int SetValue(const Verb& verb, const Options& options, std::ostream& out, const std::string& feature,
             const std::string& word) {
    const Target target = TargetOf(options, feature, "Run `qelmorctl set --help`.");
    const Setting* setting = target.setting;
    const std::optional<int64_t> code = target.code;
    // The sign must be caught before parsing: ParseInteger accepts a leading plus, so "+5" would
    // otherwise be written as the absolute value 5.
    if (!word.empty() && (word[0] == '+' || word[0] == '-'))
        throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                      "+N and -N need the current value, which the control socket cannot read",
                      "Give the value itself."};
    int64_t written = 0;
    EncodableValue value;
    if (setting) {
        const auto wanted = setting->parse(word);
        if (!wanted)
            throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                          "\"" + word + "\" is no value for " + std::string(setting->name) + " (" +
                              std::string(setting->values) + ")",
                          "Run `qelmorctl set --help`."};
        // Only scaled settings cost this extra read. For the others toDevice gets 0, which stands
        // for no reported maximum.
        const int64_t maximum = setting->scaledToMaximum ? Read(options, target).second : 0;
        const DeviceValue device = setting->toDevice(*wanted, maximum);
        written = device.vcpValue;
        // The value after clamping is what gets reported, so the output shows what was sent and
        // not what was typed.
        value = device.value;
    } else {
        const auto number = ParseInteger(word);
        if (!number || *number < 0)
            throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                          "\"" + word + "\" is not a VCP value", "Run `qelmorctl set --help`."};
        written = *number;
    }
    const std::string& monitor = target.monitor;
    (void)verb;
    // The reply is dropped because Send has already thrown if the write was refused.
    Send(options, {"vcp", monitor, std::to_string(*code), std::to_string(written)});
    // Compares raw VCP values. A difference is reported through verified and the text line, while
    // the exit code stays kExitOk.
    const bool verified = Read(options, target).first == written;
    EncodableMap result{{EncodableValue("vcpCode"), EncodableValue(*code)},
                        {EncodableValue("written"), EncodableValue(written)},
                        {EncodableValue("model"), EncodableValue(monitor)},
                        {EncodableValue("verified"), EncodableValue(verified)}};
    if (setting) {
        result[EncodableValue("setting")] = EncodableValue(std::string(setting->name));
        result[EncodableValue("value")] = value;
    }
    Emit(options, out, std::move(result),
         monitor + " VCP " + std::to_string(*code) + " = " + std::to_string(written) +
             (verified ? " (read back)\n" : " (the monitor holds another value)\n"));
    return kExitOk;
}

} // namespace

#endif

// Matches the verb's name together with its word count, and the first match answers. Failures
// leave as exceptions, so a returned value is the exit code of a finished verb.
int RunAgainstRunningWorld(const Verb& verb, const Options& options, std::ostream& out) {
#ifdef QELMOR_HAVE_SIM_CONTROL
    const std::string name(verb.name);
    const auto& words = options.words;
    // Refused before any command is sent: the socket addresses monitors by key, and a displayId
    // would have no meaning to it.
    if (options.display)
        throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                      "--display is not available with --world running",
                      "Name the monitor with --model KEY."};
    if (name == "list" && words.empty()) return Describe(options, out, Send(options, {"show"}));
    if (name == "topology" && words.empty()) {
        const EncodableValue mode = TopologyOf(Send(options, {"show"}));
        const auto* text = mode.getIf<std::string>();
        Emit(options, out, {{EncodableValue("mode"), mode}}, (text ? *text : std::string("none")) + "\n");
        return kExitOk;
    }
    if ((name == "mirror" || name == "extend") && words.empty()) {
        // The reply to the change is itself parsed as a description, so the mode shown is the one
        // the simulation reports afterwards and not an echo of the request.
        const std::string description = Send(options, {"topology", name == "mirror" ? "clone" : "extend"});
        const EncodableValue mode = TopologyOf(description);
        const auto* text = mode.getIf<std::string>();
        // portraitRotation is null here because no rotation follows the switch; the key is still
        // present so that the object has the same keys as the one the plug-in path prints.
        Emit(options, out,
             {{EncodableValue("requested"), EncodableValue(name)},
              {EncodableValue("mode"), mode},
              {EncodableValue("portraitRotation"), EncodableValue()}},
             "topology now " + (text ? *text : std::string("none")) + "\n");
        return kExitOk;
    }
    if (name == "get" && words.size() == 1) return GetValue(options, out, words[0]);
    if (name == "set" && words.size() == 2) return SetValue(verb, options, out, words[0], words[1]);
    // These two verbs carry the same name as their setting, so the verb's name can serve as the
    // feature.
    if ((name == "dual-mode" || name == "top-rotation") && words.size() == 1)
        return SetValue(verb, options, out, name, words[0]);
    if ((name == "dual-mode" || name == "top-rotation") && words.empty()) return GetValue(options, out, name);
    if (name == "shortcuts" && words.size() == 1 && words[0] == "list") {
        // "3=Ctrl+Alt+Up 4=…": the channel's ids with their keys.
        std::map<int, std::string> held;
        std::istringstream entries(Send(options, {"hotkeys"}));
        // Entries are separated by blanks, so "3=Ctrl+Alt+Up 4=F9" gives ids 3 and 4. An entry
        // without an equals sign or with a non-numeric id is skipped, and the part after the sign
        // is read only when the sign was found.
        for (std::string entry; entries >> entry;) {
            const auto equals = entry.find('=');
            const auto id =
                equals == std::string::npos ? std::nullopt : ParseInteger(entry.substr(0, equals));
            if (id) held[static_cast<int>(*id)] = entry.substr(equals + 1);
        }
        PrintShortcuts(options, out, held);
        return kExitOk;
    }
    // Reached by unserved verbs and also by served ones whose word count matched no branch above.
    throw NotServed(verb);
#else
    (void)options;
    (void)out;
    throw Failure{kExitBadArguments, contracts::display_lookup::kBadArgs,
                  std::string(verb.name) + ": this build has no control socket for a running QELMOR",
                  "The running world is the simulated one of QELMOR on Linux; on Windows leave --world out."};
#endif
}

} // namespace qelmor::ctl
