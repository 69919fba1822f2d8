#pragma once

#include "app/ddc_faults/monitor_faults.h"
#include "app/modules/display_settings/osd_display_target.h"
#include "app/modules/display_settings/osd_monitor_choice.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <string>

namespace qelmor::app {

class MonitorSupport;

// Which OSD controls of the monitor shown cannot be used, and why, and
// whether that monitor's first read is held because it did not come back
// last time. Unavailable is one state with its reasons: a code the monitor
// does not list (unsupported) or one it refused repeatedly (retired, which
// the user may try again). Reads and writes ask sendable() first.
class OsdControlAvailability : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the OSD settings controller")
    // Setting name (the settings table's, "contrast") → Reason, for the
    // controls of the monitor shown that cannot be used; one that can is absent.
    Q_PROPERTY(QVariantMap unavailable READ unavailable NOTIFY changed)
    // The reasons' indexes, named once for the pages.
    Q_PROPERTY(int unsupportedReason READ unsupportedReason CONSTANT)
    Q_PROPERTY(int retiredReason READ retiredReason CONSTANT)
    // The monitor shown is not read: its first read did not come back.
    Q_PROPERTY(bool probeHeld READ probeHeld NOTIFY changed)
    // What that monitor was called when its read did not come back.
    Q_PROPERTY(QString heldMonitorName READ heldMonitorName NOTIFY changed)
public:
    enum class Reason { available, unsupported, retired };
    Q_ENUM(Reason)

    OsdControlAvailability(MonitorFaults& faults, OsdDisplayTarget& displays, const OsdMonitorChoice& choice,
                           QObject* parent = nullptr);

    static std::string faultKey(const OsdTarget& target);

    // What the shown monitor lists: its codes it lacks are unsupported.
    void setSupport(const MonitorSupport* support);

    Reason reasonOf(const OsdTarget& target, int command) const;
    // Whether a read or write of the code may go to the monitor.
    bool sendable(const OsdTarget& target, int64_t vcpCode) const;
    bool probeHeld(const OsdTarget& target) const;

    QVariantMap unavailable() const { return unavailable_; }
    bool probeHeld() const { return probeHeld_; }
    QString heldMonitorName() const { return heldMonitorName_; }
    static int unsupportedReason() { return static_cast<int>(Reason::unsupported); }
    static int retiredReason() { return static_cast<int>(Reason::retired); }

    // The user asks to use a retired control (by setting name) of the
    // monitor shown again.
    Q_INVOKABLE void retry(const QString& setting);
    // The user asks to read the held monitor shown.
    Q_INVOKABLE void retryProbe();

signals:
    void changed();
    // The monitor shown may be read now: its first read was let go again.
    void probeReleased();

private:
    void refresh();
    bool lacks(const OsdTarget& target, int64_t vcpCode) const;

    MonitorFaults& faults_;
    QPointer<const MonitorSupport> support_;
    const OsdMonitorChoice& choice_;
    QVariantMap unavailable_;
    bool probeHeld_ = false;
    QString heldMonitorName_;
};

} // namespace qelmor::app
