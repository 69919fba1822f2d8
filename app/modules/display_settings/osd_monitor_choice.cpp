#include "app/modules/display_settings/osd_monitor_choice.h"

#include <algorithm>

namespace qelmor::app {

std::optional<OsdDisplay> OsdMonitorChoice::selected() const {
    if (!displays_.inventoryAvailable()) return std::nullopt;
    return displays_.selectedDisplay();
}

std::vector<OsdDisplay> OsdMonitorChoice::makerDisplays() const {
    std::vector<OsdDisplay> makers;
    if (!displays_.inventoryAvailable()) return makers;
    for (OsdDisplay& display : displays_.displays())
        if (display.vendorId == kMakerVendorId) makers.push_back(std::move(display));
    return makers;
}

int OsdMonitorChoice::shownIndex() const {
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (makers.empty()) return -1;
    if (const std::optional<OsdDisplay> current = selected()) {
        for (size_t i = 0; i < makers.size(); ++i)
            if (makers[i].displayId == current->displayId) return static_cast<int>(i);
    }
    return 0;
}

std::optional<OsdTarget> OsdMonitorChoice::shown() const {
    // While another vendor's display is selected (the laptop panel, by
    // default) the monitor selector shows the first of the maker's displays:
    // the controls act on the monitor the page names, never on a hidden one.
    if (!displays_.inventoryAvailable()) return std::nullopt;
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (const int index = shownIndex(); index >= 0) {
        const OsdDisplay& display = makers[static_cast<size_t>(index)];
        return OsdTarget{display.displayId, display.vendorId, display.productId, display.displayName,
                         display.identity};
    }
    if (displays_.displays().empty()) return std::nullopt;
    // None of the maker's displays listed: the companion can still be there,
    // mirrored with the laptop; the model is addressed exactly, so an absent
    // one is "no device", never the laptop panel or another monitor.
    return OsdTarget{std::nullopt, kMakerVendorId, kCompanionProductId, {}, {}};
}

bool OsdMonitorChoice::isShown(const OsdTarget& target) const {
    const std::optional<OsdTarget> current = shown();
    return current && current->sameMonitor(target);
}

bool OsdMonitorChoice::listed(const OsdTarget& target) const {
    if (!target.displayId || !displays_.inventoryAvailable()) return true;
    const std::vector<OsdDisplay> attached = displays_.displays();
    return std::any_of(attached.begin(), attached.end(), [&target](const OsdDisplay& display) {
        return display.displayId == *target.displayId;
    });
}

bool OsdMonitorChoice::choose(int index) {
    const std::vector<OsdDisplay> makers = makerDisplays();
    if (index < 0 || index >= static_cast<int>(makers.size()) || index == shownIndex()) return false;
    displays_.selectDisplay(makers[static_cast<size_t>(index)].displayId);
    return true;
}

} // namespace qelmor::app
