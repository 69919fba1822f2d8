#pragma once

#include "app/channels/power_api.h"
#include "app/core/ddc_ci_gate.h"
#include "app/core/scheduler.h"

#include <QObject>

#include <qcorotask.h>

#include <string>

namespace qelmor::app {

// The machine's power as the app acts on it: the runner's notices feed the
// DDC/CI gate, and a wake is announced once the monitors have had a moment.
// The gate opens kWakeSettle after the system resumes or the displays come
// on, not at once: a scaler that was in standby takes a second or two before
// it answers DDC/CI again, and a write sent sooner is refused.
class PowerMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr Milliseconds kWakeSettle{2000};

    PowerMonitor(PowerApi& client, Scheduler& timers, QObject* parent = nullptr);
    ~PowerMonitor() override;

    DdcCiGate& gate() { return gate_; }
    // Listens to the runner and asks for the state once (a failed ask leaves
    // the gate open: the app then behaves as it did without these notices).
    QCoro::Task<void> start();

signals:
    // The system woke from sleep and the gate has opened again.
    void resumed();

private:
    void onChanged(const std::string& event, PowerStatus status);

    PowerApi& client_;
    Scheduler& timers_;
    DdcCiGate gate_;
    TimerHandle settle_;
    bool wokeFromSleep_ = false;
};

} // namespace qelmor::app
