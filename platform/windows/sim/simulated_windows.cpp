/*
 * Keeps one simulated Windows machine in memory: a World of monitors, files, registry and
 * environment, plus the rules that keep its display layout consistent. A layout edit runs under
 * the state's mutex, passes through Normalise and is announced by raiseDisplayChange once the
 * mutex is free. Reads of the layout use a WorldView, which BuildView makes on first use and the
 * state caches until an edit drops it. A simulated API call opens a CallScope, which waits out any
 * latency, takes the mutex and records the call, and on closing drops the view and raises the
 * change if the call asked for it.
 */
#include "platform/windows/sim/simulated_windows.h"

#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace qelmor::platform::windows::sim {

// ---- Text helpers ----------------------------------------------------------

void CrashProcess(const std::string& operation) {
    std::fprintf(stderr, "qelmor-sim: %s crashed the process (simulated)\n", operation.c_str());
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
#if defined(__unix__)
    // A simulated crash is expected; it leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#endif
    std::abort();
}

std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::u16string Widen(std::string_view text) {
    return Utf8ToUtf16(text);
}

// Writes no leading zeros: 0x000000AA gives "0xAA". The last digit is written even when it is
// zero, so 0 gives "0x0" and not a bare prefix.
std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t digit = (value >> shift) & 0xF;
        if (digit || started || shift == 0) {
            text.push_back(kDigits[digit]);
            started = true;
        }
    }
    return text;
}

// Returns -1 for a percentage that is not one of the steps. Normalise compares these results, and
// -1 sorts below every real step.
int ScaleIndex(uint32_t percent) {
    for (int i = 0; i < static_cast<int>(std::size(kScaleSteps)); ++i)
        if (kScaleSteps[i] == percent) return i;
    return -1;
}

// ---- World rules -------------------------------------------------------------

std::u16string OutputDeviceName(uint32_t number) {
    return u"\\\\.\\DISPLAY" + Widen(std::to_string(number));
}

const OutputView* WorldView::byDeviceName(std::u16string_view deviceName) const {
    // "\\.\DISPLAY<n>", n in decimal without leading zeros, as OutputDeviceName writes it.
    static constexpr std::u16string_view kPrefix = u"\\\\.\\display";
    // The name must be longer than the prefix, which also guarantees that digits has a first
    // character to look at below.
    if (deviceName.size() <= kPrefix.size() || AsciiLower(deviceName.substr(0, kPrefix.size())) != kPrefix)
        return nullptr;
    const auto digits = deviceName.substr(kPrefix.size());
    // With at most four digits the number stays below 10000, so the sum below cannot overflow.
    if (digits.size() > 4 || digits.front() == u'0') return nullptr; // kMaxOutputs has 4 digits
    uint32_t number = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return nullptr;
        // "12" goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        number = number * 10 + (c - u'0');
    }
    return output(number);
}

// Only a null name stands for the primary. A name that matches no output gives null, so a mistyped
// device does not silently become the primary.
const OutputView* WorldView::byDeviceNameOrPrimary(const char16_t* deviceName) const {
    return deviceName ? byDeviceName(deviceName) : primary();
}

// BuildView enters connected monitors only, so the target of an unplugged monitor is not found.
std::optional<std::size_t> WorldView::connectedTarget(uint32_t targetId) const {
    const auto it = targets.find(targetId);
    return it == targets.end() ? std::nullopt : std::optional(it->second);
}

// A key wins over a hardware id, and disconnected monitors are found too. Callers that need a live
// monitor have to check connected themselves, as ResolveVcp does.
std::optional<std::size_t> WorldView::monitorNamed(std::string_view key) const {
    const auto wanted = AsciiLower(Widen(key));
    if (auto it = keys.find(wanted); it != keys.end()) return it->second;
    if (auto it = hardwareIds.find(wanted); it != hardwareIds.end()) return it->second;
    return std::nullopt;
}

// Follows the same rule as WorldView::monitorNamed but reads the world directly, so an edit needs
// no view. The two passes matter: a key further down the list beats a hardware id that matches
// earlier. Returns -1 when nothing matches.
int FindMonitor(const World& world, std::string_view key) {
    const auto wanted = AsciiLower(Widen(key));
    for (std::size_t i = 0; i < world.monitors.size(); ++i) {
        const auto& monitor = world.monitors[i];
        if (AsciiLower(Widen(monitor.key)) == wanted) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < world.monitors.size(); ++i)
        if (AsciiLower(world.monitors[i].hardwareId) == wanted) return static_cast<int>(i);
    return -1;
}

// Gives the mode as the panel has it when not rotated. The odd orientations are the quarter turns,
// so 1080 x 1920 at orientation 1 becomes 1920 x 1080.
ModeSpec NaturalMode(const CurrentMode& mode) {
    const bool portrait = (mode.orientation & 1u) != 0;
    return ModeSpec{portrait ? mode.height : mode.width, portrait ? mode.width : mode.height, mode.frequency,
                    mode.bitsPerPixel};
}

// Clamps instead of wrapping, so a display pushed past the coordinate range stays at its edge and
// does not jump to the other side.
int32_t ToCoordinate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The right and bottom edges are exclusive: x 100 with width 1920 gives 2020. The sums are made in
// 64 bits so that they cannot overflow before they are clamped.
RectL DesktopRect(const CurrentMode& mode) {
    return {mode.position.x, mode.position.y, ToCoordinate(int64_t{mode.position.x} + mode.width),
            ToCoordinate(int64_t{mode.position.y} + mode.height)};
}

