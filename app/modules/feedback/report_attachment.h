#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>

namespace qelmor::app {

// The diagnostic report a feedback message may carry: off until the user
// ticks the box, then gathered once and shown, so what is sent is what was
// seen. A report that could not be made is not attached.
class ReportAttachment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the feedback controller")
    Q_PROPERTY(bool attached READ attached NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    using Collect = std::function<QCoro::Task<QString>()>;
    explicit ReportAttachment(Collect collect, QObject* parent = nullptr);

    bool attached() const { return attached_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    const QString& text() const { return text_; }
    // What goes with the message: the report shown, when ticked and made.
    std::optional<QString> toSend() const;

    Q_INVOKABLE void setAttached(bool attached);
    QCoro::Task<void> gather();

signals:
    void changed();

private:
    Collect collect_;
    bool attached_ = false;
    bool loading_ = false;
    bool failed_ = false;
    QString text_;
};

} // namespace qelmor::app
