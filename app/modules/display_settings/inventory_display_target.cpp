/*
 * Presents the root's display inventory to the OSD controls as plain OsdDisplay values. No list is
 * kept here: each query looks the SystemDisplayController up in the root again, so a missing
 * inventory reads as an empty list or no selection. The constructor connects the signals that
 * announce an inventory, and follow() forwards that controller's updates as changed().
 */
#include "app/modules/display_settings/inventory_display_target.h"

#include "app/frame/app_root.h"
#include "app/frame/common_utils.h"
#include "app/modules/system_display_settings/system_display_controller.h"

namespace qelmor::app {

namespace {

OsdDisplay osdDisplayOf(const DisplayInfo& display) {
    return OsdDisplay{display.displayId, display.getDisplayName(CommonUtils::isChinese()), display.vendorId,
                      display.productId, display.rememberedKey()};
}

} // namespace

InventoryDisplayTarget::InventoryDisplayTarget(AppRoot& root) : root_(root) {
    // The cast gives null for any other kind of controller, which follow() ignores.
    connect(&root.controllers().arrivals(), &ControllerArrivals::registered, this,
            [this](Controller* controller) { follow(qobject_cast<SystemDisplayController*>(controller)); });
    // The inventory publishes while it initialises, before it counts as arrived.
    connect(&root.services().listedDisplays, &ListedDisplays::changed, this, [this] {
        follow(inventory());
        emit changed();
    });
    follow(root.controllers().find<SystemDisplayController>());
}

void InventoryDisplayTarget::follow(SystemDisplayController* inventory) {
    // A second connection would emit changed() twice per update, so an inventory already followed
    // is skipped. followed_ turns null when that controller is destroyed, so a successor is still
    // taken up.
    if (inventory == nullptr || inventory == followed_) return;
    followed_ = inventory;
    connect(inventory, &Controller::updated, this, &OsdDisplayTarget::changed);
}

SystemDisplayController* InventoryDisplayTarget::inventory() const {
    return root_.controllers().find<SystemDisplayController>();
}

std::vector<OsdDisplay> InventoryDisplayTarget::displays() const {
    std::vector<OsdDisplay> listed;
    if (SystemDisplayController* displays = inventory()) {
        for (const DisplayInfo& display : displays->displays())
            listed.push_back(osdDisplayOf(display));
    }
    return listed;
}

std::optional<OsdDisplay> InventoryDisplayTarget::selectedDisplay() const {
    SystemDisplayController* displays = inventory();
    if (displays == nullptr || !displays->selectedDisplay()) return std::nullopt;
    return osdDisplayOf(*displays->selectedDisplay());
}

void InventoryDisplayTarget::selectDisplay(int64_t displayId) {
    SystemDisplayController* displays = inventory();
    if (displays == nullptr) return;
    // The controller takes a whole DisplayInfo, so the id is looked up first; one that is not
    // listed leaves the selection alone.
    for (const DisplayInfo& display : displays->displays()) {
        if (display.displayId == displayId) {
            displays->selectDisplay(display);
            return;
        }
    }
}

} // namespace qelmor::app