namespace {

// Lists the monitors that show a desktop, as indices in output order. It is empty only when no
// monitor is connected.
std::vector<std::size_t> ActiveMonitors(const World& world) {
    bool anyInternal = false, anyExternal = false;
    for (const auto& monitor : world.monitors)
        if (monitor.connected) (monitor.internal ? anyInternal : anyExternal) = true;
    // Windows refuses a topology that would leave no display, so a world
    // that asks for one shows every connected monitor instead.
    auto isActive = [&](const MonitorSpec& monitor) {
        if (!monitor.connected) return false;
        // Internal-only hides the external monitors only if there is an internal one to show. The
        // external-only case below mirrors it.
        if (world.topology == kDisplayConfigTopologyInternal && anyInternal) return monitor.internal;
        if (world.topology == kDisplayConfigTopologyExternal && anyExternal) return !monitor.internal;
        return true;
    };
    std::vector<std::size_t> active;
    for (std::size_t i = 0; i < world.monitors.size(); ++i)
        if (isActive(world.monitors[i])) active.push_back(i);
    // A stable sort, so monitors on the same output number keep their order in the world.
    std::stable_sort(active.begin(), active.end(), [&](std::size_t a, std::size_t b) {
        return world.monitors[a].output < world.monitors[b].output;
    });
    return active;
}

// The flagged primary when it is active, else the first active internal
// panel, else the first active monitor.
std::optional<std::size_t> EffectivePrimary(const World& world, const std::vector<std::size_t>& active) {
    // The active list is sorted by output, so in each step the lowest output number wins.
    for (auto i : active)
        if (world.monitors[i].primary) return i;
    for (auto i : active)
        if (world.monitors[i].internal) return i;
    if (!active.empty()) return active.front();
    return std::nullopt;
}

// Edges are exclusive, so neighbours do not overlap: with a from 0 to 1920 and b starting at 1920,
// the test 1920 < 1920 is false.
bool Overlaps(const CurrentMode& a, const CurrentMode& b) {
    const int64_t ar = int64_t{a.position.x} + a.width, ab = int64_t{a.position.y} + a.height;
    const int64_t br = int64_t{b.position.x} + b.width, bb = int64_t{b.position.y} + b.height;
    return a.position.x < br && b.position.x < ar && a.position.y < bb && b.position.y < ab;
}

// Windows keeps an extended desktop in one piece: every display shares part
// of an edge with another.
bool Touches(const CurrentMode& a, const CurrentMode& b) {
    const int64_t ar = int64_t{a.position.x} + a.width, ab = int64_t{a.position.y} + a.height;
    const int64_t br = int64_t{b.position.x} + b.width, bb = int64_t{b.position.y} + b.height;
    // Strict comparisons, so displays that meet only at a corner do not touch. One of 1920 x 1080
    // at the origin and another at (1920, 1080) share an edge coordinate but no length of edge.
    const bool verticalOverlap = a.position.y < bb && b.position.y < ab;
    const bool horizontalOverlap = a.position.x < br && b.position.x < ar;
    return ((ar == b.position.x || br == a.position.x) && verticalOverlap) ||
           ((ab == b.position.y || bb == a.position.y) && horizontalOverlap);
}

// Gives the point as seen from origin, so origin itself becomes (0, 0).
PointL Offset(PointL point, PointL origin) {
    return {ToCoordinate(int64_t{point.x} - origin.x), ToCoordinate(int64_t{point.y} - origin.y)};
}

} // namespace

// Derives the outputs, the lookup tables and the attached desktops from the world without changing
// it. Expects a world that went through Normalise, since an active monitor with output 0 would
// index before the first output.
WorldView BuildView(const World& world) {
    WorldView view;
    uint32_t wired = 0;
    for (const auto& monitor : world.monitors)
        wired = std::max(wired, monitor.output);
    // Without a fixed output count there is one free output beyond the highest wired one: monitors
    // on 1 and 3 give 4 outputs. With a fixed count of 2 the same monitors give 3, because a wired
    // output is not cut off.
    const uint32_t count =
        world.adapter.outputCount == 0 ? wired + 1 : std::max(world.adapter.outputCount, wired);
    view.outputs.resize(count);
    for (uint32_t n = 1; n <= count; ++n)
        view.outputs[n - 1].number = n;
    view.outputOfMonitor.assign(world.monitors.size(), 0);
    for (std::size_t i = 0; i < world.monitors.size(); ++i) {
        const auto& monitor = world.monitors[i];
        // emplace keeps the first entry, so of two monitors with the same key or hardware id the
        // earlier one is found, as in FindMonitor.
        view.keys.emplace(AsciiLower(Widen(monitor.key)), i);
        view.hardwareIds.emplace(AsciiLower(monitor.hardwareId), i);
        // Unplugged monitors can still be found by name but have no target and do not wire an
        // output.
        if (!monitor.connected) continue;
        view.targets.emplace(monitor.targetId, i);
        if (monitor.output >= 1 && monitor.output <= count && !view.outputs[monitor.output - 1].wired)
            view.outputs[monitor.output - 1].wired = i;
    }

    const auto active = ActiveMonitors(world);
    const auto primary = EffectivePrimary(world, active);
    // With no connected monitor, every output stays detached and there is no primary.
    if (!primary) return view;
    // Subtracted from every attached position, so the primary lies at (0, 0) in the view.
    const PointL origin = world.monitors[*primary].current.position;
    const bool clone = world.topology == kDisplayConfigTopologyClone && active.size() > 1;

    // The first monitor to join decides the output's mode, and later ones only become members. Two
    // active monitors with the same output number therefore share one desktop even when the
    // topology is not clone.
    auto join = [&](uint32_t number, std::size_t monitor) {
        auto& output = view.outputs[number - 1];
        if (output.members.empty()) {
            output.attached = true;
            output.mode = world.monitors[monitor].current;
            output.mode.position = Offset(output.mode.position, origin);
        }
        output.members.push_back(monitor);
        view.outputOfMonitor[monitor] = number;
        return &output;
    };
    // Normalise numbers every monitor's output, so each lies in 1…count.
    const uint32_t primaryOutput = world.monitors[*primary].output;
    view.primaryNumber = primaryOutput;
    // Joins first, so that the primary's mode becomes the shared mode of a cloned output.
    join(primaryOutput, *primary)->primary = true;
    for (auto i : active) {
        if (i == *primary) continue;
        // A clone gathers every active monitor on the primary's output, and their own outputs stay
        // detached.
        join(clone ? primaryOutput : world.monitors[i].output, i);
    }
    if (clone) view.outputs[primaryOutput - 1].mode.position = {};
    return view;
}

