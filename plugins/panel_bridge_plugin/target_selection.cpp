#include "plugins/panel_bridge_plugin/target_selection.h"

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
} // namespace

const DisplayRecord* FindTargetDisplay(const std::vector<DisplayRecord>& displays, const TargetQuery& query) {
    if (query.displayId) {
        if (const DisplayRecord* byId = FindDisplayById(displays, *query.displayId)) return byId;
    }
    if (query.vendorId || query.productId) {
        for (const DisplayRecord& display : displays) {
            if (!display.isMain && Matches(query.vendorId, display.vendorId) &&
                Matches(query.productId, display.productId))
                return &display;
        }
    }
    for (const DisplayRecord& display : displays)
        if (!display.isMain) return &display;
    return nullptr;
}

} // namespace qelmor::plugins::panel_bridge
