/*
 * Turns a JSON scenario into a World, the description of a simulated machine. ResolveScenario
 * picks a shipped scenario or a file, and both ways end in ParseScenario, which parses the text
 * and hands it to Parse. Parse starts from BaseMachine() and lays the document over it, calling
 * smaller readers for the nested parts. These check kind and range and throw a ScenarioError
 * carrying the path of the offending value; ParseScenario catches it and returns nullopt with a
 * message, so a half-read World does not get out.
 */
#include "platform/windows/sim/scenario.h"

#include "platform/windows/display_config.h"
#include "platform/windows/registry.h"
#include "platform/windows/sim/icc_builder.h"
#include "platform/windows/sim/simulated_windows.h"
#include "platform/windows/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace qelmor::platform::windows::sim {

// Defined in the generated source that embeds scenarios/*.json.
struct ShippedScenario {
    // Matched exactly, case included, and used as the world's name when the JSON gives none.
    const char* name;
    // Must end in a zero byte, since it is turned into a string_view without a length.
    const char* json;
};
// Declared outside the unnamed namespace below: inside it the name would have internal linkage and
// could not refer to the definition in the generated source.
extern const ShippedScenario kShippedScenarios[];
extern const std::size_t kShippedScenarioCount;

namespace {

using Json = nlohmann::json;

// A scenario error: where in the document, and what is wrong there.
struct ScenarioError {
    // Path such as monitors[0].dpi.current; empty for the document itself, which ParseScenario
    // then reports as "scenario".
    std::string where;
    std::string what;
};

// [[noreturn]] lets readers such as Topology end in a call to this without a return after it.
// ScenarioError has no base class, so a handler for std::exception would not catch it.
[[noreturn]] void Throw(const std::string& where, const std::string& what) {
    throw ScenarioError{where, what};
}

// An empty path is the root, so a top-level key comes out as "name" and not ".name".
std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::string Index(const std::string& where, std::size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// An object whose keys must all be known.
const Json& Object(const Json& value, const std::string& where, std::initializer_list<const char*> known) {
    // Returns the value it was given, by reference, so a caller can check and bind it in one
    // statement. Rejecting unknown keys turns a misspelling such as "conected" into an error
    // instead of a silently kept default. A key added to a reader has to be added to its list as
    // well.
    if (!value.is_object()) Throw(where, "expected an object");
    for (const auto& item : value.items()) {
        const std::string& key = item.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            std::string list;
            for (const char* k : known)
                list += std::string(list.empty() ? "" : ", ") + k;
            Throw(where, "unknown key \"" + key + "\" (known: " + list + ")");
        }
    }
    return value;
}

std::u16string String(const Json& value, const std::string& where) {
    // The check comes before get(), whose own type error would reach ParseScenario as a
    // Json::exception and be reported as invalid JSON without a path.
    if (!value.is_string()) Throw(where, "expected a string");
    return Utf8ToUtf16(value.get<std::string>());
}

std::string Utf8(const Json& value, const std::string& where) {
    if (!value.is_string()) Throw(where, "expected a string");
    return value.get<std::string>();
}

uint32_t Unsigned(const Json& value, const std::string& where) {
    // is_number_integer() is false for 60.0, so a number written with a fraction is refused even
    // when it is whole. An integer above the int64_t range wraps to a negative value in get() and
    // is caught by the < 0 test.
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 0xFFFFFFFFll)
        Throw(where, "expected an unsigned 32-bit integer");
    return static_cast<uint32_t>(value.get<int64_t>());
}

// An unsigned value within [minimum, maximum].
uint32_t InRange(const Json& value, const std::string& where, uint32_t minimum, uint32_t maximum) {
    // Unsigned runs first, so a negative number is reported as the wrong kind and not as out of
    // range.
    const uint32_t number = Unsigned(value, where);
    if (number < minimum || number > maximum)
        Throw(where, std::to_string(number) + " is out of range (" + std::to_string(minimum) + "…" +
                         std::to_string(maximum) + ")");
    return number;
}

// A side of 0 is refused, unlike a frequency of 0 below.
uint32_t ModeSide(const Json& value, const std::string& where) {
    return InRange(value, where, 1, kMaxModeSide);
}

uint32_t Frequency(const Json& value, const std::string& where) {
    return InRange(value, where, 0, kMaxFrequency);
}

int32_t Signed(const Json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
        Throw(where, "expected a 32-bit integer");
    return static_cast<int32_t>(value.get<int64_t>());
}

// The limits are symmetric because a monitor left of or above the primary one has negative
// coordinates on the Windows desktop.
int32_t DesktopCoordinate(const Json& value, const std::string& where) {
    const int32_t coordinate = Signed(value, where);
    if (coordinate < -kMaxDesktopCoordinate || coordinate > kMaxDesktopCoordinate)
        Throw(where, std::to_string(coordinate) + " is off the desktop (−" +
                         std::to_string(kMaxDesktopCoordinate) + "…" + std::to_string(kMaxDesktopCoordinate) +
                         ")");
    return coordinate;
}

