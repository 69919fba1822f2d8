/*
 * Implements the command line's verbs on top of the plug-in channels. A typical handler checks its
 * words, resolves the display, makes its calls through the session in the context and hands one
 * result map to Emit, which prints it as JSON or as text. Refusals are thrown as Failure values
 * with an exit code and a hint; handlers catch them only to survive a DDC/CI failure. Reads and
 * writes of VCP features share one path, from the parsed feature to a checked target to the
 * channel call. A table built on first use ties names and help texts to the handlers.
 */
#include "tools/qelmorctl/verbs.h"

#include "contracts/display_lookup.h"
#include "contracts/display_mode.h"
#include "contracts/display_tuner.h"
#include "contracts/hotkey_actions.h"
#include "contracts/monitor_models.h"
#include "contracts/osd_settings.h"
#include "contracts/panel_bridge_display.h"
#include "engine/channel_errors.h"
#include "platform/windows/display_switch.h"
#include "platform/windows/last_error.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"
#include "plugins/common/monitor_identity.h"
#include "tools/qelmorctl/log_tail.h"
#include "tools/qelmorctl/native_session.h"
#include "tools/qelmorctl/output.h"
#include "tools/qelmorctl/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>

namespace qelmor::ctl {

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
namespace pb = contracts::panel_bridge_display;
namespace tuner = contracts::display_tuner;
namespace dm = contracts::display_mode;
namespace lookup = contracts::display_lookup;
namespace osd = contracts::osd_settings;
namespace models = contracts::monitor_models;
namespace display_switch = platform::windows::display_switch;

// --- Hints: what to do next, per error class ------------------------------------

// The log lines a report carries: the app's last minutes of work, not its history.
constexpr std::size_t kDiagnoseLogLines = 200;
// The default hint of Call for a display that was not found, used by the verbs that take a display
// id as a word.
constexpr const char* kListHint = "Run `qelmorctl list` for the attached displays and their ids.";
// DDC/CI calls pass this in place of the list hint, because there a missing display can simply
// mean that nothing but the main display is attached.
constexpr const char* kDdcCiTargetHint =
    "DDC/CI addresses a monitor other than the main display: connect one, or name it with --display ID "
    "or --model NAME (`qelmorctl list` shows both).";
// FromChannelError puts this in place of the caller's hint for the DDC/CI read, write and
// capabilities errors, and WriteFeature uses it for a write that was not confirmed.
constexpr const char* kDdcCiHint = "Check that DDC/CI is switched on in the monitor's own menu and that the "
                                   "cable, dock or adapter passes it through, then try again.";
constexpr const char* kRefusedHint =
    "Windows did not take the change: check the value against what the display "
    "offers (`qelmorctl modes ID`, `qelmorctl list`), then try again.";
constexpr const char* kNoOrientationHint =
    "`qelmorctl top-rotation` reads and sets the companion monitor's top-screen rotation; "
    "`qelmorctl rotate ID DEGREES` turns a display in Windows.";
// Goes with readback_mismatch, where both the write and the read were answered but the values
// differ.
constexpr const char* kReadBackHint =
    "The monitor accepted the write but kept its value: it may not offer this setting in its current mode "
    "or may be locked in its own menu. Pass --no-verify to skip the check.";

EncodableValue Key(const char* name) {
    return EncodableValue(name);
}

// Builds a map from literal keys. A key given twice keeps its last value.
EncodableMap Map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap map;
    for (const auto& [key, value] : entries)
        map[Key(key)] = value;
    return map;
}

// Null when the key is absent. Lines that dereference the result at once rely on the reply, or a
// map built here, to carry that key; optional keys need a test first.
const EncodableValue* Find(const EncodableValue& map, const char* key) {
    return map.find(key);
}

// Empty both for a missing key and for a value that is no integer, such as the null a display
// without a readable PnP id has for vendorId. Callers choose the fallback.
std::optional<int64_t> IntegerOf(const EncodableValue& map, const char* key) {
    const EncodableValue* value = Find(map, key);
    return value ? value->asInteger() : std::nullopt;
}

// A missing key, a null and a value of another type all give an empty string, so callers that must
// show something test for empty and print "-".
std::string TextOf(const EncodableValue& map, const char* key) {
    const EncodableValue* value = Find(map, key);
    const auto* text = value ? value->getIf<std::string>() : nullptr;
    return text ? *text : std::string();
}

// At least two digits: 5 gives 0x05 and 171 gives 0xAB. The longest result is 18 characters and
// fits the buffer. FeaturesText cuts off the first two characters, so the prefix must stay two
// long.
std::string Hex(int64_t code) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%02llX", static_cast<unsigned long long>(code));
    return text;
}

Failure BadArguments(std::string message, std::string hint) {
    return Failure{kExitBadArguments, lookup::kBadArgs, std::move(message), std::move(hint)};
}

// A bad-arguments failure whose hint shows the verb's own usage line. It only builds the failure;
// the caller throws it.
Failure UsageFailure(const Verb& verb, const std::string& message) {
    return BadArguments(message, "Usage: qelmorctl " + std::string(verb.usage) + " (see `qelmorctl " +
                                     std::string(verb.name) + " --help`).");
}

// A channel error as an exit code. The plug-ins' refusals of a value no
// display takes are argument errors, whatever code they come under.
Failure FromChannelError(const engine::ErrorReply& error, const std::string& hint) {
    // Tested by message because the code alone does not tell a value nobody accepts from a change
    // Windows turned down.
    const bool refusedValue = error.message == pb::error::kRotationNotAllowed ||
                              error.message == pb::error::kScaleNotSupported ||
                              error.message == tuner::error::kSizeNotPositive;
    int exitCode = kExitFailed;
    std::string next = hint;
    // Tested first because this error needs its own hint, which points to the two verbs that do
    // handle the rotation. The general argument branch below would only suggest --help.
    if (error.code == pb::error::kNoOrientation) {
        exitCode = kExitBadArguments;
        next = kNoOrientationHint;
    } else if (error.code == lookup::kBadArgs || error.code == dm::error::kInvalidArguments || refusedValue) {
        exitCode = kExitBadArguments;
        next = "Run the verb with --help for the values it takes.";
    } else if (error.code == lookup::kDisplayNotFound) {
        // Only the exit code is set; the caller's hint stays, since what to suggest depends on how
        // the display was addressed. Errors that match no branch keep the hint too, with exit code
        // 1.
        exitCode = kExitDisplayNotFound;
    } else if (error.code == pb::error::kDdcCiReadFailed || error.code == pb::error::kDdcCiWriteFailed ||
               error.code == pb::error::kDdcCiCapabilitiesFailed) {
        exitCode = kExitDdcCiFailed;
        next = kDdcCiHint;
    } else if (error.code == lookup::kRotationFailed || error.code == pb::error::kScaleFailed ||
               error.code == tuner::error::kResolutionFailed ||
               error.code == tuner::error::kDisplaySettingsFailed ||
               error.code == tuner::error::kColorProfileFailed) {
        exitCode = kExitWindowsRefused;
        next = kRefusedHint;
    }
    return Failure{exitCode, error.code, error.message, next};
}

// One channel call: the success value, or the failure it deserves.
// `notFoundHint` is what a display_not_found answer should suggest.
EncodableValue Call(Context& context, const char* channel, const char* method, EncodableMap arguments,
                    const std::string& notFoundHint = kListHint) {
    // An empty reply means the session's wait ran out. The other three cases are variants of the
    // reply: an error, an unserved method and a value.
    const auto reply = context.session.call(channel, method, EncodableValue(std::move(arguments)));
    if (!reply) {
        // Cast down to whole seconds for the message, so a fraction of a second is dropped.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(context.session.timeout()).count();
        throw Failure{
            kExitFailed, "timeout",
            std::string(method) + " did not answer within " + std::to_string(seconds) + " s",
            "A monitor or Windows is slow to answer: try again, or allow longer with --timeout SECONDS."};
    }
    // The error reply is turned into an exception here, so handlers can use the returned value
    // without looking at error codes. RunSwitchTopology goes to the session directly because one
    // error is a normal result for it.
    if (const auto* error = std::get_if<engine::ErrorReply>(&*reply))
        throw FromChannelError(*error, notFoundHint);
    if (std::holds_alternative<engine::NotImplementedReply>(*reply))
        throw Failure{kExitFailed, "not_implemented",
                      std::string(channel) + " does not serve " + method + " in this build",
                      "This build lacks the plug-in; use a complete build."};
    // The remaining alternative is the success value. It may still be null or of an unexpected
    // type, which callers check where the shape matters.
    return std::get<EncodableValue>(*reply);
}

// The text callback runs only in text mode, so handlers build their tables inside it. The map is
// taken by value because ok is added to it; a handler whose callback reads the same map must pass
// a copy and not move it.
void Emit(Context& context, EncodableMap result, const std::function<void(std::ostream&)>& text) {
    if (context.options.json) {
        result[Key("ok")] = EncodableValue(true);
        context.out << ToJson(EncodableValue(std::move(result))) << '\n';
    } else {
        text(context.out);
    }
}

// Both bounds are inclusive. Handlers call this first, so a wrong number of words ends with exit
// code 2 before any display is touched.
void ExpectWords(const Verb& verb, const Options& options, std::size_t least, std::size_t most) {
    if (options.words.size() < least) throw UsageFailure(verb, "missing arguments");
    if (options.words.size() > most) throw UsageFailure(verb, "too many arguments");
}

// --- Displays --------------------------------------------------------------------

