#include "app/app_host.h"
#include "app/core/log.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>

namespace {

// On Linux without an X or Wayland display, run offscreen instead of failing
// so that the run command works on a headless machine too.
bool chooseOffscreenWhenHeadless() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return qgetenv("QT_QPA_PLATFORM") == "offscreen";
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        return true;
    }
#endif
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool offscreen = chooseOffscreenWhenHeadless();
    QGuiApplication application(argc, argv);
    if (offscreen) std::printf("QELMOR: no display found, running offscreen\n");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(qelmor::app::mainQmlUrl());
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window == nullptr) return 1;

    // Shown only once the first frame is ready, so the user never sees an empty frame.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, offscreen] {
            std::printf("QELMOR: first frame ready\n");
            if (offscreen) {
                const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                         .filePath(QStringLiteral("qelmor-first-frame.png"));
                if (window->grabWindow().save(path)) {
                    std::printf("QELMOR: first-frame screenshot written to %s\n", qPrintable(path));
                }
                std::printf("QELMOR: running offscreen; press Ctrl+C to quit\n");
            }
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    window->setVisible(true);
    return application.exec();
}