namespace {

// Writes the low 16 bits as exactly four digits, zeros included. Callers that need two digits mask
// the value and drop the first two: 0x02 gives "0002" and then "02".
std::u16string Hex4(uint32_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (int shift = 12; shift >= 0; shift -= 4)
        text.push_back(kDigits[(value >> shift) & 0xF]);
    return text;
}

// The 32-bit FNV-1a hash, taking the low byte of each unit before the high one. It depends on the
// text alone, so the same monitor on the same port gets the same persistence key in every run.
uint32_t Fnv(std::u16string_view text) {
    uint32_t hash = 2166136261u;
    for (char16_t unit : text) {
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return hash;
}

} // namespace

// Fills in what a world leaves blank and repairs what contradicts itself. The steps build on one
// another: output numbers feed the target ids, those feed the device paths, and those feed the
// persistence keys. Primary and positions come last because they depend on the topology. Code that
// edits the layout calls this before it releases the lock.
void Normalise(World& world) {
    // Outputs: keep the wired ones, give the others the next free numbers.
    // Those lie in 1…(number of monitors), so only that range is tracked.
    const std::size_t monitorCount = world.monitors.size();
    // Indexed by output number, so element 0 stays unused. With three monitors on outputs 0, 5 and
    // 1, the 5 is outside the range and is ignored, and the first monitor gets 2.
    std::vector<bool> used(monitorCount + 1, false);
    for (const auto& monitor : world.monitors)
        if (monitor.output != 0 && monitor.output <= monitorCount) used[monitor.output] = true;
    uint32_t next = 1;
    for (auto& monitor : world.monitors) {
        if (monitor.output != 0) continue;
        // Ends within the range: the monitor being numbered holds no number yet, so at most
        // monitorCount - 1 of them are taken.
        while (used[next])
            ++next;
        monitor.output = next;
        used[next] = true;
    }

    for (std::size_t i = 0; i < world.monitors.size(); ++i) {
        auto& monitor = world.monitors[i];
        // Two monitors of the same model without keys share this key, and lookups by it then find
        // the first.
        if (monitor.key.empty()) monitor.key = Narrow(monitor.hardwareId);
        // Output 2 gives 0x1102. moveMonitor sets the id back to 0 to have it derived again from
        // the new output.
        if (monitor.targetId == 0) monitor.targetId = 0x1100 + monitor.output;
        const auto index = Widen(std::to_string(i + 1));
        // Built from the monitor's place in the list and not from its output, so a move to another
        // port leaves it alone.
        if (monitor.deviceId.empty())
            monitor.deviceId =
                u"MONITOR\\" + monitor.hardwareId + u"\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\000" + index;
        // Contains the target id, which therefore has to be settled above. moveMonitor clears the
        // path for the same reason.
        if (monitor.devicePath.empty())
            monitor.devicePath = u"\\\\?\\DISPLAY#" + monitor.hardwareId + u"#5&2b0d4f3&0&UID" +
                                 Widen(std::to_string(monitor.targetId)) +
                                 u"#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
        if (monitor.persistenceKey.empty()) {
            // Covers the device path, so the key changes when the monitor moves to another port
            // and moveMonitor has cleared both. For the first monitor with target id 0x1102, the
            // hardware id is followed by "0_02_07E6_01^" and 32 digits cut from this one hash.
            const uint32_t hash = Fnv(monitor.hardwareId + monitor.devicePath);
            monitor.persistenceKey = monitor.hardwareId + u"0_" + Hex4(monitor.targetId & 0xFF).substr(2) +
                                     u"_07E6_" + Hex4(static_cast<uint32_t>(i + 1)).substr(2) + u"^" +
                                     Hex4(hash >> 16) + Hex4(hash) + Hex4(~hash >> 16) + Hex4(~hash) +
                                     Hex4(hash >> 8) + Hex4(hash >> 4) + Hex4(~hash >> 8) + Hex4(~hash >> 4);
        }
        // A width of 0 means that no mode was chosen yet, and the first listed one is taken. The
        // position is left alone, and a monitor without modes keeps its width of 0.
        if (monitor.current.width == 0 && !monitor.modes.empty()) {
            const auto& mode = monitor.modes.front();
            monitor.current.width = mode.width;
            monitor.current.height = mode.height;
            monitor.current.frequency = mode.frequency;
            monitor.current.bitsPerPixel = mode.bitsPerPixel;
            monitor.current.orientation = kDmdoDefault;
        }
        // The order matters: the recommended scale is made valid first, then the maximum is raised
        // to it if needed, and the current scale is checked against both. An unknown maximum has
        // index -1, so it counts as too low and is replaced as well.
        if (ScaleIndex(monitor.dpi.recommendedPercent) < 0) monitor.dpi.recommendedPercent = 100;
        if (ScaleIndex(monitor.dpi.maximumPercent) < ScaleIndex(monitor.dpi.recommendedPercent))
            monitor.dpi.maximumPercent = monitor.dpi.recommendedPercent;
        if (ScaleIndex(monitor.dpi.currentPercent) < 0 ||
            ScaleIndex(monitor.dpi.currentPercent) > ScaleIndex(monitor.dpi.maximumPercent))
            monitor.dpi.currentPercent = monitor.dpi.recommendedPercent;
    }

    // Database topology: one connected display is internal or external;
    // otherwise keep what was set (extend when nothing was).
    std::size_t connected = 0;
    // Ends up at the last connected monitor, and is read only when there is at most one. It stays
    // null when there is none, which counts as internal.
    const MonitorSpec* only = nullptr;
    for (const auto& monitor : world.monitors)
        if (monitor.connected) ++connected, only = &monitor;
    if (connected <= 1)
        world.topology =
            only && !only->internal ? kDisplayConfigTopologyExternal : kDisplayConfigTopologyInternal;
    else if (world.topology == 0)
        world.topology = kDisplayConfigTopologyExtend;

    // One primary flag, on a connected monitor (the user's choice, kept
    // while that monitor is connected).
    int flagged = -1;
    // Of several flagged monitors the first connected one keeps the flag. The loops below choose
    // only when none is left: an internal panel first, then any connected monitor.
    for (std::size_t i = 0; i < world.monitors.size(); ++i)
        if (world.monitors[i].primary && world.monitors[i].connected && flagged < 0)
            flagged = static_cast<int>(i);
    if (flagged < 0)
        for (std::size_t i = 0; i < world.monitors.size() && flagged < 0; ++i)
            if (world.monitors[i].connected && world.monitors[i].internal) flagged = static_cast<int>(i);
    if (flagged < 0)
        for (std::size_t i = 0; i < world.monitors.size() && flagged < 0; ++i)
            if (world.monitors[i].connected) flagged = static_cast<int>(i);
    // Clears the flag everywhere else, unplugged monitors included. With nothing connected,
    // flagged is still -1 and no monitor keeps it.
    for (std::size_t i = 0; i < world.monitors.size(); ++i)
        world.monitors[i].primary = static_cast<int>(i) == flagged;

    // The shown primary sits at the desktop's origin.
    const auto active = ActiveMonitors(world);
    // Can differ from the flagged monitor. Under an external-only topology a flagged internal
    // panel is hidden, so an external monitor serves as primary while the panel keeps its flag for
    // later.
    const auto primary = EffectivePrimary(world, active);
    if (!primary) return;
    const PointL origin = world.monitors[*primary].current.position;
    // Hidden monitors move along too, which keeps the arrangement intact. A primary at x 1920
    // beside a monitor at 0 ends up at 0, with the other at -1920.
    for (auto& monitor : world.monitors)
        monitor.current.position = Offset(monitor.current.position, origin);

    // Extended outputs that overlap an earlier one, or touch none, go to the
    // right end.
    if (world.topology == kDisplayConfigTopologyClone && active.size() > 1) return;
    // Starts with the primary, which is not moved. The others are judged in output order against
    // those already placed, so a display that touches only a later one counts as touching none.
    std::vector<std::size_t> placed{*primary};
    auto rightEnd = [&](std::size_t p) {
        return int64_t{world.monitors[p].current.position.x} + world.monitors[p].current.width;
    };
    // Follows the rightmost edge so far. With a primary from 0 to 1920, a second display of width
    // 1280 at x 500 overlaps it and goes to x 1920, and the next one to be moved goes to 3200.
    int64_t right = std::max<int64_t>(0, rightEnd(*primary));
    for (auto i : active) {
        if (i == *primary) continue;
        auto& mode = world.monitors[i].current;
        const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](std::size_t p) {
            return Overlaps(world.monitors[p].current, mode);
        });
        const bool touches = std::any_of(placed.begin(), placed.end(), [&](std::size_t p) {
            return Touches(world.monitors[p].current, mode);
        });
        if (overlaps || !touches) mode.position = {ToCoordinate(right), 0};
        placed.push_back(i);
        right = std::max(right, rightEnd(i));
    }
}

