#pragma once

#include "app/modules/display_settings/osd_display_target.h"

#include <QPointer>

namespace qelmor::app {

class AppRoot;
class SystemDisplayController;

// The display inventory (SystemDisplayController) as the OSD controls see
// it. The inventory may be built after the OSD controller, so it is followed
// from when the root registers it (or at once when it already is); every
// list it publishes is a change.
class InventoryDisplayTarget final : public OsdDisplayTarget {
public:
    explicit InventoryDisplayTarget(AppRoot& root);

    bool inventoryAvailable() const override { return inventory() != nullptr; }
    std::vector<OsdDisplay> displays() const override;
    std::optional<OsdDisplay> selectedDisplay() const override;
    void selectDisplay(int64_t displayId) override;

private:
    SystemDisplayController* inventory() const;
    void follow(SystemDisplayController* inventory);

    AppRoot& root_;
    QPointer<SystemDisplayController> followed_;
};

} // namespace qelmor::app
