// The reference for QELMOR's start-up: a bare Qt Quick window (one Rectangle,
// one Text), from the same Qt and build type, of the size QELMOR takes on the
// same screen (BARE_WINDOW_SIZE=<width>x<height>, which scripts/bench reads
// from QELMOR's first frame; 1200 x 800 without it). Like QELMOR
// started with QELMOR_EXIT_AFTER_FIRST_FRAME it prints a line at its first
// frame (flushed at once), grabs that frame when offscreen, and quits
// (stays open with BARE_WINDOW_STAY_OPEN set: the idle reference).
#include "runner/bench_probes.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

// The same marks as QELMOR's (QELMOR_STARTUP_PHASES), so the bench can set
// the two start-ups side by side phase by phase.
void markPhase(const char* name) {
    static const bool enabled = !qEnvironmentVariableIsEmpty("QELMOR_STARTUP_PHASES");
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("bare window: phase %s %lld\n", name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    markPhase("main");
    QGuiApplication application(argc, argv);
    markPhase("application");
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QStringList size = qEnvironmentVariable("BARE_WINDOW_SIZE").split(QLatin1Char('x'));
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
        engine.setInitialProperties(
            {{QStringLiteral("width"), size[0].toInt()}, {QStringLiteral("height"), size[1].toInt()}});
    markPhase("engine");
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BareWindow/BareWindow.qml")));
    markPhase("qml");
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window == nullptr) return 1;
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    const bool stayOpen = !qEnvironmentVariableIsEmpty("BARE_WINDOW_STAY_OPEN");
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, offscreen, stayOpen] {
            markPhase("frame");
            qelmor::runner::printStartUpCpu("bare window");
            std::printf("bare window: first frame ready\n");
            std::fflush(stdout);
            if (offscreen)
                window->grabWindow().save(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                              .filePath(QStringLiteral("bare-window-first-frame.png")));
            qelmor::runner::watchUiThreadGaps("bare window");
            if (!stayOpen)
                QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                          Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    window->show();
    return application.exec();
}