// Gives one monitor a new mode and moves its neighbours so that the desktop stays together. The
// position inside the passed mode is ignored, and the index must be valid.
void ApplyMode(World& world, std::size_t index, const CurrentMode& mode) {
    auto& monitor = world.monitors[index];
    // A copy, because the edges before the change are still needed after current has been
    // overwritten.
    const CurrentMode old = monitor.current;
    // Widened before subtracting, so a smaller mode gives a negative difference: from 2560 to 1920
    // is -640.
    const int64_t dw = int64_t{mode.width} - old.width;
    const int64_t dh = int64_t{mode.height} - old.height;
    const int64_t oldRight = int64_t{old.position.x} + old.width;
    const int64_t oldBottom = int64_t{old.position.y} + old.height;
    monitor.current = mode;
    monitor.current.position = old.position;
    // Cloned displays share one output, so there is no neighbour to move.
    if (world.topology == kDisplayConfigTopologyClone) return;

    const auto active = ActiveMonitors(world);
    // Compares with the right edge from before the change, which is where the neighbours still
    // are.
    auto touchesRightOf = [&](const CurrentMode& other) { return other.position.x == oldRight; };
    auto touchesBelow = [&](const CurrentMode& other) { return other.position.y == oldBottom; };
    // A display left of (or above) the others keeps its far edge where it was,
    // so it stays against them; otherwise the displays right of and below it
    // move with its edge.
    bool leftOfOthers = !monitor.primary && std::any_of(active.begin(), active.end(), [&](std::size_t i) {
        return i != index && touchesRightOf(world.monitors[i].current);
    }) && old.position.x < 0;
    bool aboveOthers = !monitor.primary && std::any_of(active.begin(), active.end(), [&](std::size_t i) {
        return i != index && touchesBelow(world.monitors[i].current);
    }) && old.position.y < 0;
    // A display at x -1920 that grows from 1920 to 2560 moves to -2560, so its right edge stays at
    // 0 against its neighbour.
    if (leftOfOthers) monitor.current.position.x = ToCoordinate(monitor.current.position.x - dw);
    if (aboveOthers) monitor.current.position.y = ToCoordinate(monitor.current.position.y - dh);
    for (auto i : active) {
        if (i == index) continue;
        auto& other = world.monitors[i].current;
        // When a display at 0 grows from 1920 to 2560, its neighbour at 1920 moves to 2560.
        if (!leftOfOthers && touchesRightOf(other)) other.position.x = ToCoordinate(other.position.x + dw);
        if (!aboveOthers && touchesBelow(other)) other.position.y = ToCoordinate(other.position.y + dh);
    }
    // Settles what the single step above leaves. In a row of three 1920-wide displays whose first
    // is the primary and grows to 2560, the second moves to 2560 and then overlaps the third at
    // 3840, which goes to the right end at 4480.
    Normalise(world);
}

