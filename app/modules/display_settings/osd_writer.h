#pragma once

#include "app/core/scheduler.h"
#include "app/modules/display_settings/osd_monitor_choice.h"
#include "app/modules/display_settings/osd_reader.h"
#include "app/modules/display_settings/osd_value_cache.h"
#include "app/modules/display_settings/osd_write_queue.h"

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <cstdint>

namespace qelmor::app {

class PanelBridgeDisplayApi;

// What one write of the queue (OsdWriteQueue) does to a monitor: the value
// scaled to the maximum that monitor reports, the user colour preset before
// a gain (once a session, MCCS 0x14 = 0x0B), the log; and what follows a
// refused write: the failure told once on the page, and the page and the
// cache back on what the monitor holds.
class OsdWriter : public QObject {
    Q_OBJECT
public:
    using Outcome = OsdWriteQueue::Outcome;
    using Write = OsdWriteQueue::Write;

    OsdWriter(PanelBridgeDisplayApi& displayApi, const OsdMonitorChoice& choice, OsdWriteQueue& writes,
              OsdReader& reader, OsdValueCache& values, Scheduler& timers, QObject* parent = nullptr);

    QCoro::Task<Outcome> perform(Write write);
    QCoro::Task<void> restoreAfterFailedWrite(Write write, bool tell);
    // One DDC/CI write, exactly to `display`.
    QCoro::Task<bool> sendOnce(OsdTarget display, int64_t vcpCode, int64_t value);

    // Where a failed write is told (a toast over this item's window).
    void attachNotices(QObject* page) { noticeContext_ = page; }
    bool customPresetActive() const { return customPresetActive_; }
    // The factory colour preset need not be the user one.
    void forgetCustomPreset() { customPresetActive_ = false; }

signals:
    // A failed write put the page back on the monitor's value.
    void restored();

private:
    QCoro::Task<bool> ensureCustomColorPreset(OsdTarget display);

    PanelBridgeDisplayApi& displayApi_;
    const OsdMonitorChoice& choice_;
    OsdWriteQueue& writes_;
    OsdReader& reader_;
    OsdValueCache& values_;
    Scheduler& timers_;
    QPointer<QObject> noticeContext_;
    bool customPresetActive_ = false;
};

} // namespace qelmor::app
