#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::app {

// The displays the app lists right now, as the display inventory last read
// them: the owner of the inventory publishes, every other part subscribes to
// changed(). Only what readers outside the inventory need is kept here.
class ListedDisplays : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The PnP vendor id of each listed display, in list order; nullopt where
    // a display reports none (a built-in panel).
    const std::vector<std::optional<int64_t>>& vendorIds() const { return vendorIds_; }
    bool known() const { return known_; }

    // The inventory's new list; observers hear of it even when it is the same.
    void publish(std::vector<std::optional<int64_t>> vendorIds) {
        vendorIds_ = std::move(vendorIds);
        known_ = true;
        emit changed();
    }

signals:
    void changed();

private:
    std::vector<std::optional<int64_t>> vendorIds_;
    bool known_ = false;
};

} // namespace qelmor::app