// ---- State -----------------------------------------------------------------

const WorldView& SimulatedWindows::State::view() {
    // Callers hold the state's mutex here. The returned reference lasts until the view is dropped,
    // so it must not be kept beyond the lock.
    if (!view_) {
        view_ = BuildView(world_);
        ++viewBuilds;
    }
    return *view_;
}

void SimulatedWindows::State::record(const std::string& operation, std::string arguments) {
    // Counted apart from the list below, so the count stays right after old records have been
    // dropped.
    ++callCounts[operation];
    if (calls.size() >= kRecentCalls) calls.pop_front();
    calls.push_back({operation, std::move(arguments), now()});
}

// Finds the rule that fails this call, if there is one. Every rule that matches is counted, even
// after an earlier one has decided to fail the call, so the numbering of one rule does not depend
// on another. The first failing rule in the order of adding wins.
std::optional<FailureRule> SimulatedWindows::State::injected(const std::string& operation,
                                                             const CallSubject& subject) {
    std::optional<FailureRule> result;
    for (auto& active : failures) {
        const auto& rule = active.rule;
        if (rule.operation != operation && rule.operation != "*") continue;
        // A call that carries no VCP code does not match a rule that names one. The monitor, index
        // and packet filters work the same way.
        if (rule.vcpCode && subject.vcpCode != rule.vcpCode) continue;
        if (rule.monitor &&
            (!subject.monitor || AsciiLower(Widen(*subject.monitor)) != AsciiLower(Widen(*rule.monitor))))
            continue;
        if (rule.physicalMonitorIndex && subject.physicalMonitorIndex != rule.physicalMonitorIndex) continue;
        if (rule.packetType && subject.packetType != rule.packetType) continue;
        // Counted after the filters, so "the third call" means the third one that this rule
        // applies to.
        const uint32_t count = ++active.matched;
        // Treats 0 as 1, which also keeps the remainder below from dividing by zero. With n = 3,
        // nth fails call 3 alone, and everyNth fails calls 3, 6, 9 and so on.
        const uint32_t n = rule.n == 0 ? 1 : rule.n;
        const bool fails = rule.when == FailureRule::When::always ||
                           (rule.when == FailureRule::When::nth && count == n) ||
                           (rule.when == FailureRule::When::everyNth && count % n == 0);
        if (fails && !result) result = rule;
    }
    if (result && result->crash) CrashProcess(operation);
    return result;
}

std::chrono::milliseconds SimulatedWindows::State::now() const {
    // A clock given to setClock replaces real time in the call records. It does not shorten the
    // waits in delay, which really sleep.
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - created);
}

// Adds up the latency of the operation, of "*" and of the VCP code: 10, 5 and 20 ms make 35.
void SimulatedWindows::State::delay(const std::string& operation, std::optional<uint8_t> vcpCode) const {
    std::chrono::milliseconds total{0};
    {
        std::lock_guard lock(mutex);
        if (auto it = latency.find(operation); it != latency.end()) total += it->second;
        if (auto it = latency.find("*"); it != latency.end()) total += it->second;
        if (vcpCode)
            if (auto it = vcpLatency.find(*vcpCode); it != vcpLatency.end()) total += it->second;
    }
    // Sleeps after the lock is released, so a slow call on one thread does not hold up the others.
    if (total.count() > 0) std::this_thread::sleep_for(total);
}

// Must be called without the state's mutex, which it takes itself to read the primary's mode.
// Handlers then run without that mutex, so they can query the machine.
void SimulatedWindows::State::raiseDisplayChange() {
    DisplayChange change;
    {
        std::lock_guard lock(mutex);
        ++displayChanges;
        // With no display connected the change keeps its default values, and the handlers are
        // still told.
        if (const auto* primary = view().primary()) {
            change.bitsPerPixel = primary->mode.bitsPerPixel;
            change.width = primary->mode.width;
            change.height = primary->mode.height;
        }
    }
    std::lock_guard lock(handlers->mutex);
    const auto current = handlers->byId; // a handler may unsubscribe itself
    // A handler that an earlier one removed in this round is not called.
    for (const auto& [id, handler] : current)
        if (handlers->byId.count(id)) handler(change);
}

CallScope::CallScope(SimulatedWindows::State& state, const std::string& operation, std::string arguments,
                     std::optional<uint8_t> vcpCode)
    : state_(state), operation_(operation) {
    // Comes before the lock, because delay takes the same mutex for its lookups and then sleeps.
    state_.delay(operation_, vcpCode);
    lock_ = std::unique_lock(state_.mutex);
    state_.record(operation_, std::move(arguments));
}

// The order matters: the stale view is dropped while the lock is still held, so no other thread
// can read it. The display change is raised after unlocking, because raiseDisplayChange takes the
// mutex again.
CallScope::~CallScope() {
    if (lock_.owns_lock()) {
        if (edited_) state_.dropView();
        lock_.unlock();
    }
    if (changed_) state_.raiseDisplayChange();
}

// ---- SimulatedWindows --------------------------------------------------------

class SimulatedWindows::Areas {
public:
    // The areas share one state. The shell and the processes also need the machine itself, for its
    // documents folder and to hand to program handlers.
    Areas(SimulatedWindows& windows, State& state)
        : display(state), monitors(state), color(state), files(state), registry(state), shell(windows, state),
          processes(windows, state), deviceSetup(state), power(state), hotkeys(state) {}
    SimDisplayConfig display;
    SimMonitorConfig monitors;
    SimColorProfile color;
    SimFiles files;
    SimRegistry registry;
    SimShell shell;
    SimProcesses processes;
    SimDeviceSetup deviceSetup;
    SimPower power;
    SimHotkeys hotkeys;
};

