#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qelmor::app {

// Whether the main window has shown its first frame. Work a page can do a
// moment later (building what only a loaded state shows) waits for it, so
// that it does not delay that frame. Shown unless the program says a first
// frame is pending. One per root.
class FirstFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // Not default-constructible: QML then makes its instance with create().
    explicit FirstFrame(bool shown, QObject* parent = nullptr) : QObject(parent), shown_(shown) {}

    // The root's instance for the QML of `engine`; one that is always shown without a root.
    static FirstFrame* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    bool shown() const { return shown_; }
    // Before the window is first shown; then markShown() once its first frame is.
    void markPending();
    void markShown();

signals:
    void shownChanged();

private:
    bool shown_;
};

} // namespace qelmor::app
