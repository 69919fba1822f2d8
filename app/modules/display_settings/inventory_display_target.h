#pragma once

#include "app/modules/display_settings/osd_display_target.h"

#include <QPointer>

namespace qelmor::app {

class AppRoot;
class SystemDisplayController;

// The display inventory (SystemDisplayController) as the OSD controls see
// it. The inventory is built after the OSD controller (its factory starts
// the home page, which starts this one), so it is found through the root
// when needed, and followed from then on; every list it publishes is a change.
class InventoryDisplayTarget final : public OsdDisplayTarget {
public:
    explicit InventoryDisplayTarget(AppRoot& root);

    bool inventoryAvailable() const override { return inventory() != nullptr; }
    std::vector<OsdDisplay> displays() const override;
    std::optional<OsdDisplay> selectedDisplay() const override;
    void selectDisplay(int64_t displayId) override;

private:
    SystemDisplayController* inventory() const;

    AppRoot& root_;
    mutable QPointer<SystemDisplayController> followed_;
};

} // namespace qelmor::app
