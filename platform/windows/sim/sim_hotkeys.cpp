// The simulated hot keys: one table of registrations for the machine, as
// Windows keeps one per desktop, so a combination any program holds is
// refused to every other.

#include "platform/windows/sim/sim_internal.h"

#include <algorithm>

namespace qelmor::platform::windows::sim {
namespace {

// Builds the argument text of a call record: window in decimal, id, then the chord. Only the
// kModKeys bits reach the formatter, and a key it returns no text for is written by number, so
// window 4096, id 1 and such a key 7 give "4096 1 vk7".
std::string Describe(WindowHandle window, int id, uint32_t modifiers, uint32_t vk) {
    const auto text = FormatHotkeyChord({modifiers & kModKeys, vk});
    return std::to_string(static_cast<uintptr_t>(window)) + " " + std::to_string(id) + " " +
           (text.empty() ? "vk" + std::to_string(vk) : text);
}

// Masks both sides, so chords that differ only in bits outside kModKeys, such as kModNoRepeat,
// count as the same combination.
bool SameChord(const HotkeyChord& a, const HotkeyChord& b) {
    return (a.modifiers & kModKeys) == (b.modifiers & kModKeys) && a.virtualKey == b.virtualKey;
}

} // namespace

bool SimHotkeys::RegisterHotKey(WindowHandle hWnd, int id, uint32_t fsModifiers, uint32_t vk) {
    CallScope call(state_, "RegisterHotKey", Describe(hWnd, id, fsModifiers, vk));
    if (call.failsWithLastError()) return false;
    // Arguments are checked before the table is searched, so a bad key or id reports an invalid
    // parameter even when the chord is taken. Keys run from 1 to 0xFE.
    if (id < 0 || id > kMaxApplicationHotkeyId || (fsModifiers & ~(kModKeys | kModNoRepeat)) != 0 ||
        vk == 0 || vk > 0xFE) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const HotkeyChord chord{fsModifiers & kModKeys, vk};
    const auto taken = [&](const auto& held) { return SameChord(held, chord); };
    const auto takenHere = [&](const HotkeyPress& held) { return SameChord(held.chord, chord); };
    // The chord alone decides: a second registration is refused even from the same window with the
    // same id.
    if (std::any_of(state_.hotkeysHeldElsewhere.begin(), state_.hotkeysHeldElsewhere.end(), taken) ||
        std::any_of(state_.hotkeys.begin(), state_.hotkeys.end(), takenHere)) {
        SetLastError(kErrorHotkeyAlreadyRegistered);
        return false;
    }
    state_.hotkeys.push_back({hWnd, id, chord});
    return true;
}

bool SimHotkeys::UnregisterHotKey(WindowHandle hWnd, int id) {
    CallScope call(state_, "UnregisterHotKey",
                   std::to_string(static_cast<uintptr_t>(hWnd)) + " " + std::to_string(id));
    if (call.failsWithLastError()) return false;
    auto& hotkeys = state_.hotkeys;
    // Window and id must both match. If one pair holds several chords, the earliest registered is
    // removed and the others stay.
    const auto it = std::find_if(hotkeys.begin(), hotkeys.end(), [&](const HotkeyPress& held) {
        return held.window == hWnd && held.id == id;
    });
    if (it == hotkeys.end()) {
        SetLastError(kErrorHotkeyNotRegistered);
        return false;
    }
    hotkeys.erase(it);
    return true;
}

void SimulatedWindows::holdHotkeyElsewhere(const HotkeyChord& chord) {
    std::lock_guard lock(state_->mutex);
    auto& held = state_->hotkeysHeldElsewhere;
    // Keeps the list free of duplicates. A registration this program already has for the chord is
    // left in place.
    if (std::none_of(held.begin(), held.end(), [&](const HotkeyChord& c) { return SameChord(c, chord); }))
        held.push_back({chord.modifiers & kModKeys, chord.virtualKey});
}

void SimulatedWindows::releaseHotkeyHeldElsewhere(const HotkeyChord& chord) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->hotkeysHeldElsewhere, [&](const HotkeyChord& c) { return SameChord(c, chord); });
}

std::vector<HotkeyPress> SimulatedWindows::registeredHotkeys() const {
    std::lock_guard lock(state_->mutex);
    return state_->hotkeys;
}

bool SimulatedWindows::pressHotkey(const HotkeyChord& chord, std::string* error) {
    // The match is copied out so that the state mutex is released before handlers run. That mutex
    // is not recursive, so a handler calling RegisterHotKey would otherwise block on it.
    std::optional<HotkeyPress> press;
    {
        std::lock_guard lock(state_->mutex);
        const auto& hotkeys = state_->hotkeys;
        const auto it = std::find_if(hotkeys.begin(), hotkeys.end(),
                                     [&](const HotkeyPress& held) { return SameChord(held.chord, chord); });
        if (it != hotkeys.end()) press = *it;
    }
    if (!press) {
        // A chord held only elsewhere ends up here too, as the search covers this program's table
        // alone.
        const auto text = FormatHotkeyChord(chord);
        if (error)
            *error = "no window of this program holds " + (text.empty() ? std::string("that key") : text);
        return false;
    }
    auto handlers = state_->hotkeyHandlers;
    std::lock_guard lock(handlers->mutex);
    // Ids only grow, so handlers run in subscription order. With none subscribed the press still
    // succeeds.
    for (const auto& [id, handler] : handlers->byId)
        handler(*press);
    return true;
}

DisplayChangeSubscription SimulatedWindows::subscribeHotkey(HotkeyHandler handler) {
    auto handlers = state_->hotkeyHandlers;
    std::lock_guard lock(handlers->mutex);
    const uint64_t id = handlers->nextId++;
    handlers->byId.emplace(id, std::move(handler));
    // The weak pointer lets a subscription outlive the simulation: once the handlers are gone, the
    // callback does nothing.
    return DisplayChangeSubscription([weak = std::weak_ptr(handlers), id] {
        if (auto alive = weak.lock()) {
            std::lock_guard lock(alive->mutex);
            alive->byId.erase(id);
        }
    });
}

} // namespace qelmor::platform::windows::sim