// Takes JSON true and false alone; 1 and "true" are errors.
bool Bool(const Json& value, const std::string& where) {
    if (!value.is_boolean()) Throw(where, "expected true or false");
    return value.get<bool>();
}

// "0x10" or "16".
uint32_t Code(const std::string& text, const std::string& where) {
    try {
        // Receives the number of characters stoul read. "16x" gives 16 with used at 2 of 3, so it
        // is refused rather than read as 16.
        std::size_t used = 0;
        // Base 0 takes the base from the prefix: "0x10" and "16" are both 16, while "010" is octal
        // and gives 8. Empty text or a number too large for unsigned long makes stoul throw, which
        // lands in the handler below.
        const unsigned long value = std::stoul(text, &used, 0);
        if (used == text.size() && value <= 0xFFFFFFFFul) return static_cast<uint32_t>(value);
    } catch (...) {
    }
    // Stands after the try block because catch (...) would also swallow the ScenarioError thrown
    // here.
    Throw(where, "\"" + text + "\" is not a number (decimal or 0x…)");
}

uint32_t Topology(const Json& value, const std::string& where) {
    const auto name = Utf8(value, where);
    if (name == "internal") return kDisplayConfigTopologyInternal;
    if (name == "clone") return kDisplayConfigTopologyClone;
    if (name == "extend") return kDisplayConfigTopologyExtend;
    if (name == "external") return kDisplayConfigTopologyExternal;
    Throw(where, "expected \"internal\", \"clone\", \"extend\" or \"external\"");
}

uint32_t Orientation(const Json& value, const std::string& where) {
    const uint32_t degrees = Unsigned(value, where);
    // The remainder test refuses 45, and the limit refuses 360, which the remainder test would let
    // through.
    if (degrees % 90 != 0 || degrees > 270) Throw(where, "expected 0, 90, 180 or 270");
    // Windows counts orientation in quarter turns: 270 degrees becomes 3.
    return degrees / 90;
}

uint32_t OutputTechnology(const Json& value, const std::string& where) {
    // An integer is passed through without a look at the table, so a document can use a technology
    // that has no name here. A number such as 1.5 goes on to Utf8 and fails as not being a string.
    if (value.is_number_integer()) return Unsigned(value, where);
    const auto name = Utf8(value, where);
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"other", kOutputTechnologyOther},
        {"hd15", kOutputTechnologyHd15},
        {"dvi", kOutputTechnologyDvi},
        {"hdmi", kOutputTechnologyHdmi},
        {"displayport", kOutputTechnologyDisplayPortExternal},
        {"displayport-embedded", kOutputTechnologyDisplayPortEmbedded},
        {"internal", kOutputTechnologyInternal},
    };
    for (const auto& [known, code] : kNames)
        if (name == known) return code;
    Throw(where, "unknown output technology \"" + name + "\"");
}

// "1920x1080@60" or "1920x1080@60/16" (bits per pixel), or an object.
ModeSpec Mode(const Json& value, const std::string& where) {
    ModeSpec mode;
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        // 32 bits per pixel stays in force when the text has no "/" part.
        unsigned width = 0, height = 0, frequency = 0, depth = 32;
        int used = 0;
        // %n stores how many characters were read and does not count in sscanf's result.
        // "1920x1080@60/16" matches three fields here but stops at 12 of 15 characters, so it is
        // not plain, and the second format reads it with its depth of 16.
        const bool plain = std::sscanf(text.c_str(), "%ux%u@%u%n", &width, &height, &frequency, &used) == 3 &&
                           static_cast<std::size_t>(used) == text.size();
        const bool withDepth =
            !plain &&
            std::sscanf(text.c_str(), "%ux%u@%u/%u%n", &width, &height, &frequency, &depth, &used) == 4 &&
            static_cast<std::size_t>(used) == text.size();
        // The search for "-" is needed because %u accepts a minus sign and wraps the number to a
        // large unsigned one.
        if ((!plain && !withDepth) || width == 0 || height == 0 || text.find('-') != std::string::npos)
            Throw(where, "expected \"<width>x<height>@<frequency>\" with an optional \"/<bits per pixel>\"");
        // The same limits that ModeSide and Frequency apply to the object form; the depth has no
        // limit in either form.
        if (width > kMaxModeSide || height > kMaxModeSide || frequency > kMaxFrequency)
            Throw(where, "\"" + text + "\" is out of range (sides 1…" + std::to_string(kMaxModeSide) +
                             ", frequency 0…" + std::to_string(kMaxFrequency) + ")");
        return {width, height, frequency, depth};
    }
    const auto& object = Object(value, where, {"width", "height", "frequency", "bitsPerPixel"});
    // On a const Json, operator[] requires that the key exists, so contains() has to come before a
    // lookup. Without frequency or bitsPerPixel the ModeSpec defaults stay.
    if (!object.contains("width") || !object.contains("height"))
        Throw(where, "a mode needs width and height");
    mode.width = ModeSide(object["width"], Join(where, "width"));
    mode.height = ModeSide(object["height"], Join(where, "height"));
    if (object.contains("frequency"))
        mode.frequency = Frequency(object["frequency"], Join(where, "frequency"));
    if (object.contains("bitsPerPixel"))
        mode.bitsPerPixel = Unsigned(object["bitsPerPixel"], Join(where, "bitsPerPixel"));
    return mode;
}

