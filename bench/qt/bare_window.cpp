// The reference for QELMOR's start-up: a bare Qt Quick window (one Rectangle,
// one Text) of the same size, from the same Qt and build type. Like QELMOR
// started with QELMOR_EXIT_AFTER_FIRST_FRAME it prints a line at its first
// frame (flushed at once), grabs that frame when offscreen, and quits
// (stays open with BARE_WINDOW_STAY_OPEN set: the idle reference).
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BareWindow/BareWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window == nullptr) return 1;
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    const bool stayOpen = !qEnvironmentVariableIsEmpty("BARE_WINDOW_STAY_OPEN");
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, offscreen, stayOpen] {
            std::printf("bare window: first frame ready\n");
            std::fflush(stdout);
            if (offscreen)
                window->grabWindow().save(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                              .filePath(QStringLiteral("bare-window-first-frame.png")));
            if (!stayOpen)
                QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                          Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    window->show();
    return application.exec();
}
