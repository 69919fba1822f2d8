#include "app/frame/first_frame.h"

#include "app/frame/app_root.h"

#include <QJSEngine>

namespace qelmor::app {

FirstFrame* FirstFrame::create(QQmlEngine* engine, QJSEngine*) {
    AppRoot* root = AppRoot::of(engine);
    // Without a root nothing announces a frame: the engine owns one that is shown.
    if (root == nullptr) return new FirstFrame(true);
    QJSEngine::setObjectOwnership(&root->firstFrame(), QJSEngine::CppOwnership);
    return &root->firstFrame();
}

void FirstFrame::markPending() {
    if (!shown_) return;
    shown_ = false;
    emit shownChanged();
}

void FirstFrame::markShown() {
    if (shown_) return;
    shown_ = true;
    emit shownChanged();
}

} // namespace qelmor::app