EncodableList ListDisplays(Context& context) {
    // Asks the plug-in anew on each call, with no cache, so two calls within one verb can see
    // different displays if one is unplugged between them.
    const EncodableValue reply = Call(context, pb::kChannel, pb::method::kGetWindowsDisplayInfo, {});
    const auto* list = reply.getIf<EncodableList>();
    if (list == nullptr)
        throw Failure{kExitFailed, engine::channel_error::kMalformedReply,
                      "the display list came back as " + engine::describe(reply), ""};
    // Returned as a copy because the list lives inside the local reply.
    return *list;
}

// The PnP hardware id (three letters, four hex digits) of an identity, as
// `--model` takes it; empty when either half is unknown.
std::string ModelName(const EncodableValue& display) {
    const auto vendor = IntegerOf(display, lookup::kVendorId);
    const auto product = IntegerOf(display, lookup::kProductId);
    // The vendor has to fit in 15 bits, three letters of five bits each, and the product in 16,
    // which also keeps the four hex digits within their buffer.
    if (!vendor || !product || *vendor < 0 || *vendor > 0x7FFF || *product < 0 || *product > 0xFFFF)
        return {};
    std::string name;
    // Each letter is a number from 1 for A to 26 for Z, highest bits first. Vendor 0x1EE4 gives 7,
    // 23 and 4, which is GWD; with product 0x4140 the name is GWD4140.
    for (int shift : {10, 5, 0}) {
        const int letter = static_cast<int>((*vendor >> shift) & 0x1F);
        // Five bits can also hold 0 and 27 to 31. Those are no letters, so the display has no
        // model name and is listed with a null model.
        if (letter < 1 || letter > 26) return {};
        name += static_cast<char>('A' + letter - 1);
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04llX", static_cast<unsigned long long>(*product));
    return name + digits;
}

// `--model NAME`: a PnP hardware id, or the two models the app knows by role.
std::pair<int64_t, int64_t> ParseModel(const std::string& text) {
    // The role names are compared before the text is parsed as a hardware id, and they are matched
    // exactly, in lower case.
    if (text == "companion") return {models::kCompanion.vendorId, models::kCompanion.productId};
    if (text == "portrait") return {models::kPortraitPanel.vendorId, models::kPortraitPanel.productId};
    const auto identity = plugins::ParseHardwareId(platform::windows::Utf8ToUtf16(text));
    // Both halves are required, because the identity is matched as a pair and half of one would
    // fit several monitors.
    if (!identity || !identity->vendorId || !identity->productId)
        throw BadArguments(
            "--model " + text + " is not a monitor model",
            "Give a PnP hardware id such as GWD4140 (three letters, four hex digits), or companion "
            "or portrait; `qelmorctl list` shows each display's model.");
    return {*identity->vendorId, *identity->productId};
}

// Compares without regard to case, and accepts the reference with or without the device prefix:
// display2 matches \\.\DISPLAY2. Passing unsigned char to tolower matters, since it is undefined
// for negative character values.
bool SameDeviceName(const std::string& deviceName, const std::string& reference) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string device = lower(deviceName);
    const std::string wanted = lower(reference);
    return device == wanted || device == "\\\\.\\" + wanted;
}

// A display named on the command line: its displayId, or its device name
// (DISPLAY2, \\.\DISPLAY2) looked up in the display list.
int64_t ResolveDisplayId(Context& context, const std::string& reference) {
    // A number is returned without checking that such a display exists. DdcCiTarget checks it
    // against the list; the other verbs leave the answer to the plug-in. Only a device name costs
    // a display list call here.
    if (const auto id = ParseInteger(reference)) return *id;
    for (const EncodableValue& display : ListDisplays(context))
        if (SameDeviceName(TextOf(display, pb::key::kDeviceName), reference))
            if (const auto id = IntegerOf(display, lookup::kDisplayId)) return *id;
    throw Failure{kExitDisplayNotFound, lookup::kDisplayNotFound, "no attached display is " + reference,
                  kListHint};
}

// Works on a display list entry as well as on a DDC/CI reply, since both carry these keys. A key
// that is absent is left out, not set to null.
EncodableValue DisplaySummary(const EncodableValue& reply) {
    EncodableMap display;
    for (const char* key : {lookup::kDisplayId, pb::key::kDisplayName, pb::key::kDeviceName})
        if (const EncodableValue* value = Find(reply, key)) display[Key(key)] = *value;
    return EncodableValue(std::move(display));
}

// Gives "-" for anything but a map, such as the null display of an unverified write, and "?" for a
// missing id.
std::string DisplayText(const EncodableValue& display) {
    if (!display.is<EncodableMap>()) return "-";
    const auto id = IntegerOf(display, lookup::kDisplayId);
    return TextOf(display, pb::key::kDisplayName) + " (" + TextOf(display, pb::key::kDeviceName) +
           ", displayId " + (id ? std::to_string(*id) : std::string("?")) + ")";
}

// The identifying arguments of a DDC/CI request. The plug-in falls back to
// the first secondary display when an id or model matches nothing; a
// command line must not write to another monitor than the one it named, so
// a named display is checked against the list first.
EncodableMap DdcCiTarget(Context& context, const Setting* setting) {
    const Options& options = context.options;
    EncodableMap arguments;
    if (options.display) {
        const int64_t id = ResolveDisplayId(context, *options.display);
        // The id may have come straight from the command line, so it is looked up even when a
        // device name was resolved a moment earlier.
        const EncodableList displays = ListDisplays(context);
        const bool attached =
            std::any_of(displays.begin(), displays.end(), [id](const EncodableValue& display) {
                // Compares an optional with a number, so a display without an id does not match.
                return IntegerOf(display, lookup::kDisplayId) == id;
            });
        if (!attached)
            throw Failure{kExitDisplayNotFound, lookup::kDisplayNotFound,
                          "no attached display has displayId " + std::to_string(id), kListHint};
        arguments[Key(lookup::kDisplayId)] = EncodableValue(id);
    }
    std::optional<std::pair<int64_t, int64_t>> model;
    // An explicit model always counts. The companion is assumed only when the user named neither a
    // display nor a model, so top-rotation --display 2 goes to display 2 and not to the companion.
    if (options.model)
        model = ParseModel(*options.model);
    else if (!options.display && setting && setting->companionOnly)
        model = std::pair{models::kCompanion.vendorId, models::kCompanion.productId};
    if (model) {
        // The model is checked against the list only when it alone selects the monitor. With
        // --display the id has already been checked, and the model is passed along with it.
        if (!options.display) {
            const EncodableList displays = ListDisplays(context);
            const bool attached =
                std::any_of(displays.begin(), displays.end(), [&model](const EncodableValue& display) {
                    // A main display of the same model does not count, because DDC/CI requests go
                    // to secondary displays. An entry without an isMain key is treated as
                    // secondary.
                    const EncodableValue* isMain = Find(display, pb::key::kIsMain);
                    return !(isMain && *isMain == EncodableValue(true)) &&
                           IntegerOf(display, lookup::kVendorId) == model->first &&
                           IntegerOf(display, lookup::kProductId) == model->second;
                });
            if (!attached)
                throw Failure{kExitDisplayNotFound, lookup::kDisplayNotFound,
                              "no secondary display is of model " +
                                  (options.model ? *options.model : std::string("companion")),
                              kListHint};
        }
        arguments[Key(lookup::kVendorId)] = EncodableValue(model->first);
        arguments[Key(lookup::kProductId)] = EncodableValue(model->second);
    }
    // Empty when nothing was named and the setting is not bound to the companion; the plug-in then
    // chooses the first secondary display.
    return arguments;
}

// --- VCP features ------------------------------------------------------------------

struct Reading {
    // The whole reply is kept beside the two numbers because it also tells which display answered,
    // which matters when the plug-in chose it.
    EncodableValue reply;
    int64_t current = 0;
    int64_t maximum = 0;
};

Reading ReadFeature(Context& context, const EncodableMap& target, int64_t code) {
    // Works on a copy, so one target can serve the read, the write and the read-back of the same
    // verb.
    EncodableMap arguments = target;
    arguments[Key(pb::key::kVcpCode)] = EncodableValue(code);
    Reading reading;
    reading.reply = Call(context, pb::kChannel, pb::method::kGetDdcCiVcpFeature, arguments, kDdcCiTargetHint);
    reading.current = IntegerOf(reading.reply, pb::key::kCurrentValue).value_or(0);
    // A maximum that is absent becomes 0, which the conversions and the clamping of raw codes take
    // to mean that none is known.
    reading.maximum = IntegerOf(reading.reply, pb::key::kMaximumValue).value_or(0);
    return reading;
}

void WriteFeature(Context& context, const EncodableMap& target, int64_t code, int64_t value) {
    EncodableMap arguments = target;
    arguments[Key(pb::key::kVcpCode)] = EncodableValue(code);
    arguments[Key(pb::key::kValue)] = EncodableValue(value);
    const EncodableValue reply =
        Call(context, pb::kChannel, pb::method::kSetDdcCiVcpFeature, arguments, kDdcCiTargetHint);
    // Only a literal true counts as done. Any other success value is shown in the message and
    // fails with exit code 4.
    if (reply != EncodableValue(true))
        throw Failure{kExitDdcCiFailed, pb::error::kDdcCiWriteFailed,
                      "the write of VCP " + Hex(code) + " was answered " + engine::describe(reply),
                      kDdcCiHint};
}

// The feature a `get`/`set` names: a setting, or a raw VCP code.
struct Feature {
    // Null for a raw code. The VCP number is then used as it is, with no names, no scaling and no
    // preset selection.
    const Setting* setting = nullptr;
    int64_t code = 0;
};