PhysicalMonitorSpec Physical(const Json& value, const std::string& where) {
    const auto& object = Object(value, where, {"description", "ddcci", "vcp", "capabilities"});
    PhysicalMonitorSpec physical;
    if (object.contains("description"))
        physical.description = String(object["description"], Join(where, "description"));
    if (object.contains("ddcci")) physical.ddcci = Bool(object["ddcci"], Join(where, "ddcci"));
    if (object.contains("vcp")) {
        const auto vcpWhere = Join(where, "vcp");
        // The keys are codes and not fixed names, so Object with its list of known keys does not
        // fit here.
        if (!object["vcp"].is_object()) Throw(vcpWhere, "expected an object of VCP codes");
        for (const auto& [code, feature] : object["vcp"].items()) {
            const auto featureWhere = Join(vcpWhere, code);
            const uint32_t number = Code(code, featureWhere);
            // Checked before the cast to uint8_t below, which would turn 0x110 into 0x10 and
            // overwrite another feature.
            if (number > 0xFF) Throw(featureWhere, "a VCP code is one byte");
            const auto& f = Object(feature, featureWhere, {"current", "maximum", "type", "factory"});
            VcpFeature parsed;
            if (f.contains("current")) parsed.current = Unsigned(f["current"], Join(featureWhere, "current"));
            if (f.contains("maximum")) parsed.maximum = Unsigned(f["maximum"], Join(featureWhere, "maximum"));
            if (f.contains("factory")) parsed.factory = Unsigned(f["factory"], Join(featureWhere, "factory"));
            if (f.contains("type")) {
                const auto type = Utf8(f["type"], Join(featureWhere, "type"));
                if (type == "momentary")
                    parsed.codeType = McVcpCodeType::momentary;
                else if (type == "set-parameter")
                    parsed.codeType = McVcpCodeType::setParameter;
                else
                    Throw(Join(featureWhere, "type"), "expected \"momentary\" or \"set-parameter\"");
            }
            // JSON keys are text, so "0x10" and "16" can both occur; they meet in this slot and
            // the one visited later replaces the other.
            physical.vcp[static_cast<uint8_t>(number)] = parsed;
        }
    }
    if (object.contains("capabilities"))
        physical.capabilities = Utf8(object["capabilities"], Join(where, "capabilities"));
    return physical;
}

// "edid": {"serialNumber", "serialText"} for the generated one, "hex" for
// bytes as stored, "truncate" to cut either short, "missing": no value.
void Edid(const Json& value, const std::string& where, MonitorSpec& monitor) {
    // Order matters: the serial fields come first because EdidOf gets the monitor they were
    // written to, then hex sets explicit bytes, and truncate cuts whatever the earlier steps left.
    const auto& object = Object(value, where, {"serialNumber", "serialText", "hex", "truncate", "missing"});
    if (object.contains("serialNumber"))
        monitor.edidSerialNumber = Unsigned(object["serialNumber"], Join(where, "serialNumber"));
    if (object.contains("serialText")) {
        monitor.edidSerialText = String(object["serialText"], Join(where, "serialText"));
        // An EDID text descriptor holds 13 bytes. The count here is of UTF-16 units, not of UTF-8
        // bytes.
        if (monitor.edidSerialText.size() > 13) Throw(Join(where, "serialText"), "at most 13 characters");
    }
    if (object.contains("missing")) monitor.edidMissing = Bool(object["missing"], Join(where, "missing"));
    if (object.contains("hex")) {
        const auto hexWhere = Join(where, "hex");
        const auto hex = Utf8(object["hex"], hexWhere);
        std::vector<uint8_t> bytes;
        // First digit of an unfinished pair, or -1 between pairs. "4C 2d" yields 0x4C and 0x2D; a
        // space is skipped wherever it stands, even inside a pair.
        int high = -1;
        for (const char c : hex) {
            if (c == ' ') continue;
            // Setting bit 0x20 makes a letter lowercase: 'F' becomes 'f', and 'f' - 'a' + 10 = 15.
            // The casts to unsigned char are required because isxdigit and isdigit are undefined
            // for a negative char.
            const int digit =
                std::isxdigit(static_cast<unsigned char>(c))
                    ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10)
                    : -1;
            if (digit < 0) Throw(hexWhere, "expected hex digits");
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
        if (high >= 0) Throw(hexWhere, "an odd number of hex digits");
        // An empty vector means "no bytes given" to the truncate step below, so it cannot also
        // stand for an empty EDID. A truncate of 0 is refused for the same reason.
        if (bytes.empty()) Throw(hexWhere, "no bytes (use \"missing\" for a monitor without an EDID)");
        monitor.edid = std::move(bytes);
    }
    if (object.contains("truncate")) {
        const uint32_t size = Unsigned(object["truncate"], Join(where, "truncate"));
        if (size == 0) Throw(Join(where, "truncate"), "use \"missing\" for a monitor without an EDID");
        // Without explicit bytes the generated EDID is stored here so that there is something to
        // cut. From then on it is a fixed copy that later changes to the monitor's fields do not
        // touch.
        if (monitor.edid.empty()) monitor.edid = EdidOf(monitor);
        // A size at or beyond the length changes nothing; the EDID is not padded.
        if (size < monitor.edid.size()) monitor.edid.resize(size);
    }
}

