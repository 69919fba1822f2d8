/*
 * Narrows an enumerated list to one display through successive passes, where the first hit wins
 * and list order settles ties. Passes over the plain records come first; the clone group callback
 * is asked only when they find nothing. Returned pointers refer into the caller's vector and last
 * only as long as it stays unchanged.
 */
#include "plugins/panel_bridge_plugin/target_selection.h"

#include <algorithm>

namespace qelmor::plugins::panel_bridge {

const DisplayRecord* FindDisplayById(const std::vector<DisplayRecord>& displays, int64_t displayId) {
    for (const DisplayRecord& display : displays)
        if (display.displayId == displayId) return &display;
    return nullptr;
}

namespace {
// A display without the id never matches a requested one.
bool Matches(const std::optional<int64_t>& wanted, const std::optional<int64_t>& actual) {
    return !wanted || (actual && *actual == *wanted);
}

// With neither half requested this matches every monitor, so callers first make sure that at least
// one is given.
bool IsOfModel(const TargetQuery& query, const std::optional<int64_t>& vendorId,
               const std::optional<int64_t>& productId) {
    return Matches(query.vendorId, vendorId) && Matches(query.productId, productId);
}

const DisplayRecord* CloneGroupHolding(const std::vector<DisplayRecord>& displays, const TargetQuery& query,
                                       const OutputMonitors& cloneMembers) {
    for (const DisplayRecord& display : displays) {
        const std::vector<MonitorIdentity> members = cloneMembers(display);
        // A lone monitor is not mirrored. Without this skip, the primary display could be returned
        // merely for being of the requested model itself.
        if (members.size() < 2) continue;
        if (std::any_of(members.begin(), members.end(), [&query](const MonitorIdentity& member) {
                return IsOfModel(query, member.vendorId, member.productId);
            }))
            return &display;
    }
    return nullptr;
}
} // namespace

const DisplayRecord* FindTargetDisplay(const std::vector<DisplayRecord>& displays, const TargetQuery& query,
                                       const OutputMonitors& cloneMembers) {
    // A hit on the id wins outright, even if the requested vendorId or productId disagrees.
    if (query.displayId) {
        if (const DisplayRecord* byId = FindDisplayById(displays, *query.displayId)) return byId;
    }
    if (query.exact) {
        // An exact query with stale displayId 7 and a vendorId skips the secondary displays and
        // goes straight to the clone groups; without cloneMembers it ends with nullptr.
        const bool model = query.vendorId || query.productId;
        if (model && !query.displayId) {
            for (const DisplayRecord& display : displays)
                if (!display.isMain && IsOfModel(query, display.vendorId, display.productId)) return &display;
        }
        if (model && cloneMembers) return CloneGroupHolding(displays, query, cloneMembers);
        return nullptr;
    }
    if (query.vendorId || query.productId) {
        for (const DisplayRecord& display : displays) {
            if (!display.isMain && IsOfModel(query, display.vendorId, display.productId)) return &display;
        }
        if (cloneMembers) {
            if (const DisplayRecord* group = CloneGroupHolding(displays, query, cloneMembers)) return group;
        }
    }
    for (const DisplayRecord& display : displays)
        if (!display.isMain) return &display;
    return nullptr;
}

} // namespace qelmor::plugins::panel_bridge
