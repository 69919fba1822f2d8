/*
 * Runs the app's QML without a desktop: it sets the Qt environment, swaps in temporary preferences
 * and loads the touch UI until a first frame appears. prepareOffscreenEnvironment has to run
 * before the QGuiApplication is constructed, since Qt picks its platform plugin there.
 * ScratchPreferences comes after it, because its task runner is built on the application instance.
 */
#include "app/tools/offscreen_view.h"

#include "app/core/preference_store.h"
#include "app/core/qt_task_runner.h"
#include "app/frame/app_root.h"
#include "app/frame/app_theme.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

namespace qelmor::app {

// Declaration order matters: the store uses the folder and the runner, so it is built last and
// destroyed first.
struct ScratchPreferences::Parts {
    QTemporaryDir folder;
    QtTaskRunner completions{QCoreApplication::instance()};
    PreferenceStore store{folder.filePath(QStringLiteral("preferences.json")), completions};
};

ScratchPreferences::ScratchPreferences() : parts_(std::make_unique<Parts>()) {
    PreferenceStore::setInstance(&parts_->store);
}

ScratchPreferences::~ScratchPreferences() {
    // Writes still awaited (a controller's first-launch flag) are answered
    // before the store goes, so no coroutine is left waiting on it.
    parts_->store.waitIdle();
    QCoreApplication::sendPostedEvents();
    PreferenceStore::setInstance(nullptr);
}

void prepareOffscreenEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString loadTouchApp(QQuickView& view, AppRoot& root, QSize size) {
    AppTheme::installApplicationFont();
    AppTheme::installTextRendering();
    root.attachTo(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setColor(AppTheme::pageBackground());
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Qelmor/qml/TouchApp.qml")));
    if (view.status() != QQuickView::Ready) {
        QStringList errors;
        for (const auto& error : view.errors())
            errors << error.toString();
        return QStringLiteral("TouchApp did not load: ") + errors.join(QStringLiteral("; "));
    }
    bool swapped = false;
    // Connected before show(), so the first frame cannot be missed.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; }, Qt::SingleShotConnection);
    view.show();
    // The wait uses the default timeout of 5000 ms, which the error text gives as 5 s.
    return processEventsUntil([&swapped] { return swapped; }) ? QString()
                                                              : QStringLiteral("no frame within 5 s");
}

} // namespace qelmor::app
