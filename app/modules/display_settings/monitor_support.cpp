/*
 * Works out which of the page's VCP codes the shown monitor supports and announces the answer with
 * changed(). A change of the display target or of the faults spawns refresh(), which skips a
 * monitor already asked about, clears the old answer and awaits ask(). ask() tries the cache, then
 * the capabilities reply, then one read per code, and stores what it finds. Several refreshes can
 * overlap at their awaits, so asked_ and generation_ decide which of them may ask and which may
 * publish.
 */
#include "app/modules/display_settings/monitor_support.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/ddc_faults/monitor_faults.h"
#include "app/model/display_info.h"
#include "contracts/osd_settings.h"

#include <algorithm>

namespace qelmor::app {

namespace pb = contracts::panel_bridge_display;

std::vector<int> MonitorSupport::pageCodes() {
    std::vector<int> codes;
    for (const auto& setting : contracts::osd_settings::kOsdSettings)
        if (setting.command && setting.vcpCode && !setting.companionOnly) codes.push_back(*setting.vcpCode);
    // std::unique drops only equal neighbours, so the sort has to come first: 18, 16, 18 becomes
    // 16, 18, 18 and then 16, 18.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

MonitorSupport::MonitorSupport(PanelBridgeDisplayApi& displayApi, OsdDisplayTarget& displays,
                               SupportedCodesCache& cache, QObject* parent)
    : QObject(parent), displayApi_(displayApi), displays_(displays), choice_(displays), cache_(cache) {
    connect(&displays_, &OsdDisplayTarget::changed, this,
            [this] { spawn(refresh(), "MonitorSupport.refresh"); });
}

// Members are initialised in the order the class declares them. The two owned pointers stand first
// there, so they are already set when displays_ and cache_ bind to the objects behind them; moving
// them down would dereference pointers not yet built.
MonitorSupport::MonitorSupport(PanelBridgeDisplayApi& displayApi, std::unique_ptr<OsdDisplayTarget> displays,
                               std::unique_ptr<SupportedCodesCache> cache, QObject* parent)
    : QObject(parent), ownedDisplays_(std::move(displays)), ownedCache_(std::move(cache)),
      displayApi_(displayApi), displays_(*ownedDisplays_), choice_(displays_), cache_(*ownedCache_) {
    connect(&displays_, &OsdDisplayTarget::changed, this,
            [this] { spawn(refresh(), "MonitorSupport.refresh"); });
}

QVariantList MonitorSupport::supportedCodeList() const {
    QVariantList list;
    if (codes_)
        for (int code : codes_->codes)
            list.append(code);
    return list;
}

void MonitorSupport::setFaults(MonitorFaults* faults) {
    // Faults set earlier would otherwise go on starting refreshes here after being replaced.
    if (faults_) disconnect(faults_, nullptr, this, nullptr);
    faults_ = faults;
    // The learned faults arrive from the store after start: a read waiting
    // for them goes then.
    if (faults_)
        connect(faults_, &MonitorFaults::changed, this,
                [this] { spawn(refresh(), "MonitorSupport.refresh"); });
}

void MonitorSupport::retryHeld() {
    if (!held_) return;
    held_ = false;
    // With asked_ still set, refresh() would take the monitor as already asked about and return at
    // once.
    asked_.reset();
    spawn(refresh(), "MonitorSupport.refresh");
}

void MonitorSupport::set(std::optional<SupportedCodes> codes) {
    if (codes == codes_) return;
    codes_ = std::move(codes);
    emit changed();
}

QCoro::Task<void> MonitorSupport::refresh() {
    const std::optional<OsdTarget> shown = choice_.shown();
    if (!shown) {
        asked_.reset();
        set(std::nullopt);
        co_return;
    }
    // Only the ids are compared, so a new name alone does not ask again. asked_ is set before the
    // await below, so further changes during a running ask for the same monitor end here instead
    // of starting a second one.
    if (asked_ && asked_->sameMonitor(*shown)) co_return;
    asked_ = shown;
    held_ = false;
    // Each ask remembers its own number. If monitor A is asked as 1 and B is shown before A
    // answers, B's ask makes it 2, and A's answer is dropped because 1 is no longer current.
    const uint64_t generation = ++generation_;
    set(std::nullopt);
    std::optional<SupportedCodes> codes = co_await guarded(this, ask(*shown));
    // A later refresh (another monitor shown) owns the answer now.
    if (generation != generation_) co_return;
    if (!codes && !held_) asked_.reset(); // nothing answered: ask again next time
    set(std::move(codes));
}

QCoro::Task<std::optional<SupportedCodes>> MonitorSupport::ask(OsdTarget target) {
    // The identity of the monitor behind the target, from the display list.
    ReplyMap entry{{pb::key::kDisplayName, EncodableValue(target.name)}};
    // A target with a display id takes the full entry from the list, so the key and fingerprint
    // rest on all the fields listed there. If the list cannot be read or does not hold the id, the
    // name and id set so far are used.
    if (target.displayId) {
        entry[pb::key::kDisplayId] = EncodableValue(*target.displayId);
        try {
            std::vector<ReplyMap> displays = co_await guarded(this, displayApi_.getDisplayInfo());
            for (ReplyMap& display : displays) {
                const auto id = display.find(pb::key::kDisplayId);
                if (id != display.end() && id->second.asInteger() == target.displayId)
                    entry = std::move(display);
            }
        } catch (const std::exception& error) {
            Log::warning("⚠️ 显示器列表读取失败, 按 displayId 记录: " +
                         std::string(error.what()));
        }
    } else {
        if (target.vendorId) entry[pb::key::kVendorId] = EncodableValue(*target.vendorId);
        if (target.productId) entry[pb::key::kProductId] = EncodableValue(*target.productId);
    }
    // The lookup below and the store at the end use this same pair, so both have to come from one
    // entry.
    const std::string key = MonitorIdentityKey(entry);
    const std::string fingerprint = MonitorFingerprint(entry);
    // A hit returns before the faults are consulted: a monitor already on disk needs no probe,
    // even when a marker would hold it.
    if (auto cached = cache_.find(key, fingerprint)) co_return cached;

    // Nothing is sent before the faults learned last time are known: a probe
    // that did not come back then must not run again by itself.
    if (faults_ && !faults_->restored()) co_return std::nullopt;
    const std::string monitor =
        MonitorKey(target.identity, target.displayId, target.vendorId, target.productId);
    const MonitorFaults::ProbeDecision probe =
        faults_ ? faults_->beginProbe(monitor, target.name, ddc_faults::probe::kCapabilities)
                : MonitorFaults::ProbeDecision::run;
    if (probe == MonitorFaults::ProbeDecision::held) {
        // Tells refresh() that the empty answer is deliberate, so it keeps asked_ and later
        // changes do not ask again.
        held_ = true;
        co_return std::nullopt;
    }
    // The flag finished is set after a reply and after a caught error alike, since a read that
    // failed with an error still came back. A coroutine that ends at the await in another way
    // leaves it unset.
    MonitorFaults::ProbeEnd probeEnd{faults_, monitor, ddc_faults::probe::kCapabilities,
                                     probe == MonitorFaults::ProbeDecision::runWithMarker};

    const std::vector<int> codes = pageCodes();
    const bool exact = target.displayId.has_value();
    std::optional<SupportedCodes> supported;
    try {
        const std::optional<ReplyMap> reply =
            co_await guarded(this, displayApi_.getDdcCiCapabilities(target.displayId, target.vendorId,
                                                                    target.productId, exact));
        probeEnd.finished = true;
        // No reply and a reply that yields no codes both leave supported empty and lead to the
        // single reads below.
        if (reply) supported = SupportedCodesFromCapabilities(*reply, codes);
        if (!supported)
            Log::warning("⚠️ 显示器能力字符串不可用, 逐项读取: " + targetText(target));
    } catch (const std::exception& error) {
        probeEnd.finished = true;
        Log::warning("⚠️ 显示器能力字符串读取失败, 逐项读取: " +
                     std::string(error.what()));
    }
    if (!supported) {
        // Missing or plainly wrong: the codes that answer a read are the ones it has.
        SupportedCodes probed{SupportedCodes::Source::probe, {}};
        // The reads run one after another, each awaited before the next. If 16 and 20 answer and
        // 18 throws or returns nothing, probed holds 16 and 20, still in sorted order.
        for (int code : codes) {
            try {
                const std::optional<ReplyMap> reading = co_await guarded(
                    this, displayApi_.getDdcCiVcpFeatureInfo(code, target.displayId, target.vendorId,
                                                             target.productId, exact));
                if (reading) probed.codes.push_back(code);
            } catch (const std::exception&) {
                // A code whose read fails is one the monitor lacks.
            }
        }
        // A monitor that answers nothing is not reachable now; it lacks nothing.
        if (probed.codes.empty()) co_return std::nullopt;
        supported = std::move(probed);
    }
    // Asks that were held, put off or left unanswered have returned before this point, so nothing
    // is stored for them and a later ask can start afresh.
    cache_.store(key, fingerprint, *supported);
    Log::info("✅ 显示器支持的 VCP 代码已确定: " + targetText(target) + " (" +
              std::to_string(supported->codes.size()) + ")");
    co_return supported;
}

} // namespace qelmor::app
