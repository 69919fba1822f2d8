#pragma once

// The crash marker around a monitor's first probe. The first capabilities
// read and the first full refresh of a monitor never seen before are the
// moments a broken DDC/CI implementation (or its driver) can take the app
// down. A marker file is written before such a probe and removed after it;
// a marker found at start means the probe did not come back last time, so it
// is not repeated by itself: the app names the monitor and the user may try
// again.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelmor::app::ddc_faults {

// The probes a marker guards.
namespace probe {
inline constexpr const char* kCapabilities = "capabilities";
inline constexpr const char* kFullRefresh = "full_refresh";
} // namespace probe

struct ProbeMarker {
    std::string monitor;     // the monitor's identity
    std::string displayName; // what the app called it, for the notice
    std::string probe;       // probe::k…

    bool operator==(const ProbeMarker&) const = default;
};

// The marker files of one folder (the app's data folder's "probe-markers").
class ProbeMarkers {
public:
    explicit ProbeMarkers(QString folder);

    // The markers folder beside the file of the preference store in use.
    static QString besideStore(const QString& storeFile);

    // Writes the marker atomically (a temporary file renamed into place), so
    // a crash while writing leaves no marker half written. False with a
    // message when the folder or file cannot be written.
    bool place(const ProbeMarker& marker, QString* problem = nullptr);
    // Removes the marker of that monitor and probe (true also when none was there).
    bool remove(const std::string& monitor, const std::string& probe);
    // The markers in the folder. A file that does not read as a marker is
    // removed and named in `problems`, as are temporaries of writes that
    // did not finish.
    std::vector<ProbeMarker> read(QStringList* problems = nullptr) const;

    const QString& folder() const { return folder_; }

private:
    QString pathOf(const std::string& monitor, const std::string& probe) const;
    QString folder_;
};

// Which first probes may run. Built at start from the markers left behind
// and the monitors probed before (stored by the caller as encodeProbed()).
class FirstProbeGuard {
public:
    enum class Decision {
        run,           // probed before: no marker needed
        runWithMarker, // a first probe: the marker is in place, call finish() after it
        held,          // the monitor's probe did not come back last time
    };

    FirstProbeGuard(ProbeMarkers& markers, std::set<std::pair<std::string, std::string>> probedBefore,
                    QStringList* problems = nullptr);

    // Before a probe of the monitor. A marker that cannot be written lets
    // the probe run unmarked (with the problem), as the app did before.
    Decision begin(const ProbeMarker& marker, QString* problem = nullptr);
    // After a probe that came back (whatever it answered).
    void finish(const std::string& monitor, const std::string& probe);
    // A probe given up before its end (the app closing, another monitor
    // chosen): no crash, but no first probe either, so it stays first.
    void abandon(const std::string& monitor, const std::string& probe);
    // The user asks to try again: the monitor's probes run (with markers).
    bool retry(const std::string& monitor);

    // The monitors whose probe did not come back, one marker each.
    const std::vector<ProbeMarker>& held() const { return held_; }
    bool isHeld(const std::string& monitor) const;

    const std::set<std::pair<std::string, std::string>>& probed() const { return probed_; }
    // The probed set as one line of text per (probe, monitor).
    std::string encodeProbed() const;
    static std::set<std::pair<std::string, std::string>> decodeProbed(std::string_view text);

private:
    ProbeMarkers& markers_;
    std::set<std::pair<std::string, std::string>> probed_; // (monitor, probe)
    std::vector<ProbeMarker> held_;
};

} // namespace qelmor::app::ddc_faults
