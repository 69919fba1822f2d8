/*
 * Ties the ledger of refused codes and the guard of first probes to the preference store, the log
 * and the changed() signal. readStored fetches both texts and restore takes them in; before that,
 * failed records nothing and beginProbe lets a probe run unmarked. Afterwards a change goes to the
 * ledger or the guard first, then to storeLedger or storeProbed, which write in the background
 * only if the encoded text differs from the last one. changed() comes after that, so listeners see
 * the new state.
 */
#include "app/ddc_faults/monitor_faults.h"

#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"

#include <cstdio>

namespace qelmor::app {

using ddc_faults::FaultLedger;
using ddc_faults::FirstProbeGuard;
using ddc_faults::ProbeMarker;

namespace {

std::string vcpText(int64_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(code & 0xFF));
    return text;
}

// A stored text, or nothing when the key holds another kind (a damaged or
// foreign store): what was learned is then learned again.
QCoro::Task<std::string> storedText(std::string key) {
    try {
        co_return (co_await Sp::getString(key)).value_or(std::string());
    } catch (const std::exception& e) {
        Log::warning("⚠️ DDC/CI故障记录无法读取: " + key + ", " + e.what());
        co_return std::string();
    }
}

// Key and text are taken by value: the coroutine can outlive the call that spawned it, and
// references could dangle across co_await.
QCoro::Task<void> storeText(std::string key, std::string text) {
    const bool stored = co_await Sp::setString(key, std::move(text));
    if (!stored) Log::warning("⚠️ DDC/CI故障记录未能保存: " + key);
}

// The ledger's key holds one byte. Without this check 0x110 would be cast to 0x10 and charged to
// another control.
bool inRange(int64_t vcpCode) {
    return vcpCode >= 0 && vcpCode <= 0xFF;
}

} // namespace

std::string FaultIdentity(std::string_view identity, std::optional<int64_t> displayId,
                          std::optional<int64_t> vendorId, std::optional<int64_t> productId) {
    return MonitorKey(identity, displayId, vendorId, productId);
}

QCoro::Task<MonitorFaults::Stored> MonitorFaults::readStored() {
    Stored stored;
    stored.ledger = co_await storedText(sp_keys::kDdcCiFaults);
    stored.probed = co_await storedText(sp_keys::kDdcCiProbedMonitors);
    co_return stored;
}

MonitorFaults::MonitorFaults(Scheduler& clock, QString markerFolder, QObject* parent)
    : QObject(parent), clock_(clock), markers_(std::move(markerFolder)) {}

MonitorFaults::~MonitorFaults() = default;

void MonitorFaults::restore(Stored stored) {
    bool damaged = false;
    // Must come before the move below, which empties stored.ledger.
    ledger_ = FaultLedger::decode(stored.ledger, &damaged);
    if (damaged) Log::warning("⚠️ DDC/CI故障记录部分损坏，已保留可读部分");
    // Kept as read, not encoded anew: after damage the next storeLedger sees a difference and
    // writes the cleaned text.
    storedLedger_ = std::move(stored.ledger);
    storedProbed_ = std::move(stored.probed);
    QStringList problems;
    guard_ =
        std::make_unique<FirstProbeGuard>(markers_, FirstProbeGuard::decodeProbed(storedProbed_), &problems);
    for (const QString& problem : problems)
        Log::warning("⚠️ DDC/CI探测标记: " + problem.toStdString());
    for (const ProbeMarker& marker : guard_->held())
        Log::warning("⚠️ 上次首次探测未完成，已暂停自动探测: " + marker.displayName +
                     " (" + marker.probe + ")");
    for (const auto& [key, faults] : ledger_.entries())
        if (faults.retired)
            Log::info("🚫 DDC/CI控制已停用(已记录): vcp=" + vcpText(key.second) + ", monitor=" + key.first);
    emit changed();
}

bool MonitorFaults::retired(const std::string& monitor, int64_t vcpCode) const {
    return inRange(vcpCode) && ledger_.retired(monitor, static_cast<uint8_t>(vcpCode));
}

std::vector<uint8_t> MonitorFaults::retiredCodes(const std::string& monitor) const {
    return ledger_.retiredCodes(monitor);
}

