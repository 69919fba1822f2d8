/*
 * Turns one queued setting into the monitor writes it needs, and repairs the page and cache when
 * that fails. perform() looks up the table row, scales the value, makes sure of the user colour
 * preset where the row asks for it, and sends through the queue's sendWithRetry(). The reader is
 * told about successful writes and vanished monitors. restoreAfterFailedWrite() reads the monitor
 * again and saves the resulting value.
 */
#include "app/modules/display_settings/osd_writer.h"

#include "app/channels/panel_bridge_display_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/timing.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"
#include "app/modules/display_settings/osd_mappings.h"

#include <string>

namespace qelmor::app {

namespace settings = contracts::osd_settings;
using osd::hex2;
using settings::OsdCommand;

namespace {} // namespace

OsdWriter::OsdWriter(PanelBridgeDisplayApi& displayApi, const OsdMonitorChoice& choice, OsdWriteQueue& writes,
                     OsdReader& reader, OsdValueCache& values, Scheduler& timers, QObject* parent)
    : QObject(parent), displayApi_(displayApi), choice_(choice), writes_(writes), reader_(reader),
      values_(values), timers_(timers) {}

QCoro::Task<OsdWriter::Outcome> OsdWriter::perform(Write write) {
    const settings::OsdSetting* setting = osd::settingOf(write.command);
    // A command without a table row or VCP code has nothing to send. It counts as done, so the
    // queue does not start the failure path.
    if (!setting || !setting->vcpCode) co_return Outcome::done;
    const settings::OsdSetting& row = *setting;
    const int64_t vcpCode = *row.vcpCode;
    const int command = write.command;
    int64_t maximum = 0;
    // Only scaled rows pay for this lookup; the others pass 0 as the maximum to toVcp().
    if (row.scaledToMaximum) maximum = co_await guarded(this, reader_.maximumOf(write.target, vcpCode));
    const int64_t written = row.toVcp(write.value, maximum);
    const bool presetWrite = row.command == OsdCommand::colorMode;
    // Cleared before the send, so even if the outcome is unclear the next gain selects the user
    // preset again. The flag is set only after a write that succeeded.
    if (presetWrite && written != settings::kUserColorPreset) customPresetActive_ = false;
    // The result is ignored on purpose: the gain is tried even when the preset could not be
    // selected.
    if (row.needsUserPreset) co_await guarded(this, ensureCustomColorPreset(write.target));
    const Outcome outcome = co_await guarded(this, writes_.sendWithRetry(write.target, vcpCode, written));
    Log::info("📤 Windows DDC/CI设置: command=" + hex2(command) + ", vcp=" + hex2(vcpCode) + ", value=" +
              std::to_string(written) + ", success=" + (outcome == Outcome::done ? "true" : "false"));
    if (outcome == Outcome::monitorGone) {
        Log::warning("⚠️ Windows DDC/CI写入已丢弃(显示器已断开): command=" + hex2(command) +
                     ", value=" + std::to_string(written) + ", " + targetText(write.target));
        reader_.writeFoundGone(write.target);
    }
    // The reader gets the value as sent to the monitor, after scaling, not the one from the page.
    if (outcome == Outcome::done) reader_.wrote(write.target, command, written);
    if (presetWrite && written == settings::kUserColorPreset) customPresetActive_ = outcome == Outcome::done;
    co_return outcome;
}

QCoro::Task<void> OsdWriter::restoreAfterFailedWrite(Write write, bool tell) {
    if (tell && noticeContext_)
        SimpleToast::instance().error(noticeContext_,
                                      AppLocale::instance().localizations().text("osd_write_failed_message"));
    // The page and cache show one monitor, so a failure on another one is told above but changes
    // neither.
    if (!choice_.isShown(write.target)) co_return;
    Log::warning("⚠️ Windows DDC/CI写入失败，恢复显示器的值: command=" + hex2(write.command));
    // The page and the cache go back to what the monitor holds: read it, or
    // take its last known value when it does not answer now.
    const OsdReader::Reading reading = co_await guarded(this, reader_.readFrom(write.target, write.command));
    // Checked again because the read suspends: meanwhile another monitor may be shown, or a newer
    // value queued that will decide instead.
    if (!choice_.isShown(write.target) || writes_.pending(write.target, write.command)) co_return;
    if (reading.outcome != Outcome::done)
        if (const auto known = reader_.held(write.target, write.command))
            reader_.apply(write.command, known->first, known->second);
    // The lookup also protects the cast: a command outside the table has no row to save.
    if (osd::settingOf(write.command))
        values_.startSave(OsdValueCache::rowOf(static_cast<OsdCommand>(write.command)));
    emit restored();
}

QCoro::Task<bool> OsdWriter::ensureCustomColorPreset(OsdTarget display) {
    if (customPresetActive_) co_return true;
    // RGB gains take effect only on the user preset (MCCS 0x14 = 0x0B).
    const Outcome outcome = co_await guarded(
        this, writes_.sendWithRetry(display, *settings::VcpCodeForOsdCommand(OsdCommand::colorMode),
                                    settings::kUserColorPreset));
    const bool ok = outcome == Outcome::done;
    customPresetActive_ = ok;
    if (!ok)
        Log::warning("⚠️ Windows DDC/CI切换自定义色彩预设失败，继续尝试写入RGB增益");
    // perform() may send two writes in one turn, and the queue pauses only after the turn, so the
    // gap between preset and gain is kept here, also after a refused preset.
    const bool gapped = co_await timers_.sleep(timing::kDdcCiWriteGap, this);
    if (!gapped) co_return false;
    co_return ok;
}

// Makes a single attempt; a refusal or an exception goes to the caller as it is.
QCoro::Task<bool> OsdWriter::sendOnce(OsdTarget display, int64_t vcpCode, int64_t value) {
    // Exact: a monitor that has gone is an error, never another display.
    const bool ok = co_await displayApi_.setDdcCiVcpFeature(vcpCode, value, display.displayId,
                                                            display.vendorId, display.productId, true);
    co_return ok;
}

} // namespace qelmor::app