// Builds a monitor in layers: a preset or the MonitorSpec defaults first, then the keys the
// document gives. The preset has to be assigned before the rest is read, since it replaces the
// whole struct. An absent key keeps the value from the first layer, apart from key and
// dpi.current, which can follow another field.
MonitorSpec Monitor(const Json& value, const std::string& where) {
    const auto& object = Object(value, where,
                                {"preset",
                                 "key",
                                 "hardwareId",
                                 "deviceId",
                                 "deviceString",
                                 "friendlyName",
                                 "devicePath",
                                 "persistenceKey",
                                 "output",
                                 "targetId",
                                 "outputTechnology",
                                 "internal",
                                 "connected",
                                 "primary",
                                 "modes",
                                 "current",
                                 "cloneRotation",
                                 "dpi",
                                 "physicalMonitors",
                                 "iccProfile",
                                 "osdRotationValues",
                                 "edid",
                                 "resetsOnWake"});
    MonitorSpec monitor;
    if (object.contains("preset")) {
        const auto preset = Utf8(object["preset"], Join(where, "preset"));
        if (preset == "laptop-panel")
            monitor = LaptopPanel();
        else if (preset == "companion")
            monitor = CompanionMonitor();
        else if (preset == "portrait-panel")
            monitor = PortraitPanel();
        else
            Throw(Join(where, "preset"), "expected \"laptop-panel\", \"companion\" or \"portrait-panel\"");
    } else if (!object.contains("hardwareId")) {
        Throw(where, "a monitor needs a hardwareId (or a preset)");
    }
    auto text = [&](const char* key, std::u16string& field) {
        if (object.contains(key)) field = String(object[key], Join(where, key));
    };
    text("hardwareId", monitor.hardwareId);
    // Three cases: an explicit key wins, a hardwareId from the document comes next, and with a
    // preset alone the preset's key stays. Two monitors from one preset thus need a key or
    // hardwareId of their own, or Parse refuses the second as a duplicate.
    if (object.contains("key"))
        monitor.key = Utf8(object["key"], Join(where, "key"));
    else if (object.contains("hardwareId"))
        monitor.key = Utf16ToUtf8(monitor.hardwareId);
    text("deviceId", monitor.deviceId);
    text("deviceString", monitor.deviceString);
    text("friendlyName", monitor.friendlyName);
    text("devicePath", monitor.devicePath);
    text("persistenceKey", monitor.persistenceKey);
    // 0 is allowed and may be given to several monitors: Parse skips it when it looks for outputs
    // wired twice.
    if (object.contains("output"))
        monitor.output = InRange(object["output"], Join(where, "output"), 0, kMaxOutputs);
    if (object.contains("targetId")) monitor.targetId = Unsigned(object["targetId"], Join(where, "targetId"));
    if (object.contains("outputTechnology"))
        monitor.outputTechnology =
            OutputTechnology(object["outputTechnology"], Join(where, "outputTechnology"));
    if (object.contains("internal")) monitor.internal = Bool(object["internal"], Join(where, "internal"));
    if (object.contains("connected")) monitor.connected = Bool(object["connected"], Join(where, "connected"));
    if (object.contains("primary")) monitor.primary = Bool(object["primary"], Join(where, "primary"));
    if (object.contains("modes")) {
        const auto modesWhere = Join(where, "modes");
        if (!object["modes"].is_array()) Throw(modesWhere, "expected a list of modes");
        // The list replaces the preset's modes rather than adding to them. An empty list is
        // accepted here, but Parse then refuses the monitor if it is connected.
        monitor.modes.clear();
        for (std::size_t i = 0; i < object["modes"].size(); ++i)
            monitor.modes.push_back(Mode(object["modes"][i], Index(modesWhere, i)));
    }
    if (object.contains("current")) {
        const auto currentWhere = Join(where, "current");
        const auto& current = Object(object["current"], currentWhere,
                                     {"width", "height", "frequency", "bitsPerPixel", "rotation", "x", "y"});
        // Fields are set one at a time, so {"rotation": 90} changes the orientation and leaves
        // size, frequency and position as they were. Width and height are not swapped here, and
        // the result is not looked up in the mode list.
        auto& mode = monitor.current;
        if (current.contains("width")) mode.width = ModeSide(current["width"], Join(currentWhere, "width"));
        if (current.contains("height"))
            mode.height = ModeSide(current["height"], Join(currentWhere, "height"));
        if (current.contains("frequency"))
            mode.frequency = Frequency(current["frequency"], Join(currentWhere, "frequency"));
        if (current.contains("bitsPerPixel"))
            mode.bitsPerPixel = Unsigned(current["bitsPerPixel"], Join(currentWhere, "bitsPerPixel"));
        if (current.contains("rotation"))
            mode.orientation = Orientation(current["rotation"], Join(currentWhere, "rotation"));
        if (current.contains("x")) mode.position.x = DesktopCoordinate(current["x"], Join(currentWhere, "x"));
        if (current.contains("y")) mode.position.y = DesktopCoordinate(current["y"], Join(currentWhere, "y"));
    }
    // Stored as the quarter turn plus one: 0 degrees gives 1 and 270 gives 4. This key therefore
    // does not produce a 0, which keeps "0 degrees" distinct from that value.
    if (object.contains("cloneRotation"))
        monitor.cloneRotation = Orientation(object["cloneRotation"], Join(where, "cloneRotation")) + 1;
    if (object.contains("dpi")) {
        const auto dpiWhere = Join(where, "dpi");
        const auto& dpi = Object(object["dpi"], dpiWhere, {"recommended", "maximum", "current"});
        auto percent = [&](const char* key, uint32_t& field) {
            if (!dpi.contains(key)) return;
            field = Unsigned(dpi[key], Join(dpiWhere, key));
            static constexpr uint32_t kSteps[] = {100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500};
            // A percentage must be one of the listed steps: 125 passes and 120 is refused.
            if (std::find(std::begin(kSteps), std::end(kSteps), field) == std::end(kSteps))
                Throw(Join(dpiWhere, key), "not one of Windows' scale steps (100, 125, 150, … 500)");
        };
        percent("recommended", monitor.dpi.recommendedPercent);
        percent("maximum", monitor.dpi.maximumPercent);
        percent("current", monitor.dpi.currentPercent);
        // Runs after recommended has been read: {"recommended": 150} sets current to 150 as well.
        // A preset's own current percentage is replaced too, as soon as the document has a dpi
        // object without current.
        if (!dpi.contains("current")) monitor.dpi.currentPercent = monitor.dpi.recommendedPercent;
    }
    if (object.contains("physicalMonitors")) {
        const auto physicalWhere = Join(where, "physicalMonitors");
        if (!object["physicalMonitors"].is_array()) Throw(physicalWhere, "expected a list");
        // As with modes, the list replaces the preset's; an empty one leaves the monitor without
        // physical monitors.
        monitor.physicalMonitors.clear();
        for (std::size_t i = 0; i < object["physicalMonitors"].size(); ++i)
            monitor.physicalMonitors.push_back(
                Physical(object["physicalMonitors"][i], Index(physicalWhere, i)));
    }
    if (object.contains("iccProfile")) {
        // null removes the preset's profile, whereas leaving the key out keeps it.
        if (object["iccProfile"].is_null())
            monitor.iccProfile.reset();
        else
            monitor.iccProfile = String(object["iccProfile"], Join(where, "iccProfile"));
    }
    if (object.contains("osdRotationValues")) {
        const auto osdWhere = Join(where, "osdRotationValues");
        const auto& values = Object(object["osdRotationValues"], osdWhere, {"0", "90", "180", "270"});
        // Object has limited the keys to four known numbers, so stoul cannot fail. The entries are
        // keyed by degrees, not by the quarter turns Orientation returns, and angles left out keep
        // the preset's value.
        for (const auto& [degrees, raw] : values.items())
            monitor.osdRotationValues[static_cast<uint32_t>(std::stoul(degrees))] =
                Unsigned(raw, Join(osdWhere, degrees));
    }
    // Late in the sequence because truncate may generate an EDID from the monitor, which by then
    // carries its ids, names and modes.
    if (object.contains("edid")) Edid(object["edid"], Join(where, "edid"), monitor);
    if (object.contains("resetsOnWake"))
        monitor.resetsOnWake = Bool(object["resetsOnWake"], Join(where, "resetsOnWake"));
    return monitor;
}

