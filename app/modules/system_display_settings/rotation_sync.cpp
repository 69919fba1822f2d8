/*
 * Runs two separate rotation flows, each behind its own busy flag, so an overlapping call returns
 * nothing instead of queuing. The DDC/CI flow narrows the given list to the displays it follows,
 * reads a fresh list, compares each reported rotation with the one Windows has and applies the
 * differences. The portrait flow turns the panel by its id or, in mirror mode, through the clone
 * call. After a turn both wait for Windows to settle and return the list read back; failures are
 * logged and give nullopt. The last sync problem logged per display is kept between calls.
 */
#include "app/modules/system_display_settings/rotation_sync.h"

#include "app/channels/display_mode_api.h"
#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/model/monitor_info.h"
#include "contracts/display_mode.h"
#include "contracts/panel_bridge_display.h"

#include <QPointer>

#include <algorithm>

namespace qelmor::app {

namespace {

namespace bridge_key = contracts::panel_bridge_display::key;
using ReplyMap = PanelBridgeDisplayApi::ReplyMap;

std::string idText(int64_t id) {
    return std::to_string(id);
}

std::string describeMap(const ReplyMap& map) {
    std::string text = "{";
    for (const auto& [key, value] : map) {
        // A size above 1 means an entry already follows the opening brace, so the separator goes
        // between entries: {a: 1, b: 2}, and {} for an empty map.
        if (text.size() > 1) text += ", ";
        text += key + ": " + engine::describe(value);
    }
    return text + "}";
}

std::optional<int64_t> integerIn(const ReplyMap& map, const char* key) {
    const auto found = map.find(key);
    // A missing key becomes nullopt, which syncDisplay treats as an incomplete reply instead of
    // reading it as rotation 0.
    if (found == map.end()) return std::nullopt;
    return found->second.asInteger();
}

} // namespace

RotationSync::RotationSync(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

bool RotationSync::followsOrientationOf(const DisplayInfo& display) {
    // The portrait panel is kept at 90 degrees instead; the companion's 0xAA
    // is its top-screen rotation setting, which must never turn Windows.
    return !display.isMain && !display.isPortraitPanel() &&
           contracts::panel_bridge_display::ReportsScreenOrientation(display.vendorId, display.productId);
}

QCoro::Task<std::optional<std::vector<DisplayInfo>>> RotationSync::settledList() {
    const bool awake = co_await services_.scheduler.sleep(kRotationSettleDelay, this);
    // A sleep that returns false ends the wait without reading the list.
    if (!awake) co_return std::nullopt;
    std::vector<DisplayInfo> fresh = co_await guarded(this, services_.readDisplayList());
    co_return fresh;
}

QCoro::Task<std::optional<RotationSync::Synced>>
RotationSync::syncFromDdcCi(std::vector<DisplayInfo> listed) {
    if (isSyncing_) co_return std::nullopt;
    isSyncing_ = true;
    std::optional<Synced> synced = co_await guarded(this, syncOnce(std::move(listed)));
    // Reached after failures too, because syncOnce catches std::exception; an exception escaping
    // it would leave the flag set and block later syncs.
    isSyncing_ = false;
    co_return synced;
}

QCoro::Task<std::optional<RotationSync::Synced>> RotationSync::syncOnce(std::vector<DisplayInfo> listed) {
    try {
        // Candidates from the list last read (a new monitor joins it with the
        // check's refresh): a desk with none costs no read at all.
        std::map<int64_t, std::string> stillWarned;
        std::vector<int64_t> followed;
        for (const DisplayInfo& display : listed) {
            if (!followsOrientationOf(display)) continue;
            followed.push_back(display.displayId);
            // Only warnings of displays still followed are carried over. If 5 and 7 had warned and
            // only 7 is still followed, the entry of 5 is dropped here.
            if (const auto warned = warnings_.find(display.displayId); warned != warnings_.end())
                stillWarned.insert(*warned);
        }
        // The list warning is stored under -1, which matches no display, so the loop above cannot
        // carry it over. Without this step a lasting read failure would be logged again on every
        // pass.
        if (const auto warned = warnings_.find(kListWarning); warned != warnings_.end())
            stillWarned.insert(*warned);
        // Displays no longer followed may warn afresh when they come back.
        warnings_ = std::move(stillWarned);
        if (followed.empty()) co_return std::nullopt;
        const std::vector<DisplayInfo> list = co_await guarded(this, services_.readDisplayList());
        // The read worked, so the next failure of the list counts as new and is logged.
        warnings_.erase(kListWarning);
        std::vector<std::pair<int64_t, int64_t>> synced;
        for (const DisplayInfo& display : list) {
            // Checked again on the fresh list, because a display may have become the main one
            // since the first list. One that was not in the first list waits for a later call.
            if (!followsOrientationOf(display) ||
                std::find(followed.begin(), followed.end(), display.displayId) == followed.end())
                continue;
            const std::optional<int64_t> rotation = co_await guarded(this, syncDisplay(display));
            // syncDisplay gives a value only for a turn that was applied, so unchanged and failed
            // displays stay out of the result.
            if (rotation) synced.emplace_back(display.displayId, *rotation);
        }
        if (synced.empty()) co_return std::nullopt;
        // One settle wait and one read serve all the turns of this pass.
        std::optional<std::vector<DisplayInfo>> fresh = co_await guarded(this, settledList());
        if (!fresh) co_return std::nullopt;
        for (const auto& [displayId, rotation] : synced)
            Log::info("Windows DDC/CI旋转同步成功: displayId=" + idText(displayId) +
                      ", rotation=" + std::to_string(rotation));
        // With turns applied as (5, 90) and then (7, 270), lastSyncedId is 7. back() is valid here
        // because an empty result returned earlier.
        co_return Synced{std::move(*fresh), synced.back().first};
    } catch (const std::exception& error) {
        warn(kListWarning, std::string("Windows DDC/CI旋转同步失败: ") + error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<int64_t>> RotationSync::syncDisplay(DisplayInfo display) {
    const int64_t id = display.displayId;
    // Errors are caught per display, so one monitor that fails does not keep the loop in syncOnce
    // from reaching the next.
    try {
        const std::optional<ReplyMap> reply =
            co_await guarded(this, services_.panelBridge.getDdcCiRotationInfo(id));
        if (!reply) {
            warn(id, "Windows DDC/CI旋转读取未完成: ");
            co_return std::nullopt;
        }
        const std::optional<int64_t> displayId = integerIn(*reply, bridge_key::kDisplayId);
        const std::optional<int64_t> rotation = integerIn(*reply, bridge_key::kRotation);
        if (!displayId || !rotation) {
            warn(id, "Windows DDC/CI旋转信息不完整: " + describeMap(*reply));
            co_return std::nullopt;
        }
        // The plug-in answers for another display when the asked one went:
        // that one's 0xAA may be no orientation at all.
        if (*displayId != id) {
            warn(id, "Windows DDC/CI旋转同步未找到目标显示器: " + describeMap(*reply));
            co_return std::nullopt;
        }
        // The system side comes from the list just read. With 0 there and 90 reported, 90 is
        // applied; on the next pass both are 90 and the call ends here, without another write.
        if (display.rotation == *rotation) {
            // Agreement ends any earlier problem, so the same warning is logged again if it
            // returns.
            warnings_.erase(id);
            co_return std::nullopt;
        }
        Log::info("Windows DDC/CI检测到扩展显示器旋转变化: displayId=" + idText(id) +
                  ", system=" + std::to_string(display.rotation) + ", ddcCi=" + std::to_string(*rotation));
        const bool applied = co_await guarded(this, services_.panelBridge.setDisplayRotation(id, *rotation));
        if (!applied) {
            warn(id, "Windows DDC/CI旋转同步设置失败: displayId=" + idText(id) +
                         ", rotation=" + std::to_string(*rotation));
            co_return std::nullopt;
        }
        warnings_.erase(id);
        co_return rotation;
    } catch (const std::exception& error) {
        warn(id, std::string("Windows DDC/CI旋转同步失败: ") + error.what());
    }
    co_return std::nullopt;
}

void RotationSync::warn(int64_t displayId, std::string line) {
    const auto warned = warnings_.find(displayId);
    // The whole text is compared, so a reply whose values changed produces a new line even for the
    // same kind of problem.
    if (warned != warnings_.end() && warned->second == line) return;
    Log::warning(line);
    warnings_[displayId] = std::move(line);
}

QCoro::Task<std::optional<std::vector<DisplayInfo>>>
RotationSync::forcePortraitPanel(std::vector<DisplayInfo> listed) {
    if (isForcing_) co_return std::nullopt;
    isForcing_ = true;
    std::optional<std::vector<DisplayInfo>> fresh = co_await guarded(this, forceOnce(std::move(listed)));
    // As with the sync flag, this depends on forceOnce catching its own std::exception failures.
    isForcing_ = false;
    co_return fresh;
}

QCoro::Task<std::optional<std::vector<DisplayInfo>>>
RotationSync::forceOnce(std::vector<DisplayInfo> listed) {
    try {
        // The iterator points into listed, which the coroutine holds by value, so it stays valid
        // across the awaits below.
        const auto panel = std::find_if(listed.begin(), listed.end(),
                                        [](const DisplayInfo& display) { return display.isPortraitPanel(); });
        if (panel == listed.end()) {
            // Windows lists a mirror group as one display: the panel may be hidden inside it.
            const std::optional<std::string> mode =
                co_await guarded(this, services_.displayMode.getDisplayMode());
            // An unknown mode, returned as nullopt, also differs from mirror and ends the call
            // without a turn.
            if (mode != contracts::display_mode::kMirror) co_return std::nullopt;
            // The clone call is addressed by vendor and product id, because the hidden panel has
            // no entry in the list to take a displayId from.
            const bool rotated = co_await guarded(this, services_.displayMode.rotateCloneSecondaryDisplay90(
                                                            kPortraitPanelVendorId, kPortraitPanelProductId));
            if (!rotated) {
                Log::warning("复制模式下旋转指定副屏到 90° 失败");
                co_return std::nullopt;
            }
            std::optional<std::vector<DisplayInfo>> fresh = co_await guarded(this, settledList());
            if (!fresh) co_return std::nullopt;
            Log::info("复制模式下旋转指定副屏到 90° 成功");
            co_return fresh;
        }
        // A panel already at 90 returns before any call or wait, which makes repeated calls cheap.
        if (panel->rotation == kForcedPortraitRotation) co_return std::nullopt;
        const int64_t displayId = panel->displayId;
        const std::string target = "强制旋转副屏 " + idText(displayId) + " 到 90° ";
        Log::info("检测到目标副屏 displayId=" + idText(displayId) + ", 当前 " +
                  std::to_string(panel->rotation) + "°，强制旋转到 90°");
        const bool applied = co_await guarded(
            this, services_.panelBridge.setDisplayRotation(displayId, kForcedPortraitRotation));
        if (!applied) {
            Log::warning(target + "失败");
            co_return std::nullopt;
        }
        std::optional<std::vector<DisplayInfo>> fresh = co_await guarded(this, settledList());
        // The turn was applied, but without a list read back the caller gets nothing and keeps the
        // one it has.
        if (!fresh) co_return std::nullopt;
        Log::info(target + "成功");
        co_return fresh;
    } catch (const std::exception& error) {
        Log::error(std::string("强制旋转副屏失败: ") + error.what());
    }
    co_return std::nullopt;
}

} // namespace qelmor::app
