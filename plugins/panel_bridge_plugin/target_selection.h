#pragma once

#include "plugins/common/monitor_identity.h"
#include "plugins/panel_bridge_plugin/display_record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qelmor::plugins::panel_bridge {

// What a DDC/CI request says about the display it means.
struct TargetQuery {
    std::optional<int64_t> displayId{};
    std::optional<int64_t> vendorId{};
    std::optional<int64_t> productId{};
    // The request names one monitor and means no other: a displayId no
    // longer attached is looked for only where that monitor is mirrored,
    // and nothing falls back to the first secondary display.
    bool exact = false;
};

// Every monitor Windows lists on a display's adapter output, in its order
// (a monitor whose identity cannot be read has neither half). A clone group
// is one output listing several monitors.
using OutputMonitors = std::function<std::vector<MonitorIdentity>(const DisplayRecord&)>;

// The display a DDC/CI request addresses: the one with the requested
// displayId (primary or not); else the first secondary display matching the
// given vendorId / productId; else the first secondary display. A stale
// displayId falls through rather than failing. nullptr when every display is
// primary: DDC/CI is never aimed at the primary (the laptop's own panel).
//
// With `cloneMembers`, a requested model that no secondary display is gets
// looked for inside clone groups before the first-secondary fallback: the
// first display (the primary included) whose output lists several monitors,
// one of them of that model. Windows shows a mirrored monitor only as a
// member of the group's output (the primary's, when it mirrors the laptop),
// and the group's HMONITOR reaches every member's DDC/CI.
//
// An `exact` query ends with nullptr where the others fall back: a stale
// displayId reaches only a clone group holding the requested model (the
// monitor was mirrored since), never another extended display, and no query
// ends on the first secondary display.
const DisplayRecord* FindTargetDisplay(const std::vector<DisplayRecord>& displays, const TargetQuery& query,
                                       const OutputMonitors& cloneMembers = nullptr);

// The first display with that displayId (the primary included); nullptr otherwise.
const DisplayRecord* FindDisplayById(const std::vector<DisplayRecord>& displays, int64_t displayId);

} // namespace qelmor::plugins::panel_bridge
