#pragma once

#include "app/modules/display_settings/osd_user_values.h"

#include <QObject>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <string>

namespace qelmor::app {

class DisplaySettingsController;

// What follows a wake for the OSD settings: once the display list has
// settled, the monitor shown is read again, and, while the setting is on
// (sp_keys::kReapplyOsdAfterWake, on unless switched off), a monitor that
// came back with other values than the user last set in QELMOR (one that
// loses its settings without power) is given them back, with a notice
// saying so. The user's values are kept per monitor identity
// (sp_keys::kOsdUserValues), so a restart or another monitor in between
// loses nothing.
class OsdWakeRestore : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The identity of the monitor the pages show, when one is shown.
        std::function<std::optional<std::string>()> shownIdentity;
        // Reads every setting of the shown monitor; true when it answered.
        std::function<QCoro::Task<bool>()> readAll;
        // The shown monitor's values as just read, by row name.
        std::function<OsdUserValues::Values()> currentValues;
        // Sets a row as the user would (queued, written, cached).
        std::function<void(const std::string& row, double value)> apply;
        // Tells the user the values were given back.
        std::function<void()> tellRestored;
    };

    explicit OsdWakeRestore(Hooks hooks, QObject* parent = nullptr);
    // One over the OSD controller, its child: remembers what the user sets
    // there and restores the monitor it shows.
    static OsdWakeRestore* attachTo(DisplaySettingsController& controller);

    // The stored values (once, at start).
    QCoro::Task<void> load();
    // A value the user set for a monitor.
    void remember(const std::string& identity, const std::string& row, double value);
    // After the wake's display re-read has settled.
    QCoro::Task<void> afterWake();

    const OsdUserValues& memory() const { return memory_; }

private:
    Hooks hooks_;
    OsdUserValues memory_;
    bool loaded_ = false;
};

} // namespace qelmor::app
