#pragma once

#include "plugins/panel_bridge_plugin/display_record.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::plugins::panel_bridge {

// What a DDC/CI request says about the display it means.
struct TargetQuery {
    std::optional<int64_t> displayId{};
    std::optional<int64_t> vendorId{};
    std::optional<int64_t> productId{};
};

// The display a DDC/CI request addresses: the one with the requested
// displayId (primary or not); else the first secondary display matching the
// given vendorId / productId; else the first secondary display. A stale
// displayId falls through rather than failing. nullptr when every display is
// primary: DDC/CI is never aimed at the primary (the laptop's own panel).
const DisplayRecord* FindTargetDisplay(const std::vector<DisplayRecord>& displays, const TargetQuery& query);

// The first display with that displayId (the primary included); nullptr otherwise.
const DisplayRecord* FindDisplayById(const std::vector<DisplayRecord>& displays, int64_t displayId);

} // namespace qelmor::plugins::panel_bridge