Feature ParseFeature(const Verb& verb, const std::string& word) {
    // Names are tried before numbers. A raw code that happens to belong to a setting still stays
    // raw: set 0x10 writes the given number, while the setting's name would convert it.
    if (const Setting* setting = FindSetting(word)) return {setting, setting->vcpCode};
    if (const auto code = ParseInteger(word); code && *code >= 0) return {nullptr, *code};
    throw UsageFailure(verb, "\"" + word + "\" is neither a VCP code nor a setting (" + SettingNames() + ")");
}

// The target is checked before the read, and the display shown comes from the reply, so the output
// names the monitor that really answered even if none was given.
void GetFeature(Context& context, const Verb& verb, const Feature& feature) {
    const EncodableMap target = DdcCiTarget(context, feature.setting);
    const Reading reading = ReadFeature(context, target, feature.code);
    EncodableMap result = Map({
        {"display", DisplaySummary(reading.reply)},
        {"vcpCode", EncodableValue(feature.code)},
        {"currentValue", EncodableValue(reading.current)},
        {"maximumValue", EncodableValue(reading.maximum)},
        {"codeType", *Find(reading.reply, pb::key::kCodeType)},
    });
    EncodableValue value;
    if (feature.setting) {
        // Null when the reading has no name among the setting's choices; the text then says
        // "unknown" and the raw number beside it still shows what the monitor holds.
        value = feature.setting->fromDevice(reading.current, reading.maximum);
        result[Key("setting")] = EncodableValue(std::string(feature.setting->name));
        result[Key("value")] = value;
    }
    (void)verb;
    Emit(context, std::move(result), [&](std::ostream& out) {
        std::vector<std::pair<std::string, std::string>> fields;
        if (feature.setting) {
            fields.emplace_back("setting", std::string(feature.setting->name));
            fields.emplace_back("value", ValueText(value));
        }
        fields.emplace_back("vcp", Hex(feature.code) + " = " + std::to_string(reading.current) +
                                       " (maximum " + std::to_string(reading.maximum) + ")");
        fields.emplace_back("display", DisplayText(DisplaySummary(reading.reply)));
        PrintFields(out, fields);
    });
}

// Works in a fixed order: judge the word, resolve the display, read what the conversion needs,
// select the colour preset if required, write, and read back. Each step can throw, so the later a
// failure comes, the more has already reached the monitor.
void SetFeature(Context& context, const Verb& verb, const Feature& feature, const std::string& word) {
    // A leading sign always means a change relative to the current value. There is no way to write
    // an absolute negative number, and "+5" is not the same as "5".
    const bool relative = !word.empty() && (word[0] == '+' || word[0] == '-');
    std::optional<int64_t> delta;
    if (relative) {
        delta = ParseInteger(word);
        // A step makes sense only for numbers, so settings with named choices refuse it. Raw codes
        // accept it, since their values are plain numbers.
        if (!delta || (feature.setting && !feature.setting->numeric))
            throw UsageFailure(
                verb, "\"" + word + "\" is no value for " +
                          (feature.setting ? std::string(feature.setting->name) : "a VCP code") +
                          (feature.setting ? " (" + std::string(feature.setting->values) + ")" : ""));
    }
    // A value that is wrong whatever the monitor is refused before any
    // display is looked up: a bad argument is exit 2 even for an absent display.
    std::optional<EncodableValue> wanted;
    // Holds the number for a raw code, while wanted holds a setting's value. For a relative change
    // both stay empty until the current value has been read.
    std::optional<int64_t> absolute;
    if (!delta) {
        if (feature.setting) {
            wanted = feature.setting->parse(word);
            if (!wanted)
                throw UsageFailure(verb, "\"" + word + "\" is no value for " +
                                             std::string(feature.setting->name) + " (" +
                                             std::string(feature.setting->values) + ")");
        } else {
            absolute = ParseInteger(word);
            if (!absolute) throw UsageFailure(verb, "\"" + word + "\" is not a whole number");
        }
    }
    // From here on the displays are involved. The same target is used for every read and write
    // below, so they all carry the same identifying arguments.
    const EncodableMap target = DdcCiTarget(context, feature.setting);

    EncodableValue previous;
    EncodableValue value; // the setting's value as written, in its own units
    int64_t written = 0;  // the VCP value sent
    if (feature.setting) {
        // The monitor's maximum scales the value, as it scales the reading.
        // As in the app, a maximum that cannot be read leaves the value
        // unscaled: the write itself then says whether the monitor answers.
        std::optional<Reading> reading;
        if (delta) {
            // This read is not guarded: a relative change has no starting point without the
            // current value, so a failure ends the verb before anything is written.
            reading = ReadFeature(context, target, feature.code);
        } else if (feature.setting->scaledToMaximum) {
            try {
                reading = ReadFeature(context, target, feature.code);
            } catch (const Failure& failure) {
                // Only a DDC/CI failure is survived. A timeout or a missing display has another
                // exit code and ends the verb, because the write would not fare better.
                if (failure.exitCode != kExitDdcCiFailed) throw;
                context.err << "qelmorctl: could not read the monitor's maximum (" << failure.message
                            << "); writing the value unscaled\n";
            }
        }
        if (delta) {
            // The raw VCP number is kept as previous, while the step is applied in the setting's
            // own units. The two can differ for a setting that is scaled to the monitor's maximum.
            previous = EncodableValue(reading->current);
            const auto current = feature.setting->fromDevice(reading->current, reading->maximum).asInteger();
            // The sum may leave the range; toDevice clamps it, so a step past the end writes the
            // limit.
            wanted = EncodableValue(current.value_or(0) + *delta);
        }
        // Passes 0 when there was no reading, either because the setting does not need one or
        // because the attempt above failed.
        const auto device = feature.setting->toDevice(*wanted, reading ? reading->maximum : 0);
        written = device.vcpValue;
        value = device.value;
    } else if (delta) {
        const Reading reading = ReadFeature(context, target, feature.code);
        previous = EncodableValue(reading.current);
        // Keeps a stepped raw value between 0 and the reported maximum: 95 with +10 and a maximum
        // of 100 gives 100, and 3 with -10 gives 0. Without a reported maximum only the lower
        // limit holds.
        written = std::max<int64_t>(0, reading.current + *delta);
        if (reading.maximum > 0) written = std::min(written, reading.maximum);
    } else {
        // Written as given, without comparison to the monitor's maximum, which is not read for an
        // absolute raw value.
        written = *absolute;
    }

    // Starts with nulls and verified false so that the object has the same keys whether or not the
    // value is read back.
    EncodableMap result = Map({{"vcpCode", EncodableValue(feature.code)},
                               {"written", EncodableValue(written)},
                               {"previous", previous},
                               {"readBack", EncodableValue()},
                               {"verified", EncodableValue(false)},
                               {"display", EncodableValue()}});
    if (feature.setting) {
        result[Key("setting")] = EncodableValue(std::string(feature.setting->name));
        result[Key("value")] = value;
    }
    // A gain only shows on the user colour preset: the app selects it before
    // the first gain write of a session, and every run here is a session.
    if (feature.setting && feature.setting->needsUserPreset) {
        bool switched = true;
        try {
            // Must come before the gain itself, because the gain shows only on this preset. If the
            // monitor refuses the preset, the verb goes on and userPresetSelected reports false.
            WriteFeature(context, target, *osd::VcpCodeForOsdCommand(osd::OsdCommand::colorMode),
                         osd::kUserColorPreset);
        } catch (const Failure& failure) {
            if (failure.exitCode != kExitDdcCiFailed) throw;
            switched = false;
            context.err << "qelmorctl: could not select the user colour preset (" << failure.message
                        << "); writing the gain anyway\n";
        }
        result[Key("userPresetSelected")] = EncodableValue(switched);
    }
    // Unlike the preset above this write is not guarded, so its failure is the verb's failure.
    WriteFeature(context, target, feature.code, written);

    if (!context.options.noVerify) {
        const Reading reading = ReadFeature(context, target, feature.code);
        result[Key("readBack")] = EncodableValue(reading.current);
        result[Key("display")] = DisplaySummary(reading.reply);
        // A setting is compared in its own units, with both sides converted by the maximum just
        // read, so a monitor that answers with a different raw number for the same step or name
        // still passes. Raw codes have to match exactly.
        const bool same = feature.setting ? feature.setting->fromDevice(reading.current, reading.maximum) ==
                                                feature.setting->fromDevice(written, reading.maximum)
                                          : reading.current == written;
        if (!same) {
            // The object travels with the failure, and a verified key of false would only repeat
            // what the error says. The written and read-back values stay in it.
            result.erase(Key("verified"));
            throw Failure{kExitDdcCiFailed, "readback_mismatch",
                          "VCP " + Hex(feature.code) + " reads " + std::to_string(reading.current) +
                              " after " + std::to_string(written) + " was written",
                          kReadBackHint, result};
        }
        result[Key("verified")] = EncodableValue(true);
    }
    // The map is copied here, not moved, because the callback reads the display from it as well.
    Emit(context, result, [&](std::ostream& out) {
        std::vector<std::pair<std::string, std::string>> fields;
        if (feature.setting) {
            fields.emplace_back("setting", std::string(feature.setting->name));
            fields.emplace_back("value", ValueText(value));
        }
        // Shows raw numbers on this line, including the previous one; the value in the setting's
        // units has its own line above.
        fields.emplace_back("vcp", Hex(feature.code) + " = " + std::to_string(written) +
                                       (previous.isNull() ? "" : " (was " + NumberText(previous) + ")"));
        fields.emplace_back("verified", context.options.noVerify ? "skipped (--no-verify)" : "read back");
        if (const auto& display = result[Key("display")]; !display.isNull())
            fields.emplace_back("display", DisplayText(display));
        PrintFields(out, fields);
    });
}

// --- Verbs ---------------------------------------------------------------------------

