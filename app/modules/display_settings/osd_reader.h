#pragma once

#include "app/core/scheduler.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_monitor_choice.h"
#include "app/modules/display_settings/osd_value_cache.h"
#include "app/modules/display_settings/osd_write_queue.h"

#include <QObject>

#include <qcorotask.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace qelmor::app {

class PanelBridgeDisplayApi;

// noDevice: no monitor of the maker's to address; reading: the monitor shown
// has not answered yet (the values are the cache's, or another monitor's);
// ready: its values were read; notAnswering: it is attached but answers no
// DDC/CI read.
enum class OsdMonitorState { noDevice, reading, ready, notAnswering };

// The DDC/CI reads of the OSD settings: the full read of a monitor (the rows
// in kReadOrder, one full read of a monitor at a time), what each monitor
// last reported (current value, maximum), and what the pages show about the
// monitor shown (OsdMonitorState). A reading is bound to the monitor it was
// made for, and never replaces a value still on its way to the monitor.
class OsdReader : public QObject {
    Q_OBJECT
public:
    using Outcome = OsdWriteQueue::Outcome;
    struct Reading {
        Outcome outcome = Outcome::failed;
        std::optional<int64_t> current;
        int64_t maximum = 0;
    };
    static constexpr Milliseconds kReadGap{20};

    OsdReader(PanelBridgeDisplayApi& displayApi, const OsdMonitorChoice& choice, const OsdWriteQueue& writes,
              OsdValueCache& values, Scheduler& timers, QObject* parent = nullptr);

    // Reads every row of `target` and decides its state from what it answered.
    QCoro::Task<void> readAll(OsdTarget target);
    QCoro::Task<Reading> readFrom(OsdTarget target, int command);
    // Takes a monitor's reading as the row's user value.
    void apply(int command, int64_t current, int64_t maximum);
    // The maximum the monitor reports for the code (0: none), as last read;
    // read now when this monitor has not been read yet.
    QCoro::Task<int64_t> maximumOf(OsdTarget display, int64_t vcpCode);

    OsdMonitorState state() const;
    // The monitor shown changed: true when it is another one, whose state is
    // "reading" until it answers.
    bool follow();
    // The monitor shown is read again.
    void markReading();
    // A write found the monitor gone.
    void writeFoundGone(const OsdTarget& target);
    // A write the monitor took: it holds that value now.
    void wrote(const OsdTarget& target, int command, int64_t written);
    // The monitor's last known (current, maximum) of the command.
    std::optional<std::pair<int64_t, int64_t>> held(const OsdTarget& target, int command) const;

signals:
    void stateChanged();

private:
    void setState(OsdMonitorState state);

    PanelBridgeDisplayApi& displayApi_;
    const OsdMonitorChoice& choice_;
    const OsdWriteQueue& writes_;
    OsdValueCache& values_;
    Scheduler& timers_;
    // Per (monitor, command): the monitor's last known (current, maximum).
    std::map<std::pair<int64_t, int>, std::pair<int64_t, int64_t>> holds_;
    // (displayId, VCP code) → the maximum that monitor reported: writes are
    // scaled to it, as reads are.
    std::map<std::pair<int64_t, int64_t>, int64_t> maxima_;
    // The monitor the state is about, and what its last full read found.
    std::optional<OsdTarget> stateTarget_;
    std::optional<OsdTarget> querying_;
    OsdMonitorState state_ = OsdMonitorState::reading;
};

} // namespace qelmor::app
