#pragma once

#include "app/modules/display_settings/osd_display_target.h"
#include "contracts/monitor_models.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::app {

// Which monitor the OSD pages address, read from the display inventory: the
// maker's display the monitor selector shows (the selected one, or the first
// of the maker's while another vendor's display is selected); while none of
// the maker's displays is listed, the maker's model, reached only where it is
// mirrored; nothing while no display is listed.
class OsdMonitorChoice {
public:
    // The maker's displays, the only ones the monitor selector lists (packed PnP code).
    static constexpr int64_t kMakerVendorId = contracts::monitor_models::kCompanion.vendorId;
    // The companion model, addressed where it is mirrored.
    static constexpr int64_t kCompanionProductId = contracts::monitor_models::kCompanion.productId;

    explicit OsdMonitorChoice(OsdDisplayTarget& displays) : displays_(displays) {}

    bool hasDisplays() const { return displays_.inventoryAvailable() && !displays_.displays().empty(); }
    // The inventory's selected display (any vendor's).
    std::optional<OsdDisplay> selected() const;
    std::vector<OsdDisplay> makerDisplays() const;
    // The selector's entry shown; -1 when none of the maker's is listed.
    int shownIndex() const;
    std::optional<OsdTarget> shown() const;
    bool isShown(const OsdTarget& target) const;
    // Whether the inventory still lists the target's display (true where it
    // cannot tell: the plug-in decides then).
    bool listed(const OsdTarget& target) const;
    // Selects the maker's display `index`; false when there is none or it is shown already.
    bool choose(int index);

private:
    OsdDisplayTarget& displays_;
};

} // namespace qelmor::app