void RunList(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 0);
    EncodableList displays = ListDisplays(context);
    for (EncodableValue& display : displays) {
        const std::string model = ModelName(display);
        // Adds the name that --model accepts to each entry, so the user can copy it from the list.
        // Null when the PnP id could not be turned into one.
        display.get<EncodableMap>()[Key("model")] = model.empty() ? EncodableValue() : EncodableValue(model);
    }
    // The list is copied into the map because the table below is built from the same entries.
    Emit(context, Map({{"displays", EncodableValue(displays)}}), [&](std::ostream& out) {
        std::vector<std::vector<std::string>> rows{
            {"ID", "DEVICE", "NAME", "POSITION", "SIZE", "ROTATION", "MAIN", "MODEL", "IDENTITY"}};
        for (const EncodableValue& display : displays) {
            // Prints "-" for an absent key, so a row keeps its columns when the plug-in leaves a
            // value out.
            auto number = [&](const char* key) {
                const EncodableValue* value = Find(display, key);
                return value ? NumberText(*value) : std::string("-");
            };
            const std::string model = TextOf(display, "model");
            rows.push_back(
                {number(lookup::kDisplayId), TextOf(display, pb::key::kDeviceName),
                 TextOf(display, pb::key::kDisplayName), number(pb::key::kX) + "," + number(pb::key::kY),
                 number(pb::key::kWidth) + "x" + number(pb::key::kHeight), number(pb::key::kRotation),
                 *Find(display, pb::key::kIsMain) == EncodableValue(true) ? "yes" : "no",
                 model.empty() ? "-" : model, TextOf(display, pb::key::kIdentity)});
        }
        if (displays.empty())
            out << "no displays attached\n";
        else
            PrintTable(out, rows);
    });
}

// "10 12 14(05 08 0B)": the features as a capabilities string lists them.
std::string FeaturesText(const EncodableValue& features) {
    std::string text;
    for (const EncodableValue& feature : features.get<EncodableList>()) {
        if (!text.empty()) text += ' ';
        // Formats with Hex and drops the 0x. Code 20 with the values 5, 8 and 11 becomes "14(05 08
        // 0B)".
        text += Hex(IntegerOf(feature, pb::key::kCode).value_or(0)).substr(2);
        const EncodableValue* values = Find(feature, pb::key::kValues);
        // A feature without listed values is printed bare, without empty brackets.
        if (!values || values->get<EncodableList>().empty()) continue;
        std::string list;
        for (const EncodableValue& value : values->get<EncodableList>())
            list += (list.empty() ? "" : " ") + Hex(value.asInteger().value_or(0)).substr(2);
        text += "(" + list + ")";
    }
    return text;
}

void RunCapabilities(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 0);
    // No setting is passed, so nothing defaults to the companion: without --display or --model the
    // plug-in picks the monitor.
    const EncodableValue reply = Call(context, pb::kChannel, pb::method::kGetDdcCiCapabilities,
                                      DdcCiTarget(context, nullptr), kDdcCiTargetHint);
    EncodableMap result = Map({{"display", DisplaySummary(reply)}});
    // Copies only keys that the reply has. A null in the reply is kept as null, which is how a
    // missing model or MCCS version shows in JSON.
    for (const char* key : {pb::key::kCapabilities, pb::key::kMccsVersion, pb::key::kModel,
                            pb::key::kVcpListed, pb::key::kVcpFeatures, pb::key::kProblems})
        if (const EncodableValue* value = Find(reply, key)) result[Key(key)] = *value;
    Emit(context, std::move(result), [&](std::ostream& out) {
        // Both pointers refer into the reply, which outlives the callback because Emit runs it
        // before returning.
        const EncodableValue* features = Find(reply, pb::key::kVcpFeatures);
        const EncodableValue* listed = Find(reply, pb::key::kVcpListed);
        // The vcp line distinguishes a string that had no vcp list at all from one whose list was
        // read; only the second is formatted.
        std::vector<std::pair<std::string, std::string>> fields{
            {"display", DisplayText(DisplaySummary(reply))},
            {"model", TextOf(reply, pb::key::kModel).empty() ? "-" : TextOf(reply, pb::key::kModel)},
            {"mccs version",
             TextOf(reply, pb::key::kMccsVersion).empty() ? "-" : TextOf(reply, pb::key::kMccsVersion)},
            {"vcp", listed && *listed == EncodableValue(true) && features ? FeaturesText(*features)
                                                                          : "(no vcp list)"},
        };
        if (const EncodableValue* problems = Find(reply, pb::key::kProblems))
            for (const EncodableValue& problem : problems->get<EncodableList>())
                fields.emplace_back("problem", problem.get<std::string>());
        // The string itself comes last, after the problems found in it, because it is by far the
        // longest field.
        fields.emplace_back("string", TextOf(reply, pb::key::kCapabilities));
        PrintFields(out, fields);
    });
}

// The report for a support request: the versions, every display with its
// ids, connection and EDID, and the app's last log lines, redacted by the
// plug-in that builds it.
void RunDiagnose(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 1);
    // A folder given on the command line replaces the default one. The default can be absent, and
    // the report is then made without log lines.
    const auto folder = context.options.words.empty()
                            ? DefaultLogFolder()
                            : std::optional<std::filesystem::path>(context.options.words.front());
    EncodableList lines;
    if (folder)
        for (std::string& line : LastLogLines(*folder, kDiagnoseLogLines))
            lines.push_back(EncodableValue(std::move(line)));
    // The version and log lines are handed to the plug-in so that they come back inside the report
    // it builds. The output below uses what came back and not the lines read here.
    const EncodableValue report = Call(context, pb::kChannel, pb::method::kGetDiagnosticReport,
                                       Map({{pb::key::kAppVersion, EncodableValue(QELMOR_VERSION_STRING)},
                                            {pb::key::kLogLines, EncodableValue(std::move(lines))}}));
    // Checked before use because the report is printed whole in JSON mode and has to be an object
    // to take the ok key.
    if (!report.is<EncodableMap>())
        throw Failure{kExitFailed, engine::channel_error::kMalformedReply,
                      "the report came back as " + engine::describe(report), ""};
    // JSON gets the complete report. The text form is a summary that gives only the number of log
    // lines.
    Emit(context, report.get<EncodableMap>(), [&](std::ostream& out) {
        PrintFields(out, {{"app", TextOf(report, pb::key::kAppVersion)},
                          {"windows", TextOf(report, pb::key::kWindowsVersion)}});
        if (const EncodableValue* displays = Find(report, pb::key::kDisplays))
            for (const EncodableValue& display : displays->get<EncodableList>()) {
                const EncodableValue* edid = Find(display, pb::key::kEdid);
                // Three cases: no EDID, one that could not be read, recognised by its error key,
                // and a decoded one. The size and checksum are looked up only in the last case.
                std::string edidText = "none";
                if (edid && edid->is<EncodableMap>())
                    edidText = Find(*edid, pb::key::kError)
                                   ? "unreadable (" + TextOf(*edid, pb::key::kError) + ")"
                                   : TextOf(*edid, pb::key::kManufacturer) + " " +
                                         TextOf(*edid, pb::key::kProductName) + ", EDID " +
                                         TextOf(*edid, pb::key::kVersion) + ", " +
                                         NumberText(*Find(*edid, pb::key::kSize)) + " bytes" +
                                         (*Find(*edid, pb::key::kChecksumValid) == EncodableValue(true)
                                              ? ""
                                              : ", bad checksum");
                out << "\n";
                PrintFields(out, {{"display", TextOf(display, pb::key::kDeviceName) + " (" +
                                                  NumberText(*Find(display, lookup::kDisplayId)) + ")"},
                                  {"name", TextOf(display, pb::key::kDisplayName)},
                                  {"identity", TextOf(display, pb::key::kIdentity)},
                                  {"connection", TextOf(display, pb::key::kConnection)},
                                  {"edid", edidText}});
            }
        const EncodableValue* logged = Find(report, pb::key::kLogLines);
        out << "\n"
            << (logged ? logged->get<EncodableList>().size() : 0)
            << " log lines; `qelmorctl diagnose --json` gives the whole report.\n";
    });
}

void RunGet(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 1, 1);
    // The feature is parsed before the display is looked up, so an unknown name gives exit code 2
    // even with no monitor attached.
    GetFeature(context, verb, ParseFeature(verb, context.options.words[0]));
}

void RunSet(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 2, 2);
    // The value stays a string until SetFeature, because a leading sign changes its meaning and a
    // setting parses its own words.
    SetFeature(context, verb, ParseFeature(verb, context.options.words[0]), context.options.words[1]);
}

