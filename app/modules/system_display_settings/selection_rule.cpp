/*
 * Picks a display by two searches in order, identity and then displayId, and returns a copy that
 * does not depend on the list.
 */
#include "app/modules/system_display_settings/selection_rule.h"

#include <algorithm>

namespace qelmor::app {

std::optional<DisplayInfo> ChooseDisplay(const std::vector<DisplayInfo>& displays,
                                         const SelectionWish& wish) {
    if (displays.empty()) return std::nullopt;
    const bool wantsIdentity = wish.identity && !wish.identity->empty();
    if (wantsIdentity) {
        const auto byIdentity =
            std::find_if(displays.begin(), displays.end(),
                         [&](const DisplayInfo& display) { return display.identity == *wish.identity; });
        if (byIdentity != displays.end()) return *byIdentity;
    }
    if (wish.displayId) {
        const auto byId = std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& display) {
            return display.displayId == *wish.displayId;
        });
        // An empty identity cannot contradict the wish, so that display still matches by id.
        // Wishing for A at 7 while 7 now shows B skips it and falls through to the first display.
        const bool anotherMonitor = byId != displays.end() && wantsIdentity && !byId->identity.empty();
        if (byId != displays.end() && !anotherMonitor) return *byId;
    }
    return displays.front();
}

} // namespace qelmor::app
