#pragma once

#include <QObject>

#include <qcorotask.h>

namespace qelmor::app {

class PageNotice;
class ProcessLauncher;

// Opens the Windows display settings page, one attempt at a time, and tells
// the user how it went.
class SettingsLauncher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpening READ isOpening NOTIFY openingChanged)
public:
    SettingsLauncher(ProcessLauncher& processes, PageNotice& notices, QObject* parent = nullptr);

    bool isOpening() const { return isOpening_; }
    QCoro::Task<void> open();

signals:
    void openingChanged();

private:
    ProcessLauncher& processes_;
    PageNotice& notices_;
    bool isOpening_ = false;
};

} // namespace qelmor::app
