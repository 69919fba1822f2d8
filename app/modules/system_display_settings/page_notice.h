#pragma once

#include "app/core/scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace qelmor::app {

// The system display page's transient bar: one notice at a time, a newer
// one replacing the one showing, each gone after its own duration.
class PageNotice : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap currentNotice READ currentNotice NOTIFY currentNoticeChanged)
public:
    explicit PageNotice(Scheduler& scheduler, QObject* parent = nullptr);

    // {titleKey, messageKey, isError}, empty when none shows.
    QVariantMap currentNotice() const { return currentNotice_; }
    // The catalogue keys of its title and message (shown in the UI language;
    // error details go to the log only), error (red) or info (blue), how long.
    void show(const char* titleKey, const char* messageKey, bool isError, int durationMs);
    void dismiss();

signals:
    void currentNoticeChanged();
    void shown(const QString& titleKey, const QString& messageKey, bool isError, int durationMs);

private:
    Scheduler& scheduler_;
    QVariantMap currentNotice_;
    TimerHandle timer_;
};

} // namespace qelmor::app