namespace {

// The fallback is for a missing variable only; one that exists but is empty returns its empty
// value.
std::u16string EnvironmentValue(const World& world, std::u16string_view name, std::u16string fallback) {
    const auto wanted = AsciiLower(name);
    for (const auto& [key, value] : world.environment)
        if (AsciiLower(key) == wanted) return value;
    return fallback;
}

ProcessResult RunDisplaySwitch(SimulatedWindows& windows, const std::vector<std::u16string>& arguments) {
    // DisplaySwitch.exe takes one switch; without a known one it would show
    // its flyout, which changes nothing here.
    static const std::map<std::u16string, uint32_t> kSwitches = {
        {u"/clone", kDisplayConfigTopologyClone},
        {u"/extend", kDisplayConfigTopologyExtend},
        {u"/internal", kDisplayConfigTopologyInternal},
        {u"/external", kDisplayConfigTopologyExternal},
    };
    // A switch that setTopology refuses, for example with one display connected, goes unnoticed
    // here, and the result is the same as on success.
    if (arguments.size() == 1)
        if (auto it = kSwitches.find(AsciiLower(arguments.front())); it != kSwitches.end())
            windows.setTopology(it->second);
    return ProcessResult{};
}

// cmd.exe as far as the program uses it: "/c exit N", "/c echo text 1>&2"
// and "/c start ..." (which opens what it is given and exits with 0).
ProcessResult RunCommandInterpreter(SimulatedWindows&, const std::vector<std::u16string>& arguments) {
    ProcessResult result;
    if (arguments.empty() || AsciiLower(arguments.front()) != u"/c") return result;
    std::string command;
    // Joins the arguments with single spaces, so "exit" and "3" passed separately read the same as
    // "exit 3".
    for (std::size_t i = 1; i < arguments.size(); ++i)
        command += (i > 1 ? " " : "") + Narrow(arguments[i]);
    if (command.rfind("exit ", 0) == 0) {
        // Text that is not a number gives exit code 0.
        result.exitCode = static_cast<uint32_t>(std::strtoul(command.c_str() + 5, nullptr, 10));
    } else if (command.rfind("echo ", 0) == 0) {
        std::string text = command.substr(5);
        // The redirection is recognised only at the very end. "echo text 1>&2" puts "text " and a
        // line break on standard error, and the space before the redirection stays.
        const bool toError = text.size() >= 4 && text.compare(text.size() - 4, 4, "1>&2") == 0;
        if (toError) text.resize(text.size() - 4);
        (toError ? result.standardError : result.standardOutput) = text + "\r\n";
    }
    return result;
}

} // namespace

SimulatedWindows::SimulatedWindows() : SimulatedWindows(DefaultWorld()) {}

// The areas keep references to the state, so state_ has to be initialised before areas_, and
// neither can be replaced on its own later.
SimulatedWindows::SimulatedWindows(World world)
    : state_(std::make_unique<State>()), areas_(std::make_unique<Areas>(*this, *state_)) {
    Normalise(world);
    state_->editWorld() = std::move(world);
    // Read once, so changing SystemRoot later does not move the programs registered here.
    const auto systemRoot = EnvironmentValue(state_->world(), u"SystemRoot", u"C:\\Windows");
    registerProgram(systemRoot + u"\\System32\\DisplaySwitch.exe", RunDisplaySwitch);
    // explorer.exe exits with 1 even when it opened what it was asked to.
    registerProgram(systemRoot + u"\\explorer.exe",
                    [](SimulatedWindows&, const std::vector<std::u16string>&) {
                        return ProcessResult{1, {}, {}};
                    });
    registerProgram(systemRoot + u"\\System32\\cmd.exe", RunCommandInterpreter);
}

// Deletes only a folder that documentsFolder made. One given to setDocumentsFolder belongs to the
// caller and stays.
SimulatedWindows::~SimulatedWindows() {
    if (state_->ownsDocuments) {
        std::error_code ignored;
        std::filesystem::remove_all(state_->documents, ignored);
    }
}

// This and the accessors below return references into the machine, which must not be used after it
// is destroyed.
DisplayConfigApi& SimulatedWindows::displayConfig() {
    return areas_->display;
}
MonitorConfigApi& SimulatedWindows::monitorConfig() {
    return areas_->monitors;
}
ColorProfileApi& SimulatedWindows::colorProfile() {
    return areas_->color;
}
FileApi& SimulatedWindows::files() {
    return areas_->files;
}
DeviceSetupApi& SimulatedWindows::deviceSetup() {
    return areas_->deviceSetup;
}
RegistryApi& SimulatedWindows::registry() {
    return areas_->registry;
}
ShellApi& SimulatedWindows::shell() {
    return areas_->shell;
}
ProcessApi& SimulatedWindows::processes() {
    return areas_->processes;
}
PowerApi& SimulatedWindows::power() {
    return areas_->power;
}

HotkeyApi& SimulatedWindows::hotkeys() {
    return areas_->hotkeys;
}

DisplayChangeSubscription SimulatedWindows::subscribeDisplayChange(DisplayChangeHandler handler) {
    auto handlers = state_->handlers;
    std::lock_guard lock(handlers->mutex);
    const uint64_t id = handlers->nextId++;
    handlers->byId.emplace(id, std::move(handler));
    // Holds a weak pointer, so ending a subscription after the machine is gone does nothing. Ids
    // count upwards, so an old subscription cannot remove a newer handler.
    return DisplayChangeSubscription([weak = std::weak_ptr(handlers), id] {
        if (auto alive = weak.lock()) {
            std::lock_guard lock(alive->mutex);
            alive->byId.erase(id);
        }
    });
}

// Returns a copy, so later changes do not show in it.
World SimulatedWindows::snapshot() const {
    std::lock_guard lock(state_->mutex);
    return state_->world();
}

// Normalises its own copy before taking the lock. Handles that are open stay in their tables and
// are matched against the new world by key on their next use.
void SimulatedWindows::load(World world) {
    Normalise(world);
    {
        std::lock_guard lock(state_->mutex);
        state_->editWorld() = std::move(world);
    }
    state_->raiseDisplayChange();
}

