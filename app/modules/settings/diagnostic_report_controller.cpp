/*
 * Runs one report request at a time: copyReport starts the coroutine, which awaits the collector,
 * hands the text to the copy function and ends in a toast. Both functions come in through the
 * constructor, and busy_ spans the collecting and copying.
 */
#include "app/modules/settings/diagnostic_report_controller.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"

namespace qelmor::app {

DiagnosticReportController::DiagnosticReportController(Collect collect, Copy copy, QObject* parent)
    : Controller(parent), collect_(std::move(collect)), copy_(std::move(copy)) {}

void DiagnosticReportController::copyReport(QObject* context) {
    if (busy_) return;
    spawn(copy(QPointer<QObject>(context)), "copyDiagnosticReport");
}

QCoro::Task<void> DiagnosticReportController::copy(QPointer<QObject> context) {
    // Set before the first wait, so a further copyReport call meets the flag while collect_ is
    // pending.
    busy_ = true;
    update();
    const auto& texts = AppLocale::instance().localizations();
    bool copied = false;
    try {
        const QString report = co_await guarded(this, collect_());
        copy_(report);
        copied = true;
        Log::info("诊断报告已复制: " + std::to_string(report.size()) + " 字符");
    } catch (const std::exception& error) {
        Log::error(std::string("生成诊断报告失败: ") + error.what());
    }
    // Cleared before the context check, so busy ends even when the page item is gone.
    busy_ = false;
    update();
    if (!context) co_return;
    if (copied)
        SimpleToast::instance().success(context, texts.text("diagnostic_report_copied_message"));
    else
        SimpleToast::instance().error(context, texts.text("diagnostic_report_failed_message"));
}

} // namespace qelmor::app
