/*
 * Holds the current notice as a map of text keys and pairs it with a single-shot timer that
 * dismisses it.
 */
#include "app/modules/system_display_settings/page_notice.h"

namespace qelmor::app {

PageNotice::PageNotice(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

void PageNotice::show(const char* titleKey, const char* messageKey, bool isError, int durationMs) {
    currentNotice_ = QVariantMap{{QStringLiteral("titleKey"), QString::fromLatin1(titleKey)},
                                 {QStringLiteral("messageKey"), QString::fromLatin1(messageKey)},
                                 {QStringLiteral("isError"), isError}};
    timer_ = scheduler_.singleShot(Milliseconds(durationMs), [this] { dismiss(); });
    // The map is filled before either signal, so a slot that reads currentNotice() already gets
    // the new notice.
    emit shown(QString::fromLatin1(titleKey), QString::fromLatin1(messageKey), isError, durationMs);
    emit currentNoticeChanged();
}

void PageNotice::dismiss() {
    timer_.cancel();
    // Dismissing with nothing showing emits no change.
    if (currentNotice_.isEmpty()) return;
    currentNotice_.clear();
    emit currentNoticeChanged();
}

} // namespace qelmor::app
