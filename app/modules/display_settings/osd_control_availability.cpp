/*
 * Joins the learned faults with what MonitorSupport knows into one reason per OSD control. A
 * change of the faults, the displays or the support runs refresh(), which works out the whole
 * state of the shown monitor anew and emits changed() only when it differs from the stored one.
 * Questions about a given target, such as reasonOf() and sendable(), ask the faults and the
 * support directly instead of that stored state. Fault lookups go through faultKey(), so a target
 * is matched to its records in the same way throughout.
 */
#include "app/modules/display_settings/osd_control_availability.h"

#include "app/modules/display_settings/monitor_support.h"
#include "contracts/osd_settings.h"

namespace qelmor::app {

namespace settings = contracts::osd_settings;

namespace {

std::optional<int64_t> vcpCodeOf(int command) {
    // The range is checked before the cast, so a number outside brightness to osdLanguage never
    // becomes an OsdCommand; reasonOf() then reports it as available.
    if (command < static_cast<int>(settings::OsdCommand::brightness) ||
        command > static_cast<int>(settings::OsdCommand::osdLanguage))
        return std::nullopt;
    const auto code = settings::VcpCodeForOsdCommand(static_cast<settings::OsdCommand>(command));
    if (!code) return std::nullopt;
    return *code;
}

} // namespace

OsdControlAvailability::OsdControlAvailability(MonitorFaults& faults, OsdDisplayTarget& displays,
                                               const OsdMonitorChoice& choice, QObject* parent)
    : QObject(parent), faults_(faults), choice_(choice) {
    connect(&faults, &MonitorFaults::changed, this, &OsdControlAvailability::refresh);
    connect(&displays, &OsdDisplayTarget::changed, this, &OsdControlAvailability::refresh);
    refresh();
}

std::string OsdControlAvailability::faultKey(const OsdTarget& target) {
    return FaultIdentity(target.identity, target.displayId, target.vendorId, target.productId);
}

void OsdControlAvailability::setSupport(const MonitorSupport* support) {
    if (support_) disconnect(support_, nullptr, this, nullptr);
    // Null is accepted and removes the unsupported reasons at the refresh below.
    support_ = support;
    if (support) connect(support, &MonitorSupport::changed, this, &OsdControlAvailability::refresh);
    refresh();
}

// What the support knows is of the monitor shown only.
bool OsdControlAvailability::lacks(const OsdTarget& target, int64_t vcpCode) const {
    if (!support_) return false;
    const std::optional<OsdTarget> shown = choice_.shown();
    // supports() also answers true while the codes are unknown, so no control is called lacking
    // before the support has its answer.
    return shown && faultKey(*shown) == faultKey(target) && !support_->supports(static_cast<int>(vcpCode));
}

OsdControlAvailability::Reason OsdControlAvailability::reasonOf(const OsdTarget& target, int command) const {
    const std::optional<int64_t> code = vcpCodeOf(command);
    if (!code) return Reason::available;
    // Retired is tested first: a code that is both retired and unlisted reports retired, the
    // reason that retry() can lift.
    if (faults_.retired(faultKey(target), *code)) return Reason::retired;
    if (lacks(target, *code)) return Reason::unsupported;
    return Reason::available;
}

bool OsdControlAvailability::sendable(const OsdTarget& target, int64_t vcpCode) const {
    // Only retirement blocks sending; a code that is merely unsupported still passes.
    return !faults_.retired(faultKey(target), vcpCode);
}

bool OsdControlAvailability::probeHeld(const OsdTarget& target) const {
    return faults_.isHeld(faultKey(target));
}

void OsdControlAvailability::retry(const QString& setting) {
    const std::optional<OsdTarget> target = choice_.shown();
    const size_t row = settings::OsdSettingIndex(setting.toStdString());
    // An index at or past the table's size means the name was not found, so it has to be tested
    // before the row is read.
    if (!target || row >= settings::kOsdSettings.size() || !settings::kOsdSettings[row].vcpCode) return;
    faults_.retry(faultKey(*target), *settings::kOsdSettings[row].vcpCode);
}

void OsdControlAvailability::retryProbe() {
    const std::optional<OsdTarget> target = choice_.shown();
    // The signal goes out only when retryProbes() reports true, so a request with no monitor shown
    // stays silent.
    if (target && faults_.retryProbes(faultKey(*target))) emit probeReleased();
}

void OsdControlAvailability::refresh() {
    QVariantMap unavailable;
    bool held = false;
    QString heldName;
    if (const std::optional<OsdTarget> target = choice_.shown()) {
        const std::string key = faultKey(*target);
        for (const settings::OsdSetting& row : settings::kOsdSettings) {
            if (!row.command) continue;
            const int command = static_cast<int>(*row.command);
            if (const Reason reason = reasonOf(*target, command); reason != Reason::available)
                unavailable.insert(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())),
                                   static_cast<int>(reason));
        }
        for (const ddc_faults::ProbeMarker& marker : faults_.held()) {
            if (marker.monitor != key) continue;
            held = true;
            // A marker without a name falls back to the target's present one. Should several
            // markers match, the last one gives the name.
            heldName = QString::fromStdString(marker.displayName.empty() ? target->name : marker.displayName);
        }
    }
    // One signal serves all three properties, so it is held back only when none of them changed.
    if (unavailable == unavailable_ && held == probeHeld_ && heldName == heldMonitorName_) return;
    unavailable_ = std::move(unavailable);
    probeHeld_ = held;
    heldMonitorName_ = std::move(heldName);
    emit changed();
}

} // namespace qelmor::app