// `brightness --all`: every secondary display, one after the other; one
// that does not answer is reported and the others still get the value.
// (The main display is the laptop's own panel: no DDC/CI.)
void AllBrightness(Context& context, const Verb& verb, const Feature& feature) {
    // The feature comes from the name "brightness", so its setting is known to be present here.
    const Setting& setting = *feature.setting;
    const std::string word = context.options.words.empty() ? std::string() : context.options.words[0];
    std::optional<int64_t> delta;
    std::optional<EncodableValue> wanted;
    // The word is judged before any display is listed, as in SetFeature. With no word both delta
    // and wanted stay empty, which means read only.
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        delta = ParseInteger(word);
        if (!delta)
            throw UsageFailure(verb, "\"" + word + "\" is no value for brightness (" +
                                         std::string(setting.values) + ")");
    } else if (!word.empty()) {
        wanted = setting.parse(word);
        if (!wanted)
            throw UsageFailure(verb, "\"" + word + "\" is no value for brightness (" +
                                         std::string(setting.values) + ")");
    }
    // Refused rather than ignored: the user who names a monitor together with --all would
    // otherwise change more monitors than intended.
    if (context.options.display || context.options.model)
        throw UsageFailure(verb, "--all addresses every monitor: leave out --display and --model");

    EncodableList results;
    std::vector<std::vector<std::string>> rows{{"DISPLAY", "BRIGHTNESS", ""}};
    // Kept until the loop is over, so the first monitor that fails decides the error name and hint
    // without keeping the others from their value.
    std::optional<Failure> firstFailure;
    for (const EncodableValue& display : ListDisplays(context)) {
        const EncodableValue* isMain = Find(display, pb::key::kIsMain);
        if (isMain && *isMain == EncodableValue(true)) continue;
        const auto id = IntegerOf(display, lookup::kDisplayId);
        // Without an id the monitor could not be addressed on its own, and an empty target would
        // let the plug-in choose another one.
        if (!id) continue;
        const EncodableMap target{{Key(lookup::kDisplayId), EncodableValue(*id)}};
        EncodableMap entry{{Key("display"), DisplaySummary(display)}};
        try {
            // Read even when an absolute value is written: the maximum is needed for scaling and
            // the current value is reported as previous. A monitor that fails this read is
            // therefore not written to.
            const Reading reading = ReadFeature(context, target, feature.code);
            const int64_t current =
                setting.fromDevice(reading.current, reading.maximum).asInteger().value_or(0);
            std::string note;
            if (!delta && !wanted) {
                entry[Key("value")] = EncodableValue(current);
            } else {
                // A step starts from each monitor's own value. With +10, monitors at 40 and 70 go
                // to 50 and 80 and keep their distance, until one of them reaches a limit and is
                // clamped.
                const auto device =
                    setting.toDevice(delta ? EncodableValue(current + *delta) : *wanted, reading.maximum);
                WriteFeature(context, target, feature.code, device.vcpValue);
                entry[Key("previous")] = EncodableValue(current);
                entry[Key("value")] = device.value;
                note = "was " + std::to_string(current);
                if (!context.options.noVerify) {
                    const Reading back = ReadFeature(context, target, feature.code);
                    // The same comparison as in SetFeature. A mismatch is thrown as a DDC/CI
                    // failure and caught just below, so it marks this monitor and the loop goes
                    // on.
                    if (setting.fromDevice(back.current, back.maximum) !=
                        setting.fromDevice(device.vcpValue, back.maximum))
                        throw Failure{kExitDdcCiFailed, "readback_mismatch",
                                      "VCP " + Hex(feature.code) + " reads " + std::to_string(back.current) +
                                          " after " + std::to_string(device.vcpValue) + " was written",
                                      kReadBackHint};
                }
            }
            entry[Key("ok")] = EncodableValue(true);
            rows.push_back({DisplayText(DisplaySummary(display)), NumberText(entry[Key("value")]), note});
        } catch (const Failure& failure) {
            // Failures of another kind, such as a timeout, leave the loop at once, and the
            // monitors after this one are then not tried.
            if (failure.exitCode != kExitDdcCiFailed) throw;
            // After a mismatch the entry keeps the value and previous keys set before the
            // read-back, so the object shows what was attempted.
            entry[Key("ok")] = EncodableValue(false);
            entry[Key("error")] = EncodableValue(failure.error);
            entry[Key("message")] = EncodableValue(failure.message);
            rows.push_back({DisplayText(DisplaySummary(display)), "-", failure.message});
            if (!firstFailure) firstFailure = failure;
        }
        results.push_back(EncodableValue(std::move(entry)));
    }
    // Empty only if no display qualified; a monitor that failed still has an entry.
    if (results.empty())
        throw Failure{kExitDisplayNotFound, lookup::kDisplayNotFound, "no secondary display is attached",
                      kListHint};
    EncodableMap result{{Key("displays"), EncodableValue(results)}};
    if (firstFailure) {
        // The monitors that answered are reported too: on stdout in text
        // mode, with the failure's keys in JSON.
        if (!context.options.json) PrintTable(context.out, rows);
        throw Failure{firstFailure->exitCode, firstFailure->error,
                      "not every monitor answered: " + firstFailure->message, firstFailure->hint, result};
    }
    Emit(context, result, [&](std::ostream& out) { PrintTable(out, rows); });
}

// `brightness`: the addressed monitor's, as `get`/`set brightness`, or with
// --all every secondary display's.
void RunBrightness(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 1);
    const Feature feature = ParseFeature(verb, "brightness");
    // Without --all the verb is the same as get or set with the brightness setting, including
    // their keys, so there is only one implementation of the read-back and clamping.
    if (context.options.all) return AllBrightness(context, verb, feature);
    if (context.options.words.empty())
        GetFeature(context, verb, feature);
    else
        SetFeature(context, verb, feature, context.options.words[0]);
}

// `dual-mode` and `top-rotation`: their setting, read without a value.
void RunCompanionSetting(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 1);
    // The verb's name doubles as the setting's name, so renaming either one in its table breaks
    // the lookup. The setting's companionOnly flag then makes DdcCiTarget address the companion.
    const Feature feature = ParseFeature(verb, std::string(verb.name));
    if (context.options.words.empty())
        GetFeature(context, verb, feature);
    else
        SetFeature(context, verb, feature, context.options.words[0]);
}

void RunRotate(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 2, 2);
    // Only the form is checked here. A number such as 45 goes to the plug-in, whose refusal
    // FromChannelError turns into exit code 2.
    const auto degrees = ParseInteger(context.options.words[1]);
    if (!degrees) throw UsageFailure(verb, "the rotation is a number of degrees: 0, 90, 180 or 270");
    // Resolved after the degrees, so a malformed number is reported as such even when the display
    // is absent.
    const int64_t id = ResolveDisplayId(context, context.options.words[0]);
    Call(context, pb::kChannel, pb::method::kSetWindowsDisplayRotation,
         Map({{lookup::kDisplayId, EncodableValue(id)}, {pb::key::kRotation, EncodableValue(*degrees)}}));
    // Call has thrown if the change failed, so the requested angle can be reported without reading
    // it back.
    Emit(context, Map({{"displayId", EncodableValue(id)}, {"rotation", EncodableValue(*degrees)}}),
         [&](std::ostream& out) { out << "displayId " << id << " rotated to " << *degrees << " degrees\n"; });
}

void RunScale(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 2, 2);
    std::string text = context.options.words[1];
    // Takes one trailing percent sign, so "125%" and "125" mean the same.
    if (!text.empty() && text.back() == '%') text.pop_back();
    const auto percent = ParseInteger(text);
    // Checks only that it is a number; which percentages exist and which the display offers is
    // left to the plug-in.
    if (!percent) throw UsageFailure(verb, "the scale is a percentage such as 125");
    const int64_t id = ResolveDisplayId(context, context.options.words[0]);
    Call(context, pb::kChannel, pb::method::kSetWindowsDisplayScale,
         Map({{lookup::kDisplayId, EncodableValue(id)}, {pb::key::kScalePercent, EncodableValue(*percent)}}));
    Emit(context, Map({{"displayId", EncodableValue(id)}, {"scalePercent", EncodableValue(*percent)}}),
         [&](std::ostream& out) { out << "displayId " << id << " scaled to " << *percent << " %\n"; });
}

void RunSyncRotation(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 0);
    // Without a display named, the first monitor the app's sync follows: a
    // secondary display whose 0xAA is its orientation (not the companion,
    // whose 0xAA is its top-screen setting, nor the portrait panel, which the
    // app keeps at 90 degrees). A named companion is refused by the plug-in.
    EncodableMap arguments;
    if (context.options.display || context.options.model) {
        // A monitor the user names is not filtered by the rules below. It is only checked to be
        // attached, and whether its orientation can be used is left to the plug-in.
        arguments = DdcCiTarget(context, nullptr);
    } else {
        const EncodableList displays = ListDisplays(context);
        const auto followed =
            std::find_if(displays.begin(), displays.end(), [](const EncodableValue& display) {
                const EncodableValue* isMain = Find(display, pb::key::kIsMain);
                const std::optional<int64_t> vendorId = IntegerOf(display, lookup::kVendorId);
                const std::optional<int64_t> productId = IntegerOf(display, lookup::kProductId);
                const bool portraitPanel = models::kPortraitPanel.matches(vendorId, productId);
                // All three conditions are needed: a secondary display, not the portrait panel,
                // and a model that is known to report its screen orientation under this code. The
                // first match in list order is taken.
                return !(isMain && *isMain == EncodableValue(true)) && !portraitPanel &&
                       pb::ReportsScreenOrientation(vendorId, productId);
            });
        // Ends here rather than calling with an empty target, which would let the plug-in choose
        // the first secondary display, possibly one just ruled out.
        if (followed == displays.end())
            throw Failure{kExitDisplayNotFound, lookup::kDisplayNotFound,
                          "no attached monitor reports its orientation over DDC/CI (VCP 0xAA)",
                          "The companion monitor's 0xAA is its top-screen rotation setting, and the portrait "
                          "panel stays at 90 degrees; name another monitor with --display ID."};
        arguments[Key(lookup::kDisplayId)] = *Find(*followed, lookup::kDisplayId);
    }
    // Set after the target because both branches above fill in only the keys that identify the
    // monitor.
    arguments[Key(pb::key::kVcpCode)] = EncodableValue(pb::kDefaultRotationVcpCode);
    EncodableValue reply = Call(context, pb::kChannel, pb::method::kSyncWindowsDisplayRotationFromDdcCi,
                                arguments, kDdcCiTargetHint);
    if (!reply.is<EncodableMap>())
        throw Failure{kExitFailed, engine::channel_error::kMalformedReply,
                      "the sync came back as " + engine::describe(reply), ""};
    EncodableMap result = reply.get<EncodableMap>();
    // A second level of success: the channel call can be answered normally while the map says that
    // Windows refused the rotation. A missing success key counts as a refusal too.
    if (Find(reply, pb::key::kSuccess) == nullptr ||
        *Find(reply, pb::key::kSuccess) != EncodableValue(true)) {
        // Carries the map along, so a JSON caller still sees what the monitor reported even though
        // the desktop was not turned.
        throw Failure{
            kExitWindowsRefused, lookup::kRotationFailed, TextOf(reply, pb::key::kError),
            "Windows did not take the monitor's orientation; `qelmorctl rotate ID DEGREES` tries it "
            "by hand.",
            result};
    }
    Emit(context, result, [&](std::ostream& out) {
        PrintFields(out, {{"display", DisplayText(DisplaySummary(reply))},
                          {"rotation", NumberText(*Find(reply, pb::key::kRotation)) + " degrees"},
                          {"vcp", Hex(IntegerOf(reply, pb::key::kVcpCode).value_or(0)) + " = " +
                                      NumberText(*Find(reply, pb::key::kRawValue))}});
    });
}