std::vector<uint8_t> FileContent(const Json& value, const std::string& where) {
    const auto& object = Object(value, where, {"icc", "text", "bytes", "truncate"});
    std::vector<uint8_t> bytes;
    // contains() returns bool, so the sum counts how many of the three are present: 0 and 2 are
    // both errors. The last branch below relies on this when it reads "bytes" without a check of
    // its own.
    const int kinds = object.contains("icc") + object.contains("text") + object.contains("bytes");
    if (kinds != 1) Throw(where, "give exactly one of \"icc\", \"text\" or \"bytes\"");
    if (object.contains("icc")) {
        const auto iccWhere = Join(where, "icc");
        const auto& icc = Object(object["icc"], iccWhere,
                                 {"description", "version", "class", "colorSpace", "manufacturer", "model"});
        // An empty icc object gives the default profile of IccProfileSpec. An empty description is
        // different: MakeIccProfile then writes no desc tag.
        IccProfileSpec spec;
        if (icc.contains("description"))
            spec.description = Utf8(icc["description"], Join(iccWhere, "description"));
        if (icc.contains("version")) {
            const auto version = Utf8(icc["version"], Join(iccWhere, "version"));
            unsigned major = 0, minor = 0, bugfix = 0;
            // Two numbers are enough, so "4.3" leaves bugfix at 0. The limits are those of the
            // header: one byte for major, four bits each for minor and bugfix, which
            // MakeIccProfile packs into one byte, here 0x30.
            if (std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &bugfix) < 2 || major > 255 ||
                minor > 15 || bugfix > 15)
                Throw(Join(iccWhere, "version"),
                      "expected \"<major>.<minor>\" or \"<major>.<minor>.<bugfix>\"");
            spec.majorVersion = static_cast<uint8_t>(major);
            spec.minorVersion = static_cast<uint8_t>(minor);
            spec.bugfixVersion = static_cast<uint8_t>(bugfix);
        }
        // MakeIccProfile keeps four bytes of this and of the next three fields; longer text is cut
        // without an error.
        if (icc.contains("class")) spec.deviceClass = Utf8(icc["class"], Join(iccWhere, "class"));
        if (icc.contains("colorSpace"))
            spec.colorSpace = Utf8(icc["colorSpace"], Join(iccWhere, "colorSpace"));
        if (icc.contains("manufacturer"))
            spec.manufacturer = Utf8(icc["manufacturer"], Join(iccWhere, "manufacturer"));
        if (icc.contains("model")) spec.model = Utf8(icc["model"], Join(iccWhere, "model"));
        bytes = MakeIccProfile(spec);
    } else if (object.contains("text")) {
        const auto text = Utf8(object["text"], Join(where, "text"));
        // The UTF-8 bytes as they are, with no byte order mark or terminator added.
        bytes.assign(text.begin(), text.end());
    } else {
        const auto bytesWhere = Join(where, "bytes");
        if (!object["bytes"].is_array()) Throw(bytesWhere, "expected a list of byte values");
        for (std::size_t i = 0; i < object["bytes"].size(); ++i) {
            const uint32_t b = Unsigned(object["bytes"][i], Index(bytesWhere, i));
            if (b > 255) Throw(Index(bytesWhere, i), "a byte is 0…255");
            bytes.push_back(static_cast<uint8_t>(b));
        }
    }
    // 0 is allowed here, unlike for an EDID, and gives an empty file; a size at or beyond the
    // length changes nothing.
    if (object.contains("truncate")) {
        const uint32_t size = Unsigned(object["truncate"], Join(where, "truncate"));
        if (size < bytes.size()) bytes.resize(size);
    }
    return bytes;
}

