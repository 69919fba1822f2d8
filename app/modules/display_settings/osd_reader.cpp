#include "app/modules/display_settings/osd_reader.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/timing.h"
#include "app/modules/display_settings/osd_mappings.h"
#include "contracts/panel_bridge_display.h"

#include <string>

namespace qelmor::app {

namespace settings = contracts::osd_settings;
using osd::hex2;
using settings::OsdCommand;

namespace {

// The readings' key of a monitor: its display, or the maker's model where no
// display is named (-1: display ids are 31-bit).
int64_t monitorKey(const OsdTarget& target) {
    return target.displayId.value_or(-1);
}

} // namespace

OsdReader::OsdReader(PanelBridgeDisplayApi& displayApi, const OsdMonitorChoice& choice,
                     const OsdWriteQueue& writes, OsdValueCache& values, MonitorFaults& faults,
                     const OsdControlAvailability& availability, Scheduler& timers, QObject* parent)
    : QObject(parent), displayApi_(displayApi), choice_(choice), writes_(writes), values_(values),
      faults_(faults), availability_(availability), timers_(timers) {}

void OsdReader::setState(OsdMonitorState state) {
    state_ = state;
    emit stateChanged();
}

OsdMonitorState OsdReader::state() const {
    const std::optional<OsdTarget> target = choice_.shown();
    if (!target) return OsdMonitorState::noDevice;
    if (!stateTarget_ || !stateTarget_->sameMonitor(*target)) return OsdMonitorState::reading;
    return state_;
}

bool OsdReader::follow() {
    const std::optional<OsdTarget> target = choice_.shown();
    const bool same = target ? stateTarget_ && stateTarget_->sameMonitor(*target) : !stateTarget_;
    if (same) return false;
    // Another monitor: what the page shows is not its until it answers.
    stateTarget_ = target;
    setState(OsdMonitorState::reading);
    return true;
}

void OsdReader::markReading() {
    setState(OsdMonitorState::reading);
}

void OsdReader::writeFoundGone(const OsdTarget& target) {
    if (stateTarget_ && stateTarget_->sameMonitor(target)) setState(OsdMonitorState::noDevice);
}

void OsdReader::wrote(const OsdTarget& target, int command, int64_t written) {
    const std::pair<int64_t, int> key{monitorKey(target), command};
    const auto known = holds_.find(key);
    holds_[key] = {written, known == holds_.end() ? 0 : known->second.second};
}

std::optional<std::pair<int64_t, int64_t>> OsdReader::held(const OsdTarget& target, int command) const {
    const auto known = holds_.find({monitorKey(target), command});
    if (known == holds_.end()) return std::nullopt;
    return known->second;
}

// Every wait below is a statement of its own (`const bool x = co_await ...;`):
// GCC 12 resumes a freed frame after `if (!co_await sleep(...)) co_return;`
// in some coroutines.
QCoro::Task<void> OsdReader::readAll(OsdTarget target) {
    // One full read of a monitor at a time: the start-up read, the page-open
    // refresh and a monitor switch often come together.
    if (querying_ && querying_->sameMonitor(target)) {
        Log::info("🔍 批量查询已在进行: " + targetText(target));
        co_return;
    }
    // A monitor whose first full read did not come back last time is read
    // only when the user asks (OsdControlAvailability::retryProbe).
    const std::string monitor = OsdControlAvailability::faultKey(target);
    const MonitorFaults::ProbeDecision probe =
        faults_.beginProbe(monitor, target.name, ddc_faults::probe::kFullRefresh);
    if (probe == MonitorFaults::ProbeDecision::held) {
        if (!stateTarget_ || stateTarget_->sameMonitor(target)) {
            stateTarget_ = target;
            setState(OsdMonitorState::held);
        }
        co_return;
    }
    // The marker goes once the read has come back, whichever way; a read
    // given up before its end (another monitor chosen, the app closing)
    // takes its marker away without counting as the monitor's first.
    MonitorFaults::ProbeEnd probeEnd{&faults_, monitor, ddc_faults::probe::kFullRefresh,
                                     probe == MonitorFaults::ProbeDecision::runWithMarker};
    querying_ = target;
    struct QueryEnd {
        // Also run while unwinding for a reader that is gone.
        QPointer<OsdReader> owner;
        OsdTarget target;
        ~QueryEnd() {
            if (owner && owner->querying_ && owner->querying_->sameMonitor(target)) owner->querying_.reset();
        }
    } queryEnd{this, target};
    if (!stateTarget_ || !stateTarget_->sameMonitor(target)) {
        stateTarget_ = target;
        setState(OsdMonitorState::reading);
    }
    Log::info("🔍 开始批量查询所有OSD设置...");
    const bool paused = co_await timers_.sleep(timing::kOsdQueryPause, this);
    if (!paused) co_return;
    std::string failure;
    int answered = 0;
    int gone = 0;
    try {
        for (size_t i = 0; i < settings::kReadOrder.size(); ++i) {
            if (i > 0) {
                // (no co_await inside && or ||: GCC 12 miscompiles it)
                const bool gapped = co_await timers_.sleep(kReadGap, this);
                if (!gapped) co_return;
            }
            // Another monitor chosen meanwhile: its own query reads it.
            if (!choice_.isShown(target)) {
                Log::info("🔄 显示器已切换，停止读取: " + targetText(target));
                co_return;
            }
            const Reading reading =
                co_await guarded(this, readFrom(target, static_cast<int>(settings::kReadOrder[i])));
            // Held for sleep: the monitor is read again after the wake; what
            // the page shows stays as it was.
            if (reading.notStarted) co_return;
            if (reading.outcome == Outcome::done) ++answered;
            if (reading.outcome == Outcome::monitorGone) ++gone;
        }
        Log::info("✅ 批量查询完成");
        probeEnd.finished = true;
    } catch (const std::exception& e) {
        failure = e.what();
        probeEnd.finished = true;
    }
    if (!failure.empty()) Log::error("❌ 批量查询失败: " + failure);
    // What the monitor answered decides what the pages show: its values,
    // "not answering", or "no device" when nothing of the maker's is attached.
    if (stateTarget_ && stateTarget_->sameMonitor(target)) {
        OsdMonitorState state = state_;
        if (answered > 0)
            state = OsdMonitorState::ready;
        else if (gone > 0)
            state = OsdMonitorState::noDevice;
        else if (failure.empty())
            state = OsdMonitorState::notAnswering;
        if (state != OsdMonitorState::ready)
            Log::warning("⚠️ Windows DDC/CI显示器无应答: " + targetText(target) +
                         (state == OsdMonitorState::noDevice ? " (未连接)" : ""));
        setState(state);
    }
}

QCoro::Task<OsdReader::Reading> OsdReader::readFrom(OsdTarget target, int command) {
    const std::optional<int64_t> vcpCode = osd::vcpCodeOf(command);
    if (!vcpCode) {
        Log::warning("⚠️ Windows DDC/CI暂未映射OSD命令: " + hex2(command));
        co_return Reading{};
    }
    if (!availability_.sendable(target, *vcpCode)) {
        Log::info("🚫 Windows DDC/CI已停用，不读取: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode));
        co_return Reading{};
    }
    const std::string monitor = OsdControlAvailability::faultKey(target);
    const std::pair<int64_t, int> slot{monitorKey(target), command};
    const uint64_t queuedBefore = writes_.queuedCount(target, command);
    std::string failure;
    bool gone = false;
    try {
        const std::optional<ReplyMap> reply =
            co_await guarded(this, displayApi_.getDdcCiVcpFeatureInfo(
                                       *vcpCode, target.displayId, target.vendorId, target.productId, true));
        if (!reply) co_return Reading{};
        namespace key = contracts::panel_bridge_display::key;
        const auto current = reply->find(key::kCurrentValue);
        if (current == reply->end() || !current->second.asInteger()) co_return Reading{};
        const auto maximum = reply->find(key::kMaximumValue);
        const int64_t maximumValue = maximum == reply->end() ? 0 : maximum->second.asInteger().value_or(0);
        const int64_t currentValue = *current->second.asInteger();
        const Reading reading{Outcome::done, currentValue, maximumValue};
        faults_.succeeded(monitor, *vcpCode, MonitorFaults::VcpAccess::read);
        // The monitor's own scale, for writes to it, whatever happens to the value.
        maxima_[{monitorKey(target), *vcpCode}] = maximumValue;
        // A value the user set is on its way: the reply predates it, and the
        // write's outcome decides what the page shows.
        if (writes_.queuedCount(target, command) != queuedBefore || writes_.pending(target, command)) {
            Log::info("⏳ Windows DDC/CI读取结果未应用(有待写入的值): command=" + hex2(command) +
                      ", value=" + std::to_string(currentValue));
        } else if (!choice_.isShown(target)) {
            Log::info("⏳ Windows DDC/CI读取结果未应用(已切换显示器): command=" + hex2(command) + ", " +
                      targetText(target));
        } else {
            holds_[slot] = {currentValue, maximumValue};
            apply(command, currentValue, maximumValue);
        }
        co_return reading;
    } catch (const ChannelError& e) {
        failure = e.what();
        gone = e.code() == contracts::panel_bridge_display::error::kDisplayNotFound;
        if (e.code() == kDdcCiHeld) {
            Log::info("⏸️ Windows DDC/CI读取未开始(睡眠或显示器关闭): command=" +
                      hex2(command));
            co_return Reading{Outcome::failed, std::nullopt, 0, true};
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ Windows DDC/CI读取失败: command=" + hex2(command) + ", vcp=" + hex2(*vcpCode) +
               ", error=" + failure);
    // A monitor that went away refused nothing.
    const bool monitorGone = gone || !choice_.listed(target);
    faults_.failed(monitor, targetText(target), *vcpCode, MonitorFaults::VcpAccess::read,
                   monitorGone ? MonitorFaults::FailureCause::monitorGone
                               : MonitorFaults::FailureCause::refused,
                   failure);
    co_return Reading{gone ? Outcome::monitorGone : Outcome::failed, std::nullopt, 0};
}

void OsdReader::apply(int command, int64_t current, int64_t maximum) {
    const settings::OsdSetting* row = osd::settingOf(command);
    if (!row || !row->fromVcp) {
        Log::warning("⚠️ Windows DDC/CI读取到未处理命令: command=" + hex2(command) +
                     ", value=" + std::to_string(current));
        return;
    }
    values_.set(OsdValueCache::rowOf(static_cast<OsdCommand>(command)), row->fromVcp(current, maximum));
    Log::info("✅ Windows DDC/CI解析: command=" + hex2(command) + ", value=" + std::to_string(current) +
              ", maximum=" + std::to_string(maximum));
}

QCoro::Task<int64_t> OsdReader::maximumOf(OsdTarget display, int64_t vcpCode) {
    if (const auto known = maxima_.find({monitorKey(display), vcpCode}); known != maxima_.end())
        co_return known->second;
    // Not read from this monitor yet: ask it, a value scaled to another
    // monitor's maximum would land anywhere.
    std::string failure;
    try {
        const std::optional<ReplyMap> reply = co_await guarded(
            this, displayApi_.getDdcCiVcpFeatureInfo(vcpCode, display.displayId, display.vendorId,
                                                     display.productId, true));
        namespace key = contracts::panel_bridge_display::key;
        int64_t maximum = 0;
        if (reply)
            if (const auto found = reply->find(key::kMaximumValue); found != reply->end())
                maximum = found->second.asInteger().value_or(0);
        maxima_[{monitorKey(display), vcpCode}] = maximum;
        co_return maximum;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Unknown: the value goes as it is on the setting's scale, as a reading
    // without a maximum would show it.
    Log::warning("⚠️ Windows DDC/CI读取最大值失败: vcp=" + hex2(vcpCode) + ", error=" + failure);
    co_return 0;
}

} // namespace qelmor::app
