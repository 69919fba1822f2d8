#include "app/app_host.h"
#include "app/core/log.h"
#include "app/core/preference_store.h"
#include "app/core/process_end.h"
#include "app/core/tasks.h"
#include "app/frame/app_root.h"
#include "app/frame/font_warm_up.h"
#include "app/shell/app_tray_manager.h"
#include "app/shell/auto_start/auto_start.h"
#include "app/startup.h"
#include "runner/logic/command_line.h"
#include "runner/runner_host.h"
#include "runner/session_end.h"
#include "runner/single_instance.h"
#include "runner/startup_diagnostics.h"
#include "runner/startup_phases.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <string>

#ifdef QELMOR_HAVE_SIM_CONTROL
#include "platform/windows/sim/control.h"
#endif
#ifdef Q_OS_WIN
#include "runner/logic/win32_process.h"

#include <windows.h>
#endif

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

// Qt Quick packs small images into one texture per window, sized by default
// to the window's next powers of two: 2048 x 1024 (8 MiB) for the app's
// 1200 x 800, more on a high-DPI screen, for a few dozen icons under 64 px.
// 512 x 512 holds them all; larger images get textures of their own anyway.
// Left alone when the environment already sets a size.
void sizeTheImageAtlas() {
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (qEnvironmentVariableIsEmpty(name)) qputenv(name, "512");
    }
}

std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    return qelmor::runner::appArgumentsFromCommandLine(GetCommandLineW());
#else
    return qelmor::runner::appArguments(argc, argv);
#endif
}

int runProgram(int argc, char* argv[]) {
    qelmor::runner::markStartupPhase("main");
    const bool offscreen = chooseOffscreenWhenHeadless();
    sizeTheImageAtlas();
    // No widgets: the tray icon and its menu are the platform's own.
    QGuiApplication application(argc, argv);
    // Closing the window is the app's decision (hide, ask or exit); the
    // window service quits when a close is let through.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Alongside the engine and QML set-up; joined before the application goes.
    const qelmor::app::FontWarmUp fontWarmUp;
    if (offscreen) std::printf("QELMOR: no display found, running offscreen\n");

    // Before anything that is the running instance's alone (the simulated
    // world's control socket, the file log, the preferences): a second
    // start hands its arguments to the first, which comes to the front.
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    qelmor::runner::SingleInstance instance(
        QFileInfo(qelmor::app::PreferenceStore::defaultFile()).absolutePath());
    switch (instance.claim(arguments)) {
    case qelmor::runner::SingleInstance::Claim::first:
        if (!instance.problem().isEmpty())
            std::fprintf(stderr, "QELMOR: later starts will not find this one: %s\n",
                         qPrintable(instance.problem()));
        break;
    case qelmor::runner::SingleInstance::Claim::handedOver:
        std::printf("QELMOR: already running, its window brought forward\n");
        return 0;
    case qelmor::runner::SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "QELMOR: already running but not answering%s%s; not starting a second one\n",
                     instance.problem().isEmpty() ? "" : ": ", qPrintable(instance.problem()));
        return 1;
    }

#ifdef QELMOR_HAVE_SIM_CONTROL
    // On Linux the displays are the simulated Windows' world: the one named by
    // QELMOR_SIM_SCENARIO, changed while running through `qelmor-sim`.
    qelmor::platform::windows::sim::SimulationHost simulation;
    if (auto* simulated =
            qelmor::platform::windows::sim::AsSimulated(qelmor::platform::windows::DefaultWindowsApi())) {
        std::string problem;
        simulation = qelmor::platform::windows::sim::HostSimulation(*simulated, &problem);
        if (!problem.empty()) std::fprintf(stderr, "QELMOR: simulated displays: %s\n", problem.c_str());
    }
#endif

    qelmor::runner::RunnerOptions options;
    options.mainQml = qelmor::app::mainQmlUrl();
    options.arguments = arguments;
    // The window is revealed once start-up has built the root view in it.
    options.revealAtFirstFrame = false;
    qelmor::runner::markStartupPhase("application");
    qelmor::runner::RunnerHost host(std::move(options));
    qelmor::runner::markStartupPhase("engine");
    // The composition root: the app's services on the hub's app side, and
    // app logic's scheduler on this event loop.
    qelmor::app::AppRoot root(host.appMessenger());
    // Start-up checks and timing runs; first to see the frame signals.
    const qelmor::runner::StartupDiagnostics diagnostics(host, root, offscreen);
    QObject::connect(&host, &qelmor::runner::RunnerHost::firstFrameReady, &host,
                     [&root] { root.firstFrame().markShown(); });
    // Started hidden, the window draws nothing until it is shown: what waits
    // for the first frame starts now.
    QObject::connect(&host, &qelmor::runner::RunnerHost::startedHidden, &host,
                     [&root] { root.firstFrame().markShown(); });
    // Pages leave what can wait until the window has shown its first frame.
    root.firstFrame().markPending();
    qelmor::runner::markStartupPhase("services");
    // A window or engine that cannot be created ends the program with 1.
    if (!host.start()) return 1;
    root.attachTo(host.qmlEngine());
    qelmor::runner::markStartupPhase("attached");

    // The app's entry runs once the engine, the plug-ins and the window exist.
    qelmor::app::AppStartupOptions startup;
    startup.arguments = host.arguments();
    startup.apiClient = &root.services().feedback.client();
    startup.trayManager = &root.trayManager();
    startup.autoStart = &root.services().autoStart;
    startup.power = &root.services().power;
    startup.startUi = [&host] {
        qelmor::runner::markStartupPhase("appmain");
        if (!qelmor::app::startRootView(host.window()))
            qelmor::app::Log::error("❌ root view could not be built");
        qelmor::runner::markStartupPhase("rootview");
        host.revealAtNextFrame();
    };
    qelmor::app::spawn(qelmor::app::appMain(std::move(startup)), "app start-up");

    // A later start: its window is this one, brought forward (unless auto
    // start asked for it, which wants it in the tray).
    QObject::connect(&instance, &qelmor::runner::SingleInstance::startedAgain, &host,
                     [&root](const QStringList& again) {
                         std::printf("QELMOR: started again (%s)\n", qPrintable(again.join(u' ')));
                         std::fflush(stdout);
                         if (again.contains(QString::fromUtf8(qelmor::app::kAutoStartArgument))) return;
                         qelmor::app::spawn(root.trayManager().showWindow(), "second start");
                     });

    // A session end (logout, shutdown, a service stop, Ctrl+C) exits as the
    // tray's Exit does, with the preferences written.
    const qelmor::runner::SessionEndWatcher sessionEnd({
        [&root] { qelmor::app::spawn(root.trayManager().exitApp(), "session end"); },
        [] {
            qelmor::app::PreferenceStore::instance().waitIdle();
            qelmor::app::Log::flush();
        },
    });

    const int exitCode = application.exec();
    // Pages and their controllers go before the services they were given.
    qelmor::app::stopRootView(host.window());
    // The writer threads end while Qt is still up: joined during static
    // destruction they crashed or hung in Qt6Core's per-thread teardown on
    // Windows (MinGW).
    qelmor::app::PreferenceStore::instance().stopWriter();
    qelmor::app::Log::stopFileLog();
    return exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    qelmor::runner::win32::attachConsoleForDebugging();
    qelmor::runner::win32::initializeComApartment();
#endif
    const int exitCode = runProgram(argc, argv);
#ifdef Q_OS_WIN
    qelmor::runner::win32::uninitializeCom();
    // Everything the program owns is saved and gone by now.
    qelmor::app::endProcessNow(exitCode);
#else
    return exitCode;
#endif
}