bool MonitorFaults::failed(const std::string& monitor, const std::string& name, int64_t vcpCode,
                           VcpAccess access, FailureCause cause, std::string_view error) {
    // Before restore the ledger is empty, and storing it would overwrite what earlier runs
    // learned.
    if (!inRange(vcpCode) || !restored()) return false;
    const bool retiredNow =
        ledger_.recordFailure(monitor, static_cast<uint8_t>(vcpCode), access, cause, clock_.now(), error);
    // Called whatever the result, because a count or the error text can change without retiring
    // the code.
    storeLedger();
    if (!retiredNow) return false;
    Log::warning("🚫 DDC/CI控制多次失败，已停止发送: vcp=" + vcpText(vcpCode) + ", " + name +
                 ", monitor=" + monitor);
    emit changed();
    return true;
}

void MonitorFaults::succeeded(const std::string& monitor, int64_t vcpCode, VcpAccess access) {
    // Most transactions concern codes nothing is known against: nothing to store.
    if (!inRange(vcpCode) || !ledger_.faults(monitor, static_cast<uint8_t>(vcpCode))) return;
    ledger_.recordSuccess(monitor, static_cast<uint8_t>(vcpCode), access);
    storeLedger();
}

bool MonitorFaults::retry(const std::string& monitor, int64_t vcpCode) {
    if (!inRange(vcpCode) || !ledger_.retry(monitor, static_cast<uint8_t>(vcpCode))) return false;
    Log::info("🔄 DDC/CI控制重新启用: vcp=" + vcpText(vcpCode) + ", monitor=" + monitor);
    storeLedger();
    emit changed();
    return true;
}

bool MonitorFaults::retryAll(const std::string& monitor) {
    bool any = false;
    // retiredCodes returns its own vector, so retry may erase entries during the loop. retry
    // stands left of the ||; on the right it would be skipped for each code after the first
    // success.
    for (const uint8_t code : ledger_.retiredCodes(monitor))
        any = ledger_.retry(monitor, code) || any;
    if (!any) return false;
    Log::info("🔄 DDC/CI控制全部重新启用: monitor=" + monitor);
    storeLedger();
    emit changed();
    return true;
}

MonitorFaults::ProbeDecision MonitorFaults::beginProbe(const std::string& monitor, const std::string& name,
                                                       const char* probe) {
    if (!guard_) return ProbeDecision::run;
    QString problem;
    // A marker that cannot be written does not stop the probe: begin then answers run, not
    // runWithMarker, and the problem is logged.
    const auto decision = guard_->begin({monitor, name, probe}, &problem);
    if (!problem.isEmpty()) Log::warning("⚠️ DDC/CI探测标记无法写入: " + problem.toStdString());
    if (decision == ProbeDecision::held)
        Log::info("⏸️ 首次探测已暂停(上次未完成): " + name + " (" + probe + ")");
    return decision;
}

void MonitorFaults::finishProbe(const std::string& monitor, const char* probe) {
    if (!guard_) return;
    guard_->finish(monitor, probe);
    storeProbed();
}

// Nothing to store here, as abandoning leaves the set of probed monitors unchanged.
void MonitorFaults::abandonProbe(const std::string& monitor, const char* probe) {
    if (guard_) guard_->abandon(monitor, probe);
}

std::vector<ProbeMarker> MonitorFaults::held() const {
    return guard_ ? guard_->held() : std::vector<ProbeMarker>{};
}

bool MonitorFaults::isHeld(const std::string& monitor) const {
    return guard_ && guard_->isHeld(monitor);
}

bool MonitorFaults::retryProbes(const std::string& monitor) {
    if (!guard_ || !guard_->retry(monitor)) return false;
    Log::info("🔄 重新尝试首次探测: monitor=" + monitor);
    storeProbed();
    emit changed();
    return true;
}

// Equal text means no write. An empty ledger still encodes to its format line, so the second test
// keeps an empty store from being written just for that.
void MonitorFaults::storeLedger() {
    std::string text = ledger_.encode();
    if (text == storedLedger_ || (storedLedger_.empty() && text == FaultLedger().encode())) return;
    // Set before the write starts, so a change made while it is under way is compared with the
    // newest text.
    storedLedger_ = text;
    spawn(storeText(sp_keys::kDdcCiFaults, std::move(text)), "MonitorFaults.storeLedger");
}

// Dereferences guard_, so callers check it first. The set is ordered, and equal sets therefore
// give equal text.
void MonitorFaults::storeProbed() {
    std::string text = guard_->encodeProbed();
    if (text == storedProbed_) return;
    storedProbed_ = text;
    spawn(storeText(sp_keys::kDdcCiProbedMonitors, std::move(text)), "MonitorFaults.storeProbed");
}

} // namespace qelmor::app