// Reduces a mode to width, height and refresh rate, with null for what is missing. Because all
// three keys are present afterwards, ModeText can look them up without a test and two modes can be
// compared with one equality.
EncodableValue ModeOf(const EncodableValue& map) {
    EncodableMap mode;
    for (const char* key : {tuner::key::kWidth, tuner::key::kHeight, tuner::key::kRefreshRate})
        mode[Key(key)] = Find(map, key) ? *Find(map, key) : EncodableValue();
    return EncodableValue(std::move(mode));
}

// Expects a map made by ModeOf; one straight from the plug-in might lack a key.
std::string ModeText(const EncodableValue& mode) {
    return NumberText(*Find(mode, tuner::key::kWidth)) + "x" + NumberText(*Find(mode, tuner::key::kHeight)) +
           "@" + NumberText(*Find(mode, tuner::key::kRefreshRate));
}

void RunModes(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 1, 1);
    const int64_t id = ResolveDisplayId(context, context.options.words[0]);
    const EncodableMap arguments = Map({{lookup::kDisplayId, EncodableValue(id)}});
    const EncodableValue listed =
        Call(context, tuner::kChannel, tuner::method::kGetAvailableResolutions, arguments);
    // Passed through ModeOf like the listed modes. Any extra key in either reply would otherwise
    // keep the current mode from matching its row.
    const EncodableValue current =
        ModeOf(Call(context, tuner::kChannel, tuner::method::kGetDisplayResolution, arguments));
    EncodableList modes;
    // A reply that is no list is shown as an empty table and not treated as a failure.
    if (const auto* list = listed.getIf<EncodableList>())
        for (const EncodableValue& mode : *list)
            modes.push_back(ModeOf(mode));
    Emit(context,
         Map({{"displayId", EncodableValue(id)}, {"current", current}, {"modes", EncodableValue(modes)}}),
         [&](std::ostream& out) {
             std::vector<std::vector<std::string>> rows{{"WIDTH", "HEIGHT", "REFRESH", "CURRENT"}};
             for (const EncodableValue& mode : modes)
                 rows.push_back({NumberText(*Find(mode, tuner::key::kWidth)),
                                 NumberText(*Find(mode, tuner::key::kHeight)),
                                 NumberText(*Find(mode, tuner::key::kRefreshRate)),
                                 mode == current ? "*" : ""});
             PrintTable(out, rows);
         });
}

void RunMode(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 2, 2);
    // WxH or WxH@Hz.
    const std::string& text = context.options.words[1];
    // For "1920x1080@60" the x is at 4 and the @ at 9: the width is the first four characters, the
    // height the 9 - 4 - 1 = 4 after the x, and the rate is what follows the @.
    const auto by = text.find_first_of("xX");
    const auto at = text.find('@');
    const auto width = by == std::string::npos ? std::nullopt : ParseInteger(text.substr(0, by));
    const auto height =
        by == std::string::npos
            ? std::nullopt
            : ParseInteger(text.substr(by + 1, at == std::string::npos ? std::string::npos : at - by - 1));
    // Stays empty when no @ was given, which is different from a rate of 0: the key is then not
    // sent at all.
    std::optional<double> rate;
    if (at != std::string::npos) {
        const std::string rateText = text.substr(at + 1);
        char* end = nullptr;
        const double parsed = std::strtod(rateText.c_str(), &end);
        // The parse has to use up the whole text, so "60Hz" is refused. The test for empty catches
        // "1920x1080@", where strtod stops at once and the end pointer alone would look right.
        // Fractions such as 59.94 are accepted.
        if (!rateText.empty() && end == rateText.c_str() + rateText.size())
            rate = parsed;
        else
            throw UsageFailure(verb, "the refresh rate in \"" + text + "\" is not a number");
    }
    // Covers a missing x as well as a part that is no whole number. It runs before the display is
    // resolved, so a malformed mode is always an argument error.
    if (!width || !height)
        throw UsageFailure(verb, "the mode is WIDTHxHEIGHT or WIDTHxHEIGHT@HZ, e.g. 1920x1080@60");
    const int64_t id = ResolveDisplayId(context, context.options.words[0]);
    EncodableMap arguments = Map({{lookup::kDisplayId, EncodableValue(id)},
                                  {tuner::key::kWidth, EncodableValue(*width)},
                                  {tuner::key::kHeight, EncodableValue(*height)}});
    // Adds the rate only when asked for, so the plug-in can tell a plain size change from one with
    // a chosen rate.
    if (rate) arguments[Key(tuner::key::kRefreshRate)] = EncodableValue(*rate);
    Call(context, tuner::kChannel, tuner::method::kSetDisplayResolution, arguments);
    // Asked again after the change, so the text shows what the display runs now; the width and
    // height keys beside it repeat the request.
    const EncodableValue current = ModeOf(Call(context, tuner::kChannel, tuner::method::kGetDisplayResolution,
                                               Map({{lookup::kDisplayId, EncodableValue(id)}})));
    Emit(context,
         Map({{"displayId", EncodableValue(id)},
              {"width", EncodableValue(*width)},
              {"height", EncodableValue(*height)},
              {"refreshRate", rate ? EncodableValue(*rate) : EncodableValue()},
              {"current", current}}),
         [&](std::ostream& out) { out << "displayId " << id << " now runs " << ModeText(current) << '\n'; });
}

void RunProfile(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 1, 1);
    const int64_t id = ResolveDisplayId(context, context.options.words[0]);
    const EncodableValue profile = Call(context, tuner::kChannel, tuner::method::kGetDisplayColorProfile,
                                        Map({{lookup::kDisplayId, EncodableValue(id)}}));
    Emit(context, Map({{"displayId", EncodableValue(id)}, {"profile", profile}}), [&](std::ostream& out) {
        std::vector<std::pair<std::string, std::string>> fields;
        // The text form shows these keys in this order, while the JSON form gets the whole profile
        // as the plug-in returned it.
        for (const char* key :
             {tuner::key::kName, tuner::key::kDescription, tuner::key::kIccProfilePath,
              tuner::key::kProfileType, tuner::key::kModel, tuner::key::kDeviceClass,
              tuner::key::kDeviceManufacturer, tuner::key::kDeviceModel, tuner::key::kCreationDate,
              tuner::key::kDataSize, tuner::key::kIsWideGamut, tuner::key::kIsSystemProfile}) {
            const EncodableValue* value = Find(profile, key);
            // A key the profile does not carry is skipped, so the list is shorter for some
            // profiles.
            if (value == nullptr) continue;
            std::string text;
            // The values have mixed types. Strings go out as they are and flags as yes or no; what
            // remains is formatted as a number.
            if (const auto* string = value->getIf<std::string>())
                text = *string;
            else if (const auto* flag = value->getIf<bool>())
                text = *flag ? "yes" : "no";
            else
                text = NumberText(*value);
            fields.emplace_back(key, text);
        }
        PrintFields(out, fields);
    });
}

// Null is a normal answer and means neither mirrored nor extended, so callers pass it on to JSON
// and use TopologyText for the text.
EncodableValue CurrentTopology(Context& context) {
    return Call(context, dm::kChannel, dm::method::kGetDisplayMode, {});
}

std::string TopologyText(const EncodableValue& mode) {
    const auto* text = mode.getIf<std::string>();
    return text ? *text : "none (one display, or only the internal or external ones)";
}

void RunTopology(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 0, 0);
    const EncodableValue current = CurrentTopology(context);
    Emit(context, Map({{"mode", current}}), [&](std::ostream& out) { out << TopologyText(current) << '\n'; });
}

} // namespace

// Shared with the running world, so it sits outside the unnamed namespaces and takes options and
// stream instead of a Context. For the same reason it writes its JSON itself and does not go
// through Emit.
void PrintShortcuts(const Options& options, std::ostream& out, const std::map<int, std::string>& held) {
    namespace actions = contracts::hotkey_actions;
    EncodableList list;
    std::vector<std::vector<std::string>> rows;
    // An action's id is its position in the table, so reordering the table changes what the held
    // ids mean. The loop runs over the table: every action is listed, and a held id beyond its end
    // is ignored.
    for (std::size_t id = 0; id < actions::kHotkeyActions.size(); ++id) {
        const auto& row = actions::kHotkeyActions[id];
        const auto it = held.find(static_cast<int>(id));
        list.push_back(EncodableValue(
            Map({{"action", EncodableValue(std::string(row.name))},
                 {"keys", it == held.end() ? EncodableValue() : EncodableValue(it->second)}})));
        rows.push_back({std::string(row.name), it == held.end() ? std::string("-") : it->second});
    }
    // The table rows are already built at this point but are used only for text.
    if (options.json) {
        EncodableMap result{{Key("ok"), EncodableValue(true)},
                            {Key("shortcuts"), EncodableValue(std::move(list))}};
        out << ToJson(EncodableValue(std::move(result))) << '\n';
        return;
    }
    PrintTable(out, rows);
}