// The edit runs with the state's mutex held, so it should work on the World it is given and not
// call the machine, and it must not keep the reference. Blanks it leaves are filled by Normalise
// before anyone else can see them.
void SimulatedWindows::mutate(const std::function<void(World&)>& edit) {
    {
        std::lock_guard lock(state_->mutex);
        auto& world = state_->editWorld();
        edit(world);
        Normalise(world);
    }
    state_->raiseDisplayChange();
}

namespace {

// Accepts a null error, and returns false so that callers can return its result directly.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

} // namespace

// A monitor that is already connected counts as success and raises no event. An unknown name
// fails, and then nothing has changed.
bool SimulatedWindows::plugMonitor(const std::string& monitor, std::string* error) {
    {
        std::lock_guard lock(state_->mutex);
        auto& world = state_->editWorld();
        const int index = FindMonitor(world, monitor);
        if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
        auto& spec = world.monitors[index];
        if (spec.connected) return true;
        // Counts the others before this one is connected: 1 means that the desktop is about to get
        // its second display.
        std::size_t connected = 0;
        for (const auto& m : world.monitors)
            connected += m.connected;
        spec.connected = true;
        // Windows extends the desktop onto a newly connected display.
        if (connected == 1 && world.topology != kDisplayConfigTopologyClone)
            world.topology = kDisplayConfigTopologyExtend;
        // As the only display its topology follows from its kind, and Normalise sets it.
        if (connected == 0) world.topology = 0;
        spec.current.position = {}; // overlaps the primary, so it goes to the right end
        Normalise(world);
    }
    state_->raiseDisplayChange();
    return true;
}

// The monitor stays in the world with its modes and VCP values, so plugMonitor can bring it back.
// Normalise passes the primary flag on to another connected monitor if this one had it.
bool SimulatedWindows::unplugMonitor(const std::string& monitor, std::string* error) {
    {
        std::lock_guard lock(state_->mutex);
        auto& world = state_->editWorld();
        const int index = FindMonitor(world, monitor);
        if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
        auto& spec = world.monitors[index];
        if (!spec.connected) return true;
        spec.connected = false;
        if (spec.primary) spec.primary = false;
        // Handles of its physical monitors stay allocated (a leak is the
        // caller's) but answer no more.
        Normalise(world);
    }
    state_->raiseDisplayChange();
    return true;
}

bool SimulatedWindows::moveMonitor(const std::string& monitor, uint32_t output, std::string* error) {
    if (output < 1 || output > kMaxOutputs)
        return Fail(error, "output " + std::to_string(output) + " is out of range (1…" +
                               std::to_string(kMaxOutputs) + ")");
    {
        std::lock_guard lock(state_->mutex);
        auto& world = state_->editWorld();
        const int index = FindMonitor(world, monitor);
        if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
        const uint32_t previous = world.monitors[index].output;
        // No move, so the ids stay as they are and no event is raised.
        if (previous == output) return true;
        // Windows names the target and the monitor's device interface after
        // the port, so both are derived again for every monitor that moves.
        const auto rewire = [](MonitorSpec& spec, uint32_t to) {
            spec.output = to;
            spec.targetId = 0;
            spec.devicePath.clear();
            spec.persistenceKey.clear();
        };
        // Swaps places with whatever is on the new output: moving the monitor on 1 to 2 puts the
        // one from 2 on 1. This has to run before the moved monitor gets its new number, or it
        // would match itself and be sent back.
        for (auto& other : world.monitors)
            if (other.output == output) rewire(other, previous);
        rewire(world.monitors[index], output);
        Normalise(world);
    }
    state_->raiseDisplayChange();
    return true;
}

// Acts like the buttons on the monitor: only its reported VCP value changes. The Windows mode
// stays as it was, so no display change is raised.
bool SimulatedWindows::rotateThroughOsd(const std::string& monitor, uint32_t degrees, std::string* error) {
    std::lock_guard lock(state_->mutex);
    auto& world = state_->editWorld();
    const int index = FindMonitor(world, monitor);
    if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
    auto& spec = world.monitors[index];
    // The values come from the monitor's own table, so different monitors can report the same
    // angle with different numbers.
    const auto value = spec.osdRotationValues.find(degrees);
    if (value == spec.osdRotationValues.end())
        return Fail(error, "rotation must be 0, 90, 180 or 270 (got " + std::to_string(degrees) + ")");
    for (auto& physical : spec.physicalMonitors) {
        // Adds the feature if the monitor did not have it, and the maximum is raised below so that
        // it is not less than the current value.
        auto& feature = physical.vcp[0xAA];
        feature.current = value->second;
        if (feature.maximum < value->second) feature.maximum = value->second;
    }
    return true;
}

// Sets the value directly on every physical monitor of the named one, adding the code where it is
// missing. Unlike SetVCPFeature it passes no failure rules and leaves no call record.
bool SimulatedWindows::setVcpValue(const std::string& monitor, uint8_t vcpCode, uint32_t value,
                                   std::string* error) {
    std::lock_guard lock(state_->mutex);
    auto& world = state_->editWorld();
    const int index = FindMonitor(world, monitor);
    if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
    for (auto& physical : world.monitors[index].physicalMonitors)
        physical.vcp[vcpCode].current = value;
    return true;
}

// Passing nullopt removes the fixed string, and DefaultCapabilities builds one again on the next
// request.
bool SimulatedWindows::setCapabilities(const std::string& monitor, std::optional<std::string> capabilities,
                                       std::string* error) {
    std::lock_guard lock(state_->mutex);
    auto& world = state_->editWorld();
    const int index = FindMonitor(world, monitor);
    if (index < 0) return Fail(error, "no monitor \"" + monitor + "\"");
    for (auto& physical : world.monitors[index].physicalMonitors)
        physical.capabilities = capabilities;
    return true;
}

