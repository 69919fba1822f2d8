#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>

namespace qelmor::app {

// "Copy diagnostic report" of the settings page: gathers the report (the
// display plug-in redacts it) and puts it on the clipboard, busy meanwhile,
// with a toast that says how it went. One per visit of the page.
class DiagnosticReportController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the settings module")
    Q_PROPERTY(bool busy READ busy NOTIFY updated)
public:
    using Collect = std::function<QCoro::Task<QString>()>;
    using Copy = std::function<void(const QString& text)>;
    DiagnosticReportController(Collect collect, Copy copy, QObject* parent = nullptr);

    bool busy() const { return busy_; }

    // `context`: the page item, for the toast; none once it is gone. A
    // second request while one runs is ignored.
    Q_INVOKABLE void copyReport(QObject* context);
    QCoro::Task<void> copy(QPointer<QObject> context);

private:
    Collect collect_;
    Copy copy_;
    bool busy_ = false;
};

class DiagnosticReportControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::DiagnosticReportController* controller READ controller CONSTANT)
public:
    DiagnosticReportControllerHandle() : ControllerHandle(typeid(DiagnosticReportController)) {}
    DiagnosticReportController* controller() { return static_cast<DiagnosticReportController*>(acquired()); }
};

} // namespace qelmor::app
