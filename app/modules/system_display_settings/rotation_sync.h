#pragma once

#include "app/core/scheduler.h"
#include "app/model/display_info.h"

#include <QObject>

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

class PanelBridgeDisplayApi;
class DisplayModeApi;

// The rotations the app keeps Windows at by itself: a secondary monitor
// whose VCP 0xAA is its orientation turns Windows with it, and the portrait
// panel is kept at 90 degrees (also inside a mirror group).
class RotationSync : public QObject {
    Q_OBJECT
public:
    // Windows needs this long to apply an orientation before the list reads it back.
    static constexpr Milliseconds kRotationSettleDelay{300};
    static constexpr int kForcedPortraitRotation = 90;

    using ListReader = std::function<QCoro::Task<std::vector<DisplayInfo>>()>;
    struct Services {
        PanelBridgeDisplayApi& panelBridge;
        DisplayModeApi& displayMode;
        Scheduler& scheduler;
        ListReader readDisplayList;
    };

    explicit RotationSync(Services services, QObject* parent = nullptr);

    // What a sync applied: the list read back after it and the display turned last.
    struct Synced {
        std::vector<DisplayInfo> displays;
        int64_t lastSyncedId = 0;
    };
    // Follows the 0xAA of the followed displays in `listed` (the list last
    // read); nothing when none turned, or while a sync runs.
    QCoro::Task<std::optional<Synced>> syncFromDdcCi(std::vector<DisplayInfo> listed);
    // Turns the portrait panel to 90 degrees; the list read back after a
    // turn, nothing when none was made, or while one runs.
    QCoro::Task<std::optional<std::vector<DisplayInfo>>> forcePortraitPanel(std::vector<DisplayInfo> listed);

    bool isSyncing() const { return isSyncing_; }
    bool isForcing() const { return isForcing_; }

private:
    // The displays whose Windows rotation follows their VCP 0xAA.
    static bool followsOrientationOf(const DisplayInfo& display);
    QCoro::Task<std::optional<Synced>> syncOnce(std::vector<DisplayInfo> listed);
    // The rotation applied to Windows, or nullopt when none was.
    QCoro::Task<std::optional<int64_t>> syncDisplay(DisplayInfo display);
    QCoro::Task<std::optional<std::vector<DisplayInfo>>> forceOnce(std::vector<DisplayInfo> listed);
    // The list after a turn the app applied, once Windows settled; nothing when gone meanwhile.
    QCoro::Task<std::optional<std::vector<DisplayInfo>>> settledList();
    // The sync runs every check: a problem that lasts (a monitor without
    // DDC/CI) is logged when it begins and again only once it changed, not
    // on every check; per display, so two monitors' problems do not alternate.
    void warn(int64_t displayId, std::string line);
    static constexpr int64_t kListWarning = -1; // displayIds are 31-bit, never negative

    Services services_;
    bool isSyncing_ = false;
    bool isForcing_ = false;
    std::map<int64_t, std::string> warnings_; // per display, the problem last logged
};

} // namespace qelmor::app