RegistryValue RegistryData(const Json& value, const std::string& where) {
    const auto& object = Object(value, where, {"type", "data"});
    if (!object.contains("type") || !object.contains("data"))
        Throw(where, "a registry value needs type and data");
    const auto type = Utf8(object["type"], Join(where, "type"));
    const auto dataWhere = Join(where, "data");
    RegistryValue result;
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        result.type = type == "REG_SZ" ? kRegSz : kRegExpandSz;
        // UTF-16 with the low byte first, then a two-byte terminator: "A" becomes 41 00 00 00. The
        // terminator is added here, so the document leaves it out, and an empty string still has
        // two bytes.
        for (char16_t unit : String(object["data"], dataWhere)) {
            result.data.push_back(static_cast<uint8_t>(unit & 0xFF));
            result.data.push_back(static_cast<uint8_t>(unit >> 8));
        }
        result.data.insert(result.data.end(), {0, 0});
    } else if (type == "REG_DWORD") {
        result.type = kRegDword;
        // Negative input is allowed as the signed way to write the same 32 bits: -1 is stored as
        // FF FF FF FF. The sign decides which reader checks the range.
        const auto v =
            static_cast<uint32_t>(object["data"].is_number_integer() && object["data"].get<int64_t>() < 0
                                      ? static_cast<uint32_t>(Signed(object["data"], dataWhere))
                                      : Unsigned(object["data"], dataWhere));
        // Low byte first: 96 is stored as 60 00 00 00.
        result.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                       static_cast<uint8_t>(v >> 24)};
    } else if (type == "REG_BINARY") {
        result.type = kRegBinary;
        // An empty list is valid and gives a value with no data.
        if (!object["data"].is_array()) Throw(dataWhere, "expected a list of byte values");
        for (std::size_t i = 0; i < object["data"].size(); ++i) {
            const uint32_t b = Unsigned(object["data"][i], Index(dataWhere, i));
            if (b > 255) Throw(Index(dataWhere, i), "a byte is 0…255");
            result.data.push_back(static_cast<uint8_t>(b));
        }
    } else {
        Throw(Join(where, "type"), "expected REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_BINARY");
    }
    return result;
}

