#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

namespace qelmor::app {

// The settings page's switch for giving a monitor that lost its settings in
// sleep the values the user set in QELMOR (sp_keys::kReapplyOsdAfterWake,
// on unless switched off; OsdWakeRestore reads it at each wake).
class WakeRestoreSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the settings controller's")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    using QObject::QObject;

    bool enabled() const { return enabled_; }
    QCoro::Task<void> load();
    Q_INVOKABLE void setEnabled(bool enabled);

signals:
    void changed();

private:
    bool enabled_ = true;
    // A choice made before the stored one was read wins.
    bool chosen_ = false;
};

} // namespace qelmor::app
