/*
 * Hooks keyboard focus and accessibility into the whole application from one startup function,
 * which Qt runs when the application object is constructed. An event filter on that object sees
 * each focus-in event sent to a Qt Quick item and, from the focus reason, sets, keeps or clears
 * the ring item and scrolls Tab targets into view. Separately, a factory supplies the accessible
 * interface that corrects state and dialog names. The filter only observes: events go on to their
 * receivers unchanged.
 */
#include "app/frame/keyboard_focus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QQmlEngine>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

#include <algorithm>

namespace qelmor::app {
namespace {

// Qt Quick's own interface, with the disabled state of the item and a name
// for a dialog's frame (a popup's item) taken from the dialog it holds.
class QuickItemAccessible : public QAccessibleQuickItem {
public:
    explicit QuickItemAccessible(QQuickItem* item) : QAccessibleQuickItem(item) {
        // States are cached by the assistive side: tell it of every change.
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            // The flags in this event name the states that changed, not their new values, so
            // `disabled` is set both when the item is disabled and when it is enabled again. The
            // reader then asks state() for the current value.
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        // A text that only shows something takes no focus.
        if (role() == QAccessible::StaticText && !item()->activeFocusOnTab()) state.focusable = false;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleQuickItem::text(kind);
        // Only a dialog with an empty name is looked up further. The first direct child that is
        // itself a dialog supplies the name; without one the empty text is returned.
        if (kind != QAccessible::Name || !text.isEmpty() || role() != QAccessible::Dialog) return text;
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* inner = child(index);
            if (inner != nullptr && inner->role() == QAccessible::Dialog) return inner->text(kind);
        }
        return text;
    }
};

QAccessibleInterface* quickItemFactory(const QString&, QObject* object) {
    // Returning null declines the object, so Qt goes on to its other factories. A returned
    // interface belongs to Qt's accessibility cache.
    if (object == nullptr || !object->isQuickItemType()) return nullptr;
    auto* item = static_cast<QQuickItem*>(object);
    // Only items that declare themselves accessible, as Qt Quick's own factory.
    if (!QQuickItemPrivate::get(item)->isAccessible) return nullptr;
    return new QuickItemAccessible(item);
}

bool fromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

void startUp() {
    KeyboardFocus::installAccessibleFactory();
    QCoreApplication::instance()->installEventFilter(&KeyboardFocus::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startUp)

KeyboardFocus& KeyboardFocus::instance() {
    static KeyboardFocus focus;
    return focus;
}

KeyboardFocus* KeyboardFocus::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void KeyboardFocus::installAccessibleFactory() {
    QAccessible::installFactory(&quickItemFactory);
}

void KeyboardFocus::setRingItem(QQuickItem* item) {
    if (ringItem_ == item) return;
    ringItem_ = item;
    emit ringItemChanged();
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    // The type check comes before the cast below, because an application-wide filter receives
    // events for objects of every kind.
    if (event->type() != QEvent::FocusIn || !watched->isQuickItemType())
        return QObject::eventFilter(watched, event);
    auto* item = static_cast<QQuickItem*>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (fromKeyboard(reason)) {
        setRingItem(item);
        if (reason != Qt::ShortcutFocusReason) scrollIntoView(item);
    } else if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) &&
               ringItem_ == item) {
        // A window or popup giving focus back keeps the ring the item had.
    } else {
        setRingItem(nullptr);
    }
    return QObject::eventFilter(watched, event);
}

bool KeyboardFocus::focusFirstControl(QQuickItem* page) {
    if (page == nullptr) return false;
    if (page->window() == nullptr) {
        // The tab chain is the window's: a page built before it is shown
        // (the first one) chooses once it is in its window.
        QObject::connect(
            page, &QQuickItem::windowChanged, page,
            [page](QQuickWindow* window) {
                // The answer of this later call is dropped: the caller has already been told true,
                // even if the page turns out to have no control.
                if (window != nullptr) focusFirstControl(page);
            },
            Qt::SingleShotConnection);
        return true;
    }
    QQuickItem* first = page->nextItemInFocusChain(true);
    // The tab chain wraps around the window, so a page without tab stops can yield itself or an
    // item outside it; both count as having none.
    if (first == nullptr || first == page || !page->isAncestorOf(first)) return false;
    // This reason is not one of those in fromKeyboard(), so the event filter clears the ring
    // instead of showing it.
    first->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

void KeyboardFocus::scrollIntoView(QQuickItem* item) {
    if (item == nullptr) return;
    for (QQuickItem* view = item->parentItem(); view != nullptr; view = view->parentItem()) {
        // Item views such as ListView are Flickables too, but are left out here. The walk still
        // continues to the Flickables around them.
        if (!view->inherits("QQuickFlickable") || view->inherits("QQuickItemView")) continue;
        auto* content = view->property("contentItem").value<QQuickItem*>();
        // An item can be inside the Flickable without being in its scrolled content, and then
        // scrolling would not move it.
        if (content == nullptr || !content->isAncestorOf(item)) continue;
        const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double top = view->property("contentY").toDouble() - view->property("originY").toDouble();
        const double height = view->height();
        const double shownTop = top;
        const double shownBottom = top + height;
        double wanted = top;
        if (box.height() > height) {
            if (box.bottom() > shownTop && box.top() < shownBottom) continue; // partly shown already
            wanted = box.top();
        } else if (box.top() < shownTop) {
            wanted = box.top();
        } else if (box.bottom() > shownBottom) {
            // With a view 300 high at top 100, the shown range is 100 to 400. An item from 450 to
            // 490 gives 490 - 300 = 190, which puts its bottom on the view's lower edge.
            wanted = box.bottom() - height;
        }
        const double contentHeight = view->property("contentHeight").toDouble();
        // The outer max must come last: content 200 high in a view of 300 gives an upper limit of
        // -100, which becomes 0.
        wanted = std::max(0.0, std::min(wanted, contentHeight - height));
        if (wanted != top) view->setProperty("contentY", wanted + view->property("originY").toDouble());
    }
}

} // namespace qelmor::app
