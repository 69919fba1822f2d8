#pragma once

#include "app/core/scheduler.h"
#include "app/ddc_faults/fault_ledger.h"
#include "app/ddc_faults/probe_markers.h"
#include "app/model/display_info.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelmor::app {

// What the app has learned about each monitor's DDC/CI, kept across runs by
// the monitor's identity: the controls retired after repeated failures
// (FaultLedger, in the preference store) and the first probes that did not
// come back (FirstProbeGuard, marker files beside the store). Changes are
// stored as they happen; a store that does not read is taken as nothing
// learned. changed() follows every change of what is retired or held.
class MonitorFaults : public QObject {
    Q_OBJECT
public:
    using VcpAccess = ddc_faults::VcpAccess;
    using FailureCause = ddc_faults::FailureCause;
    using ProbeDecision = ddc_faults::FirstProbeGuard::Decision;

    // What the store holds, read before restore().
    struct Stored {
        std::string ledger;
        std::string probed;
    };
    static QCoro::Task<Stored> readStored();

    // `markerFolder`: where the probe markers live (ProbeMarkers::besideStore).
    MonitorFaults(Scheduler& clock, QString markerFolder, QObject* parent = nullptr);
    ~MonitorFaults() override;

    // Takes what was stored and the markers earlier runs left. Until then
    // nothing is retired or held, and probes run unmarked.
    void restore(Stored stored);
    bool restored() const { return guard_ != nullptr; }

    // ---- the ledger ----
    bool retired(const std::string& monitor, int64_t vcpCode) const;
    std::vector<uint8_t> retiredCodes(const std::string& monitor) const;
    // A transaction with the monitor failed; true when it retired the code.
    // `name`: the monitor as the log names it.
    bool failed(const std::string& monitor, const std::string& name, int64_t vcpCode, VcpAccess access,
                FailureCause cause, std::string_view error);
    void succeeded(const std::string& monitor, int64_t vcpCode, VcpAccess access);
    // The user asks to try the code (or every retired code of the monitor)
    // again; false when nothing was retired.
    bool retry(const std::string& monitor, int64_t vcpCode);
    bool retryAll(const std::string& monitor);
    const ddc_faults::FaultLedger& ledger() const { return ledger_; }

    // ---- the first probes ----
    // Before a probe (probe::k…) of the monitor; `name` is what a notice
    // calls it at the next start.
    ProbeDecision beginProbe(const std::string& monitor, const std::string& name, const char* probe);
    // After a probe that came back, whatever it answered.
    void finishProbe(const std::string& monitor, const char* probe);
    // A probe given up before its end: its marker goes, it stays a first probe.
    void abandonProbe(const std::string& monitor, const char* probe);
    // The monitors whose first probe did not come back.
    std::vector<ddc_faults::ProbeMarker> held() const;
    bool isHeld(const std::string& monitor) const;
    // The user asks to probe the held monitor again.
    bool retryProbes(const std::string& monitor);

    // Ends a marked probe on every path out of it: finished once the probe
    // came back (whichever way, `finished` set), else abandoned (another
    // monitor chosen, the app closing), which does not count as its first.
    struct ProbeEnd {
        QPointer<MonitorFaults> faults;
        std::string monitor;
        const char* probe = nullptr;
        bool marked = false;
        bool finished = false;
        ~ProbeEnd() {
            if (!marked || !faults) return;
            if (finished)
                faults->finishProbe(monitor, probe);
            else
                faults->abandonProbe(monitor, probe);
        }
    };

signals:
    void changed();

private:
    void storeLedger();
    void storeProbed();

    Scheduler& clock_;
    ddc_faults::FaultLedger ledger_;
    ddc_faults::ProbeMarkers markers_;
    std::unique_ptr<ddc_faults::FirstProbeGuard> guard_;
    std::string storedLedger_;
    std::string storedProbed_;
};

// The monitor's key in what is learned: MonitorKey, the same key its other
// remembered data go under.
std::string FaultIdentity(std::string_view identity, std::optional<int64_t> displayId,
                          std::optional<int64_t> vendorId, std::optional<int64_t> productId);

} // namespace qelmor::app