bool SimulatedWindows::setTopology(uint32_t topology, std::string* error) {
    if (topology != kDisplayConfigTopologyInternal && topology != kDisplayConfigTopologyClone &&
        topology != kDisplayConfigTopologyExtend && topology != kDisplayConfigTopologyExternal)
        return Fail(error, "unknown topology " + std::to_string(topology));
    {
        std::lock_guard lock(state_->mutex);
        auto& world = state_->editWorld();
        std::size_t connected = 0;
        for (const auto& monitor : world.monitors)
            connected += monitor.connected;
        // With fewer than two displays Normalise would overwrite the topology at once, so the
        // request is refused instead.
        if (connected < 2) return Fail(error, "one display: the topology cannot change");
        world.topology = topology;
        Normalise(world);
    }
    state_->raiseDisplayChange();
    return true;
}

// The rule's count starts at 0, so calls made before it was added do not count towards its n.
void SimulatedWindows::addFailure(FailureRule rule) {
    std::lock_guard lock(state_->mutex);
    state_->failures.push_back({std::move(rule), 0});
}

void SimulatedWindows::clearFailures() {
    std::lock_guard lock(state_->mutex);
    state_->failures.clear();
}

// Replaces an earlier value for the same operation. The name "*" applies to every call, on top of
// the operation's own latency.
void SimulatedWindows::setLatency(const std::string& operation, std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->latency[operation] = delay;
}

void SimulatedWindows::setVcpLatency(uint8_t vcpCode, std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->vcpLatency[vcpCode] = delay;
}

// An empty function brings back the real clock, measured from the state's creation.
void SimulatedWindows::setClock(std::function<std::chrono::milliseconds()> now) {
    std::lock_guard lock(state_->mutex);
    state_->clock = std::move(now);
}

// Oldest first, and no more than the most recent kRecentCalls. callCount has the full number.
std::vector<CallRecord> SimulatedWindows::calls() const {
    std::lock_guard lock(state_->mutex);
    return {state_->calls.begin(), state_->calls.end()};
}

uint32_t SimulatedWindows::callCount(const std::string& operation) const {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->callCounts.find(operation);
    return it == state_->callCounts.end() ? 0 : it->second;
}

// Clears the records and the counts, while the failure rules keep their own counts.
void SimulatedWindows::clearCalls() {
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
    state_->callCounts.clear();
}

// Like the counters below, this shows handles that were opened and not yet closed. Unplugging a
// monitor does not lower it.
uint32_t SimulatedWindows::openPhysicalMonitorHandles() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->physicalMonitors.size());
}
uint32_t SimulatedWindows::openDeviceContexts() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->deviceContexts.size());
}
uint32_t SimulatedWindows::openFileHandles() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->files.size());
}
uint32_t SimulatedWindows::openRegistryKeys() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->keys.size());
}
uint32_t SimulatedWindows::openDeviceInfoSets() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->deviceInfoSets.size());
}
uint32_t SimulatedWindows::displayChangeCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->displayChanges;
}

// Rises when a view is built and not when a cached one is reused, so it shows how often edits
// forced a rebuild.
uint32_t SimulatedWindows::worldViewBuilds() const {
    std::lock_guard lock(state_->mutex);
    return state_->viewBuilds;
}

// Looks up the canonical key path and the lower-case value name, the same forms under which
// setRegistryValue stores them.
std::optional<RegistryValue> SimulatedWindows::registryValue(const std::u16string& path,
                                                             const std::u16string& name) const {
    std::lock_guard lock(state_->mutex);
    const auto& registry = state_->world().registry;
    const auto key = registry.find(CanonicalRegistryPath(path));
    if (key == registry.end()) return std::nullopt;
    const auto value = key->second.values.find(AsciiLower(name));
    if (value == key->second.values.end()) return std::nullopt;
    return value->second.value;
}

void SimulatedWindows::setRegistryValue(const std::u16string& path, const std::u16string& name,
                                        RegistryValue value) {
    std::lock_guard lock(state_->mutex);
    auto& key = state_->editWorld().registry[CanonicalRegistryPath(path)];
    // The key keeps the spelling of its first use, while a value takes the name's spelling from
    // each write.
    if (key.path.empty()) key.path = path;
    key.values[AsciiLower(name)] = {name, std::move(value)};
}

// Creates the folder on first use and returns the same one afterwards. If the temporary directory
// is not available or every try fails, the path stays empty and the next call tries again.
std::filesystem::path SimulatedWindows::documentsFolder() {
    std::lock_guard lock(state_->mutex);
    if (state_->documents.empty()) {
        std::random_device random;
        std::error_code error;
        const auto base = std::filesystem::temp_directory_path(error);
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto folder = base / ("qelmor-sim-documents-" + std::to_string(random()));
            // Returns false for a folder that already exists, so the folder is always one that was
            // made here and may be deleted later.
            if (std::filesystem::create_directory(folder, error)) {
                state_->documents = folder;
                state_->ownsDocuments = true;
                break;
            }
        }
    }
    return state_->documents;
}

void SimulatedWindows::setDocumentsFolder(std::filesystem::path folder) {
    std::lock_guard lock(state_->mutex);
    // A folder made here is deleted before its path is replaced, since nothing would remember it
    // afterwards.
    if (state_->ownsDocuments) {
        std::error_code ignored;
        std::filesystem::remove_all(state_->documents, ignored);
    }
    state_->documents = std::move(folder);
    state_->ownsDocuments = false;
}

// Registering the same path again, in any letter case, replaces the handler, which is how a
// built-in program can be overridden.
void SimulatedWindows::registerProgram(const std::u16string& program, ProgramHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->programs[AsciiLower(program)] = std::move(handler);
}

std::unique_ptr<WindowsApi> CreateSimulatedWindowsApi() {
    return std::make_unique<SimulatedWindows>();
}

// Gives null when the API is another implementation, so callers have to check before using it.
SimulatedWindows* AsSimulated(WindowsApi& api) {
    return dynamic_cast<SimulatedWindows*>(&api);
}

} // namespace qelmor::platform::windows::sim
