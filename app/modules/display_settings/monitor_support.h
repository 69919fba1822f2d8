#pragma once

#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_monitor_choice.h"
#include "app/modules/display_settings/supported_codes.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qelmor::app {

class MonitorFaults;
class PanelBridgeDisplayApi;

// Which OSD controls the monitor the pages show has: the page's VCP codes its
// capabilities string lists, read once per monitor identity and kept on disk
// (SupportedCodesCache), or, where the string is missing or plainly wrong,
// the codes that answer a read. Until that is known every control is
// offered, as before. Follows the shown monitor as the inventory changes.
class MonitorSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the OSD controller")
    // Whether the shown monitor's supported codes are known.
    Q_PROPERTY(bool known READ known NOTIFY changed)
    // The page's codes the shown monitor supports (empty while not known).
    Q_PROPERTY(QVariantList supportedCodes READ supportedCodeList NOTIFY changed)
public:
    // The page's VCP codes: every OSD setting row sent over DDC/CI.
    static std::vector<int> pageCodes();

    MonitorSupport(PanelBridgeDisplayApi& displayApi, OsdDisplayTarget& displays, SupportedCodesCache& cache,
                   QObject* parent = nullptr);
    // The same with a display target and a cache it owns.
    MonitorSupport(PanelBridgeDisplayApi& displayApi, std::unique_ptr<OsdDisplayTarget> displays,
                   std::unique_ptr<SupportedCodesCache> cache, QObject* parent = nullptr);

    bool known() const { return codes_.has_value(); }
    const std::optional<SupportedCodes>& codes() const { return codes_; }
    QVariantList supportedCodeList() const;
    // False only for a code the shown monitor is known to lack.
    Q_INVOKABLE bool supports(int code) const { return !codes_ || codes_->supports(code); }

    // Finds out what the shown monitor supports (from the cache, its
    // capabilities, or reads), unless it is the monitor last asked about.
    QCoro::Task<void> refresh();

    // The first capabilities read of a monitor goes under the faults' crash
    // marker; a monitor held by one left behind is not asked until the user
    // releases it (retryHeld). Without faults the read runs unmarked.
    void setFaults(MonitorFaults* faults);
    // The held monitor was released: ask it now.
    void retryHeld();

signals:
    void changed();

private:
    void set(std::optional<SupportedCodes> codes);
    QCoro::Task<std::optional<SupportedCodes>> ask(OsdTarget target);

    std::unique_ptr<OsdDisplayTarget> ownedDisplays_;
    std::unique_ptr<SupportedCodesCache> ownedCache_;
    PanelBridgeDisplayApi& displayApi_;
    OsdDisplayTarget& displays_;
    OsdMonitorChoice choice_;
    SupportedCodesCache& cache_;
    QPointer<MonitorFaults> faults_;
    std::optional<OsdTarget> asked_;
    // The last ask found the monitor held (asked_ stays, so it is not re-asked).
    bool held_ = false;
    uint64_t generation_ = 0;
    std::optional<SupportedCodes> codes_;
};

} // namespace qelmor::app