World Parse(const Json& document) {
    const auto& root = Object(document, "",
                              {"name", "description", "topology", "adapter", "monitors", "files", "registry",
                               "environment", "executablePath"});
    // The base machine supplies what the document leaves out: its adapter, files, registry,
    // environment and executable path stay unless overridden. Name, monitors and topology are
    // emptied, so these come from the document alone.
    World world = BaseMachine();
    // A name still empty at the end tells LoadScenarioFile and BuiltInScenario to put in the file
    // or scenario name.
    world.name.clear();
    world.monitors.clear();
    world.topology = 0;
    if (root.contains("name")) world.name = Utf8(root["name"], "name");
    // Checked for being a string and then dropped; the World gets nothing from it.
    if (root.contains("description")) Utf8(root["description"], "description");
    if (root.contains("topology")) world.topology = Topology(root["topology"], "topology");
    if (root.contains("adapter")) {
        const auto& adapter =
            Object(root["adapter"], "adapter", {"deviceString", "deviceId", "luid", "outputCount"});
        if (adapter.contains("deviceString"))
            world.adapter.deviceString = String(adapter["deviceString"], "adapter.deviceString");
        if (adapter.contains("deviceId"))
            world.adapter.deviceId = String(adapter["deviceId"], "adapter.deviceId");
        // Sets the low half alone; the rest of the LUID keeps the base machine's value.
        if (adapter.contains("luid")) world.adapter.luid.LowPart = Unsigned(adapter["luid"], "adapter.luid");
        if (adapter.contains("outputCount"))
            world.adapter.outputCount =
                InRange(adapter["outputCount"], "adapter.outputCount", 0, kMaxOutputs);
    }
    // The one key a document must have, though its list may be empty.
    if (!root.contains("monitors") || !root["monitors"].is_array())
        Throw("monitors", "expected a list of monitors");
    if (root["monitors"].size() > kMaxOutputs)
        Throw("monitors", std::to_string(root["monitors"].size()) + " monitors, more than the " +
                              std::to_string(kMaxOutputs) + " outputs an adapter may list");
    std::set<std::string> keys;
    std::set<uint32_t> outputs;
    for (std::size_t i = 0; i < root["monitors"].size(); ++i) {
        const auto where = Index("monitors", i);
        auto monitor = Monitor(root["monitors"][i], where);
        // Compared without regard to ASCII case, so "GWD4140" and "gwd4140" are duplicates; the
        // monitor itself keeps its spelling. AsciiLower is given UTF-16, hence the conversion
        // there and back.
        if (!keys.insert(Utf16ToUtf8(AsciiLower(Utf8ToUtf16(monitor.key)))).second)
            Throw(where, "key \"" + monitor.key + "\" is used twice");
        // Output 0 is exempt: the && skips both the test and the insertion.
        if (monitor.output && !outputs.insert(monitor.output).second)
            Throw(Join(where, "output"), "output " + std::to_string(monitor.output) + " is wired twice");
        // A disconnected monitor may come without modes.
        if (monitor.connected && monitor.modes.empty())
            Throw(Join(where, "modes"), "a connected monitor lists modes");
        world.monitors.push_back(std::move(monitor));
    }
    if (root.contains("files")) {
        if (!root["files"].is_object()) Throw("files", "expected an object of Windows paths");
        // Entries are merged into the base machine's files; one with the same path is replaced.
        for (const auto& [path, content] : root["files"].items())
            world.files[Utf8ToUtf16(path)] = FileContent(content, Join("files", path));
    }
    if (root.contains("registry")) {
        if (!root["registry"].is_object()) Throw("registry", "expected an object of key paths");
        for (const auto& [path, values] : root["registry"].items()) {
            const auto keyWhere = Join("registry", path);
            if (!values.is_object()) Throw(keyWhere, "expected an object of values");
            const auto keyPath = Utf8ToUtf16(path);
            // Windows looks up registry paths without regard to case, so the lowered path is the
            // lookup key and key.path holds the spelling. A key the base machine already has keeps
            // its spelling and its other values, while a value of the same name is replaced,
            // spelling included.
            auto& key = world.registry[AsciiLower(keyPath)];
            if (key.path.empty()) key.path = keyPath;
            for (const auto& [name, data] : values.items())
                key.values[AsciiLower(Utf8ToUtf16(name))] = {Utf8ToUtf16(name),
                                                             RegistryData(data, Join(keyWhere, name))};
        }
    }
    if (root.contains("environment")) {
        if (!root["environment"].is_object()) Throw("environment", "expected an object of variables");
        // Adds to the base machine's variables or replaces their values. A document cannot remove
        // one: null is refused as not being a string.
        for (const auto& [name, value] : root["environment"].items())
            world.environment[Utf8ToUtf16(name)] = String(value, Join("environment", name));
    }
    if (root.contains("executablePath"))
        world.executablePath = String(root["executablePath"], "executablePath");
    return world;
}

} // namespace