namespace {

void RunShortcuts(Context& context, const Verb& verb) {
    ExpectWords(verb, context.options, 1, 1);
    // The word is required even though there is one sub-command, so bare shortcuts is a usage
    // error.
    if (context.options.words[0] != "list") throw UsageFailure(verb, "the one sub-command is list");
    // A world of this run's own: no QELMOR of it holds any.
    PrintShortcuts(context.options, context.out, {});
}

// The Windows display-switch tool, as the app runs it: %SystemRoot%\System32\DisplaySwitch.exe.
std::u16string DisplaySwitchPath(platform::windows::WindowsApi& windows) {
    // GetEnvironmentVariableW returns the length without the terminator on success, 0 on failure,
    // and the size it needs when the buffer is too small. Only a length between 1 and 259
    // therefore means the buffer holds the value.
    char16_t buffer[260] = {};
    const uint32_t length =
        windows.shell().GetEnvironmentVariableW(display_switch::kSystemRootVariable, buffer, 260);
    // With no usable value ProgramPath receives an empty optional and decides on the path itself.
    return display_switch::ProgramPath(
        length > 0 && length < 260 ? std::optional(std::u16string(buffer, length)) : std::nullopt);
}

// Runs the tool, checks three ways it can fail, turns the portrait panel when mirroring and
// finally asks for the topology that resulted. The desktop may already have changed when a later
// step throws.
void RunSwitchTopology(Context& context, const Verb& verb, bool mirror) {
    ExpectWords(verb, context.options, 0, 0);
    platform::windows::WindowsApi& windows = platform::windows::DefaultWindowsApi();
    const std::u16string program = DisplaySwitchPath(windows);
    // Shared with the platform thread, which may still be running the tool
    // when the wait gives up.
    struct Switch {
        bool started = false;
        platform::windows::ProcessResult process;
        std::string startFailure;
    };
    // The task holds its own share of this object, so it stays valid if this function has thrown
    // after a timeout. Capturing a local by reference would leave the task writing to a dead stack
    // frame.
    auto run = std::make_shared<Switch>();
    // The program path is captured by copy for the same reason. The reference to the Windows
    // backend may be captured because that object is process-wide and not local to this call.
    const bool finished = context.session.runOnPlatform([&windows, program, mirror, run] {
        run->started =
            windows.processes().RunProcess(program, {display_switch::Argument(mirror)}, &run->process);
        // The message is composed inside the task because the Win32 last error belongs to the
        // thread that made the call.
        if (!run->started)
            run->startFailure = platform::windows::WithWin32Error("Unable to start " +
                                                                  platform::windows::Utf16ToUtf8(program));
    });
    // On this path the shared result must not be read, as the task may still be filling it in.
    if (!finished)
        throw Failure{kExitFailed, "timeout", "DisplaySwitch.exe did not finish in time",
                      "Try again, or allow longer with --timeout SECONDS."};
    constexpr const char* kSwitchHint = "Switch in Windows' display settings (Windows key + P) instead.";
    if (!run->started)
        throw Failure{kExitWindowsRefused, "display_switch_failed", run->startFailure, kSwitchHint};
    // The tool started but reported a failure of its own; its standard error is appended only when
    // it wrote something.
    if (run->process.exitCode != 0)
        throw Failure{kExitWindowsRefused, "display_switch_failed",
                      "DisplaySwitch.exe failed with exit code " + std::to_string(run->process.exitCode) +
                          (run->process.standardError.empty() ? "" : ": " + run->process.standardError),
                      kSwitchHint};

    // After mirroring, the app turns the portrait panel inside the mirror
    // group to 90 degrees; without the panel there is nothing to turn.
    EncodableValue portrait;
    if (mirror) {
        // Goes to the session directly, because Call would throw for every error, and a panel that
        // is not active is an expected answer here. The timeout therefore has to be handled by
        // hand.
        const auto reply = context.session.call(
            dm::kChannel, dm::method::kRotateCloneSecondaryDisplay90,
            EncodableValue(Map({{lookup::kVendorId, EncodableValue(models::kPortraitPanel.vendorId)},
                                {lookup::kProductId, EncodableValue(models::kPortraitPanel.productId)}})));
        if (!reply)
            throw Failure{kExitFailed, "timeout", "the portrait panel's rotation did not finish in time", ""};
        if (const auto* error = std::get_if<engine::ErrorReply>(&*reply)) {
            // Told apart by message: a missing portrait panel is recorded as absent and the verb
            // succeeds. Other errors fail, with a text that says the mirroring itself is already
            // done.
            if (error->message != dm::error::kMonitorNotActive)
                throw Failure{kExitWindowsRefused, error->code,
                              "the desktop is mirrored, but the portrait panel was not turned: " +
                                  error->message,
                              "Turn it with `qelmorctl rotate ID 90`."};
            portrait = EncodableValue("absent");
        } else {
            portrait = EncodableValue("rotated");
        }
    }
    // Read after the switch, so mode can differ from requested; both are reported.
    const EncodableValue current = CurrentTopology(context);
    Emit(context,
         Map({{"requested", EncodableValue(mirror ? dm::kMirror : dm::kExtend)},
              {"mode", current},
              {"portraitRotation", portrait}}),
         [&](std::ostream& out) {
             out << "topology now " << TopologyText(current) << '\n';
             // For extend the value is still null and nothing is printed; an absent panel shows
             // only in JSON.
             if (portrait == EncodableValue("rotated")) out << "portrait panel turned to 90 degrees\n";
         });
}

} // namespace

// Reads decimal or 0x hexadecimal with an optional sign, and accepts only text that is a number
// from end to end. "-0x10" gives -16, while "12a", " 5" and an empty text give nothing.
std::optional<int64_t> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        // Only one sign is removed. The digits are then read as an unsigned number, which takes no
        // sign, so "+-5" is refused.
        text.remove_prefix(1);
    }
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays decimal, the parse stops at
    // the x and the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The end test rejects trailing characters. The limit of 2 to the power 62 leaves room in the
    // signed type, so the negation below cannot overflow and neither can adding two parsed values.
    if (error != std::errc() || end != text.data() + text.size() || magnitude > (uint64_t{1} << 62))
        return std::nullopt;
    const auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

