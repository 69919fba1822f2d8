import QtQuick
import Qelmor

// The route stack: the initial page at the bottom and the pushed pages above
// it, each filling the stack. A push slides the new page in from the right
// over the one below, a pop slides the top page out again (400 ms, easing
// out), or both happen at once when not animated. Once a slide has ended only
// the top page is visible, and it has the focus: a pushed page's first
// control takes it (no ring until the keyboard is used), and a pop gives
// back to the page below what had it there. A page is created when it is
// pushed and destroyed when it is popped.
FocusScope {
    id: stack

    property url initialItem
    // The pages, bottom first (a new array on every change).
    property var pages: []
    // For each page below the top: {item, ring}, what had focus in it when
    // the next one was pushed and whether its ring showed.
    property var heldFocus: []
    readonly property int depth: pages.length
    readonly property Item currentItem: pages.length > 0 ? pages[pages.length - 1] : null
    // A slide is running.
    readonly property bool busy: slide.running

    // What the running slide leaves to do when it ends.
    property Item hideWhenSettled: null
    property Item destroyWhenSettled: null

    Component.onCompleted: {
        if (String(initialItem) !== "")
            push(initialItem, false);
    }

    function push(page: url, animated: bool) {
        settle();
        const component = Qt.createComponent(page, Component.PreferSynchronous);
        if (component.status !== Component.Ready) {
            console.warn("route page could not be built:", component.errorString());
            return;
        }
        const item = component.createObject(stack) as Item;
        if (!item)
            return;
        item.width = Qt.binding(() => stack.width);
        item.height = Qt.binding(() => stack.height);
        const below = currentItem;
        const holder = stack.Window.activeFocusItem;
        if (below)
            heldFocus = heldFocus.concat([{ item: holder, ring: holder !== null && KeyboardFocus.ringItem === holder }]);
        pages = pages.concat([item]);
        item.focus = true;
        KeyboardFocus.focusFirstControl(item);
        if (!below)
            return;
        if (animated) {
            hideWhenSettled = below;
            run(item, width, below, -width);
        } else {
            below.visible = false;
        }
    }

    function pop(animated: bool) {
        if (pages.length < 2)
            return;
        settle();
        const top = currentItem;
        pages = pages.slice(0, -1);
        const held = heldFocus[heldFocus.length - 1];
        heldFocus = heldFocus.slice(0, -1);
        const below = currentItem;
        below.visible = true;
        below.focus = true;
        if (held && held.item && held.item.visible)
            held.item.forceActiveFocus(held.ring ? Qt.TabFocusReason : Qt.OtherFocusReason);
        else
            KeyboardFocus.focusFirstControl(below);
        if (animated) {
            destroyWhenSettled = top;
            run(below, -width, top, width);
        } else {
            top.destroy();
        }
    }

    function run(entering: Item, from: real, leaving: Item, to: real) {
        enter.target = entering;
        enter.from = from;
        exit.target = leaving;
        exit.to = to;
        slide.start();
    }

    // Ends a running slide at once, in its final state.
    function settle() {
        if (slide.running)
            slide.complete();
        finishSlide();
    }

    function finishSlide() {
        if (hideWhenSettled) {
            hideWhenSettled.visible = false;
            hideWhenSettled.x = 0;
        }
        if (destroyWhenSettled)
            destroyWhenSettled.destroy();
        hideWhenSettled = null;
        destroyWhenSettled = null;
        enter.target = null;
        exit.target = null;
    }

    ParallelAnimation {
        id: slide
        onFinished: stack.finishSlide()

        NumberAnimation {
            id: enter
            property: "x"
            to: 0
            duration: 400
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            id: exit
            property: "x"
            from: 0
            duration: 400
            easing.type: Easing.OutCubic
        }
    }
}
