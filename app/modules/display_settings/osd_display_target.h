#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// One attached display as far as the OSD controls need it: what addresses it
// on the display channel and what the monitor selector shows.
struct OsdDisplay {
    int64_t displayId = 0;
    std::string displayName;
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
    // Where the monitor's remembered values are kept (MonitorKey).
    std::string identity;
    bool operator==(const OsdDisplay&) const = default;
};

// The monitor one OSD read or write is for, fixed when it starts: a listed
// display (its id and model), or, while none of the maker's displays is
// listed, the maker's model wherever Windows shows it (mirrored with the
// laptop, the companion is a member of the laptop's output, not a display).
struct OsdTarget {
    std::optional<int64_t> displayId;
    std::optional<int64_t> vendorId;
    std::optional<int64_t> productId;
    std::string name;
    std::string identity;
    bool sameMonitor(const OsdTarget& other) const {
        return displayId == other.displayId && vendorId == other.vendorId && productId == other.productId;
    }
};

// The monitor as the logs name it.
inline std::string targetText(const OsdTarget& target) {
    if (!target.displayId)
        return "(型号 " + std::to_string(target.vendorId.value_or(0)) + "/" +
               std::to_string(target.productId.value_or(0)) + ")";
    return target.name + ", ID=" + std::to_string(*target.displayId);
}

// The display inventory as the OSD controls see it: the listed displays and
// the selected one. The inventory's owner implements it; changed() follows
// every change of either.
class OsdDisplayTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OsdDisplayTarget() override = default;

    // False while no display inventory runs (nothing is listed then).
    virtual bool inventoryAvailable() const = 0;
    virtual std::vector<OsdDisplay> displays() const = 0;
    virtual std::optional<OsdDisplay> selectedDisplay() const = 0;
    // Makes the listed display with this id the selected one.
    virtual void selectDisplay(int64_t displayId) = 0;

signals:
    void changed();
};

// The target while the app runs no display inventory: nothing listed,
// nothing selected.
class NoDisplayInventory final : public OsdDisplayTarget {
public:
    using OsdDisplayTarget::OsdDisplayTarget;
    bool inventoryAvailable() const override { return false; }
    std::vector<OsdDisplay> displays() const override { return {}; }
    std::optional<OsdDisplay> selectedDisplay() const override { return std::nullopt; }
    void selectDisplay(int64_t) override {}
};

} // namespace qelmor::app