// error may be null and is left untouched on success. A scenario that breaks a rule is reported
// with the path of the value, for example "monitors[0].dpi.current: ...", and a JSON error with
// the library's own text.
std::optional<World> ParseScenario(std::string_view json, std::string* error) {
    try {
        return Parse(Json::parse(json.begin(), json.end()));
    } catch (const ScenarioError& e) {
        if (error) *error = (e.where.empty() ? std::string("scenario") : e.where) + ": " + e.what;
    } catch (const Json::exception& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
    }
    return std::nullopt;
}

std::optional<World> LoadScenarioFile(const std::filesystem::path& file, std::string* error) {
    // Binary mode keeps the bytes as they are on disk, with no newline translation on Windows.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read scenario file " + file.string();
        return std::nullopt;
    }
    std::stringstream content;
    // For an empty file nothing is inserted and ParseScenario gets "", which it reports as invalid
    // JSON.
    content << in.rdbuf();
    // Kept apart from error, which may be null and gets the file name put in front.
    std::string detail;
    auto world = ParseScenario(content.str(), &detail);
    if (!world && error) *error = file.string() + ": " + detail;
    // A file desk.json whose document has no name becomes the world "desk".
    if (world && world->name.empty()) world->name = file.stem().string();
    return world;
}

// Keeps the order of the table; BuiltInScenario lists these names in its error message.
std::vector<std::string> BuiltInScenarioNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kShippedScenarioCount; ++i)
        names.push_back(kShippedScenarios[i].name);
    return names;
}

std::optional<World> BuiltInScenario(std::string_view name, std::string* error) {
    for (std::size_t i = 0; i < kShippedScenarioCount; ++i) {
        // The first entry with exactly this name is used. If its JSON fails, the function returns
        // at once with that error instead of going on to the "no shipped scenario" message.
        if (name != kShippedScenarios[i].name) continue;
        std::string detail;
        auto world = ParseScenario(kShippedScenarios[i].json, &detail);
        if (!world && error) *error = "shipped scenario " + std::string(name) + ": " + detail;
        if (world && world->name.empty()) world->name = std::string(name);
        return world;
    }
    if (error) {
        std::string known;
        for (const auto& n : BuiltInScenarioNames())
            known += (known.empty() ? "" : ", ") + n;
        *error = "no shipped scenario \"" + std::string(name) + "\" (shipped: " + known + ")";
    }
    return std::nullopt;
}

std::optional<World> ResolveScenario(std::string_view nameOrPath, std::string* error) {
    // Shipped names come before the file system, so a file of the same name in the working
    // directory has to be given by a path such as ./name.
    for (std::size_t i = 0; i < kShippedScenarioCount; ++i)
        if (nameOrPath == kShippedScenarios[i].name) return BuiltInScenario(nameOrPath, error);
    // With an error_code, is_regular_file returns false for a path it cannot examine instead of
    // throwing; the reason is dropped and the text is treated as an unknown name.
    std::error_code ignored;
    const std::filesystem::path path{std::string(nameOrPath)};
    if (std::filesystem::is_regular_file(path, ignored)) return LoadScenarioFile(path, error);
    // No shipped name matches at this point, so this call is made for its failure: it yields the
    // message that lists the shipped names.
    return BuiltInScenario(nameOrPath, error);
}

} // namespace qelmor::platform::windows::sim
