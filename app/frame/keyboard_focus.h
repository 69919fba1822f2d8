#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qelmor::app {

// What keyboard users need of every page, kept in one place instead of in
// each control:
// - the focus ring shows only for focus that came from the keyboard (Tab,
//   Backtab or a shortcut), never for a click (`ringItem`);
// - an item that takes focus from Tab or Backtab inside a Flickable is
//   scrolled into view;
// - assistive technology hears a disabled item as disabled (Qt Quick 6.4
//   reports every item enabled) and a dialog's frame by its dialog's name.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The item whose focus came from the keyboard, while it keeps it.
    Q_PROPERTY(QQuickItem* ringItem READ ringItem NOTIFY ringItemChanged)
public:
    static KeyboardFocus& instance();
    static KeyboardFocus* create(QQmlEngine*, QJSEngine*);

    QQuickItem* ringItem() const { return ringItem_; }

    // Brings `item` into the view of every Flickable it lies in (nearest
    // first), moving each as little as needed. An item taller than a view
    // that already shows part of it is left where it is.
    static void scrollIntoView(QQuickItem* item);

    // Gives keyboard focus to the first control of `page` (the first item
    // of the tab chain inside it), without a ring; false when it has none.
    // A page not in a window yet chooses when it gets one.
    Q_INVOKABLE static bool focusFirstControl(QQuickItem* page);

    // A QAccessible factory for Qt Quick items (installed when the
    // application starts, before any window makes its own).
    static void installAccessibleFactory();

signals:
    void ringItemChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocus() = default;
    void setRingItem(QQuickItem* item);
    QPointer<QQuickItem> ringItem_;
};

} // namespace qelmor::app