// Built once, on first use, and unchanged afterwards, so pointers and indexes into it stay valid
// for the rest of the process.
const std::vector<Verb>& Verbs() {
    static const std::vector<Verb> verbs = [] {
        std::vector<Verb> all;
        auto add = [&all](std::string_view name, std::string_view usage, std::string_view summary,
                          std::string_view help, void (*run)(Context&, const Verb&)) {
            // The run member starts empty because the entry's index is known only after it has
            // been added.
            all.push_back(Verb{name, usage, summary, help, nullptr});
            const std::size_t index = all.size() - 1;
            // Binds an index and not a pointer, because the vector moves its entries while it
            // grows. Verbs() is called only when the verb runs, after the list is complete;
            // calling it while the list is being built would re-enter its own initialisation.
            all.back().run = [run, index](Context& context) { run(context, Verbs()[index]); };
        };
        // The order of these calls is the order of the verbs in the tool's help.
        add("list", "list", "the attached displays",
            "Lists the displays attached to the desktop, in Windows' order.\n"
            "JSON: {displays: [{displayId, displayName, deviceName, x, y, width, height, isMain,\n"
            "       vendorId, productId, rotation, identity, model}]}; vendorId, productId and model are "
            "null\n"
            "       when the monitor's PnP id does not carry them; model is the id --model takes; identity\n"
            "       is the monitor's across ports (from its EDID), the same whichever output it is on.",
            RunList);
        add("diagnose", "diagnose [LOG_FOLDER]", "a report for a support request",
            "Prints what a support request needs, with user and machine names and file paths redacted:\n"
            "the versions, every display (ids, identity, connection, EDID decoded and in hex) and the app's\n"
            "last log lines (from LOG_FOLDER, by default the app's: Documents/Qelmor/Log).\n"
            "JSON: {appVersion, windowsVersion, displays: [{displayId, displayName, deviceName, x, y, "
            "width,\n"
            "       height, isMain, vendorId, productId, rotation, identity, monitorDevicePath, connection,\n"
            "       edid: {hex, size, manufacturer, productCode, serialNumber, serialText, productName, "
            "week,\n"
            "       year, modelYear, version, preferredWidth, preferredHeight, extensionCount, "
            "checksumValid}\n"
            "       (or {hex, size, error} when it cannot be read; null without one)}], logLines}.",
            RunDiagnose);
        add("get", "get <vcp|setting> [--display ID | --model NAME]", "read a VCP feature or a named setting",
            "Reads a VCP feature (code decimal or 0x..) or a named setting over DDC/CI. Without --display "
            "or\n"
            "--model the first display that is not the main one is asked; dual-mode and top-rotation ask "
            "the\n"
            "companion monitor. Settings: brightness, contrast, sharpness, volume, mute, preset, red, "
            "green,\n"
            "blue, dual-mode, top-rotation.\n"
            "JSON: {display: {displayId, displayName, deviceName}, vcpCode, currentValue, maximumValue,\n"
            "       codeType, setting, value}; setting and value only for a named setting.",
            RunGet);
        add("set", "set <vcp|setting> <value|+N|-N> [--display ID | --model NAME] [--no-verify]",
            "write a VCP feature or a named setting",
            "Writes a VCP feature or a named setting over DDC/CI, then reads it back and fails with exit "
            "code\n"
            "4 when the monitor kept another value (skip with --no-verify). +N and -N change the current "
            "value.\n"
            "Values: brightness, contrast, volume 0-100; sharpness 0-4; red, green, blue 0-100 (selects the\n"
            "user colour preset first, as the app does); mute on|off; preset srgb|warm|cool|custom;\n"
            "dual-mode mirror|cascade|extend; top-rotation auto|180|off.\n"
            "JSON: {vcpCode, written, previous, readBack, verified, display, setting, value,\n"
            "       userPresetSelected}; previous only for +N/-N, readBack and display null with "
            "--no-verify.",
            RunSet);
        add("capabilities", "capabilities [--display ID | --model NAME]", "what a monitor says it supports",
            "Reads the monitor's DDC/CI capabilities string and what it lists: its model, MCCS version and\n"
            "VCP codes with their values. Monitors often send broken strings: what could not be read is\n"
            "listed as problems. Without --display or --model the first display that is not the main one\n"
            "is asked.\n"
            "JSON: {display: {displayId, displayName, deviceName}, capabilities, mccsVersion, model,\n"
            "       vcpListed, vcpFeatures: [{code, values}], problems}; capabilities is the string with\n"
            "       bytes that are no printable ASCII as \\xNN; mccsVersion and model null when not given.",
            RunCapabilities);
        add("brightness", "brightness [VALUE|+N|-N] [--all | --display ID | --model NAME] [--no-verify]",
            "brightness of one monitor, or of every one",
            "Reads or sets the brightness (0-100) as `get brightness` and `set brightness VALUE` do; with\n"
            "--all every secondary display that answers DDC/CI, one after the other (+N and -N from each\n"
            "monitor's own value). A monitor that does not answer is listed with its error and the others\n"
            "still get the value; the exit code is then 4.\n"
            "JSON: {displays: [{display, ok, value, previous, error, message}]} with --all; previous only\n"
            "       when set, error and message only for a monitor that did not answer. Without --all the\n"
            "       keys of `get` or `set`.",
            RunBrightness);
        add("dual-mode", "dual-mode [mirror|cascade|extend]", "the companion monitor's dual-screen mode",
            "Reads, or sets, the companion monitor's dual-screen mode (VCP 0xAB), as `get dual-mode` and\n"
            "`set dual-mode MODE` do. A reading with no name (not 0, 1 or 2) has value null.\n"
            "JSON: {display, vcpCode, currentValue, maximumValue, codeType, setting, value} when read;\n"
            "       the keys of `set` when set.",
            RunCompanionSetting);
        // Shares its handler with dual-mode. The handler finds the setting by the verb's name, so
        // these two names must match rows of the settings table.
        add("top-rotation", "top-rotation [auto|180|off]", "the companion monitor's top-screen rotation",
            "Reads, or sets, the rotation of the companion monitor's top screen (VCP 0xAA; it takes effect "
            "in\n"
            "mirror mode), as `get top-rotation` and `set top-rotation VALUE` do. The monitor may answer "
            "180\n"
            "for 180 degrees; a reading with no name has value null.\n"
            "JSON: {display, vcpCode, currentValue, maximumValue, codeType, setting, value} when read;\n"
            "       the keys of `set` when set.",
            RunCompanionSetting);
        add("rotate", "rotate <ID> <0|90|180|270>", "turn a display in Windows",
            "Sets the Windows orientation of a display (ID: displayId or DISPLAYn).\n"
            "JSON: {displayId, rotation}.",
            RunRotate);
        add("scale", "scale <ID> <percent>", "set a display's scale",
            "Sets the display scale: 100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450 or 500, within\n"
            "what Windows offers the display. JSON: {displayId, scalePercent}.",
            RunScale);
        add("sync-rotation", "sync-rotation [--display ID | --model NAME]",
            "turn Windows to the monitor's own orientation",
            "Reads the monitor's orientation over DDC/CI (VCP 0xAA) and sets Windows' orientation to it.\n"
            "Unless named, the first secondary monitor the app follows: not the companion monitor, whose\n"
            "0xAA is its top-screen rotation setting (refused when named), nor the portrait panel.\n"
            "JSON: {displayId, displayName, deviceName, vcpCode, rawValue, maximumValue, rotation, "
            "codeType,\n"
            "       success, error}.",
            RunSyncRotation);
        add("modes", "modes <ID>", "a display's modes",
            "Lists the modes Windows offers the display and marks the current one.\n"
            "JSON: {displayId, current: {width, height, refreshRate}, modes: [{width, height, "
            "refreshRate}]}.",
            RunModes);
        add("mode", "mode <ID> <WxH[@Hz]>", "change a display's mode",
            "Changes the display's resolution and, with @Hz, its refresh rate.\n"
            "JSON: {displayId, width, height, refreshRate, current: {width, height, refreshRate}};\n"
            "       refreshRate null when none was asked for.",
            RunMode);
        add("profile", "profile <ID>", "a display's colour profile",
            "Shows the ICC profile Windows associates with the display.\n"
            "JSON: {displayId, profile: {name, description, model, numberOfComponents, isWideGamut,\n"
            "       iccProfilePath, fullProfilePath, profileType, profileURL, dataSize, creationDate,\n"
            "       deviceClass, deviceManufacturer, deviceModel, profileSource, lastUpdated, "
            "isSystemProfile,\n"
            "       isCustomProfile}}.",
            RunProfile);
        add("topology", "topology", "mirror, extend or neither",
            "Shows whether Windows mirrors or extends the desktop. JSON: {mode}: \"mirror\", \"extend\" or "
            "null.",
            RunTopology);
        // Mirror and extend share one function and differ in a flag, which these lambdas fix. They
        // capture nothing, because add takes a plain function pointer.
        add("mirror", "mirror", "mirror the desktop",
            "Mirrors the desktop with DisplaySwitch.exe /clone, then turns the portrait panel inside the "
            "mirror\n"
            "group to 90 degrees, as the app does.\n"
            "JSON: {requested, mode, portraitRotation}: portraitRotation \"rotated\", or \"absent\" without "
            "the\n"
            "       panel.",
            [](Context& context, const Verb& verb) { RunSwitchTopology(context, verb, true); });
        add("extend", "extend", "extend the desktop",
            "Extends the desktop with DisplaySwitch.exe /extend. JSON: {requested, mode, portraitRotation: "
            "null}.",
            [](Context& context, const Verb& verb) { RunSwitchTopology(context, verb, false); });
        add("shortcuts", "shortcuts list", "QELMOR's global shortcuts",
            "Lists the actions a global shortcut can run (brightness-up, brightness-down, volume-up,\n"
            "volume-down, mute) with the keys QELMOR holds for each, \"-\" for none. Only a running QELMOR\n"
            "holds shortcuts: with --world running its simulated Windows says which (Linux); on a world of\n"
            "its own, or on Windows, where another program's shortcuts cannot be read, none shows.\n"
            "JSON: {shortcuts: [{action, keys}]}; keys null for none.",
            RunShortcuts);
        return all;
    }();
    return verbs;
}

const Verb* FindVerb(std::string_view name) {
    // Compares the full name exactly; abbreviations are not resolved. The pointer refers into the
    // static list.
    for (const Verb& verb : Verbs())
        if (verb.name == name) return &verb;
    return nullptr;
}

void PrintToolHelp(std::ostream& out) {
    out << "usage: qelmorctl [options] <verb> [arguments]\n\n"
           "The monitors and displays from the command line, through the same plug-ins as "
           "QELMOR.\n\nverbs:\n";
    std::vector<std::vector<std::string>> rows;
    for (const Verb& verb : Verbs()) {
        // The options are listed below, once.
        const std::string_view usage = verb.usage.substr(0, verb.usage.find(" [--"));
        rows.push_back({"  " + std::string(usage), std::string(verb.summary)});
    }
    PrintTable(out, rows);
    // These texts are written by hand and not derived from the parser or the ExitCode enum, so a
    // new option or exit code has to be added here too.
    out << "\noptions:\n"
           "  --json              one JSON object on stdout, also on failure ({ok: false, exitCode, error,\n"
           "                      message, hint})\n"
           "  --display ID        the display a DDC/CI verb addresses (displayId or DISPLAYn)\n"
           "  --model NAME        ... or its model: a PnP id such as GWD4140, companion or portrait\n"
           "  --no-verify         set: do not read the value back\n"
           "  --all               brightness: every secondary display\n"
           "  --world NAME|FILE   a simulated world (Linux): a shipped one or a scenario file; the default\n"
           "                      is QELMOR_SIM_SCENARIO, else the built-in one, as for the app\n"
           "  --world running     a running QELMOR's simulated world, through its control socket (list,\n"
           "                      topology, mirror, extend, get, set, dual-mode, top-rotation, shortcuts "
           "list\n"
           "                      only)\n"
           "  --socket PATH       that socket (default: as qelmor-sim finds it)\n"
           "  --timeout SECONDS   how long to wait for one answer (default 20)\n"
           "  --help              this text; `qelmorctl <verb> --help` for a verb\n\n"
           "exit codes: 0 done, 1 other failure (no answer in time, unexpected reply), 2 bad arguments,\n"
           "            3 display not found, 4 DDC/CI failure (also a read-back mismatch), 5 Windows "
           "refused\n";
}

// The usage is printed with its options here, unlike in the tool's help, since this is the one
// place that shows which options a verb takes.
void PrintVerbHelp(std::ostream& out, const Verb& verb) {
    out << "usage: qelmorctl " << verb.usage << "\n\n" << verb.help << "\n";
}

} // namespace qelmor::ctl
