/*
 * Gathers the diagnostic report when it is first attached and hands it out through toSend() only
 * while it is ticked and complete.
 */
#include "app/modules/feedback/report_attachment.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"

namespace qelmor::app {

ReportAttachment::ReportAttachment(Collect collect, QObject* parent)
    : QObject(parent), collect_(std::move(collect)) {}

std::optional<QString> ReportAttachment::toSend() const {
    if (!attached_ || loading_ || failed_ || text_.isEmpty()) return std::nullopt;
    return text_;
}

void ReportAttachment::setAttached(bool attached) {
    if (attached == attached_) return;
    attached_ = attached;
    emit changed();
    // Unticking keeps the text, so ticking again reuses it. With no text yet, as after a failure,
    // ticking gathers anew, unless a run is still loading.
    if (attached_ && text_.isEmpty() && !loading_) spawn(gather(), "gatherDiagnosticReport");
}

QCoro::Task<void> ReportAttachment::gather() {
    loading_ = true;
    failed_ = false;
    emit changed();
    try {
        text_ = co_await guarded(this, collect_());
    } catch (const std::exception& error) {
        Log::error(std::string("生成诊断报告失败: ") + error.what());
        failed_ = true;
    }
    loading_ = false;
    emit changed();
}

} // namespace qelmor::app
