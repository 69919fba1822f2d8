#include "runner/startup_diagnostics.h"

#include "app/frame/app_pages.h"
#include "app/frame/app_root.h"
#include "app/modules/home/home_controller.h"
#include "app/shell/app_tray_manager.h"
#include "engine/method_channel.h"
#include "runner/bench_probes.h"
#include "runner/logic/display_mode_channel.h"
#include "runner/runner_host.h"
#include "runner/startup_phases.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <variant>

#ifdef Q_OS_WIN
#include "runner/logic/win32_process.h"

#include <windows.h>
#endif

namespace qelmor::runner {

namespace {

// Start-up checks and timing runs (the Windows GUI lane, benchmarks) start
// the program with QELMOR_EXIT_AFTER_FIRST_FRAME set: it quits by itself once
// the first frame is shown and the display-mode channel has answered one
// call, writing that frame to QELMOR_FIRST_FRAME_PNG when given.
struct FirstFrameReport {
    bool offscreen = false;
    bool exitAfterFirstFrame = false;
    QString screenshotPath;
};

FirstFrameReport firstFrameReportFromEnvironment(bool offscreen) {
    FirstFrameReport report;
    report.offscreen = offscreen;
    report.exitAfterFirstFrame = !qEnvironmentVariableIsEmpty("QELMOR_EXIT_AFTER_FIRST_FRAME");
    report.screenshotPath = qEnvironmentVariable("QELMOR_FIRST_FRAME_PNG");
    if (report.screenshotPath.isEmpty() && offscreen)
        report.screenshotPath = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                    .filePath(QStringLiteral("qelmor-first-frame.png"));
    return report;
}

#ifdef Q_OS_WIN
// The window as Windows has it: title and outer rectangle in physical pixels.
void printNativeWindow(QQuickWindow* window) {
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    wchar_t title[256] = {};
    const int length = GetWindowTextW(handle, title, static_cast<int>(std::size(title)));
    RECT rect{};
    if (GetWindowRect(handle, &rect) == FALSE) return;
    // A shared icon loaded again is the same handle.
    const HANDLE programIcon =
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(qelmor::runner::win32::kProgramIconResource),
                   IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
    const bool hasProgramIcon = programIcon != nullptr && GetClassLongPtrW(handle, GCLP_HICON) ==
                                                              reinterpret_cast<ULONG_PTR>(programIcon);
    std::printf("QELMOR: window \"%s\" at %ld,%ld size %ldx%ld, %s the program icon\n",
                qPrintable(QString::fromWCharArray(title, length)), rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, hasProgramIcon ? "with" : "without");
}
#endif

void reportFirstFrame(QQuickWindow* window, const qelmor::runner::TrayIconService& tray,
                      const FirstFrameReport& report) {
    qelmor::runner::markStartupPhase("frame");
    // The line marks the frame for whoever watches the output: flushed at once.
    std::printf("QELMOR: first frame ready\n");
    std::fflush(stdout);
#ifdef Q_OS_WIN
    printNativeWindow(window);
#endif
    (void)tray;
    if (!report.screenshotPath.isEmpty()) {
        if (window->grabWindow().save(report.screenshotPath))
            std::printf("QELMOR: first-frame screenshot written to %s\n", qPrintable(report.screenshotPath));
        else
            std::printf("QELMOR: first-frame screenshot could not be written to %s\n",
                        qPrintable(report.screenshotPath));
    }
    if (report.offscreen && !report.exitAfterFirstFrame)
        std::printf("QELMOR: running offscreen; press Ctrl+C to quit\n");
    std::fflush(stdout);
}

std::string describeReply(const qelmor::engine::MethodReply& reply) {
    if (const auto* value = std::get_if<qelmor::engine::EncodableValue>(&reply)) {
        if (value->isNull()) return "null";
        if (value->is<std::string>()) return "\"" + value->get<std::string>() + "\"";
        return "a value";
    }
    if (const auto* error = std::get_if<qelmor::engine::ErrorReply>(&reply))
        return "error " + error->code + ": " + error->message;
    return "not implemented";
}

// Once the app's tray set-up has ended (it runs alongside the start-up and
// waits on the desktop's tray host): whether its icon is in the notification area.
void reportTrayWhenKnown(qelmor::app::AppTrayManager& manager, const qelmor::runner::TrayIconService& tray,
                         std::function<void()> then) {
    auto report = [&tray, then = std::move(then)] {
#ifdef Q_OS_WIN
        std::printf("QELMOR: tray icon %s the notification area\n", tray.iconShown() ? "in" : "not in");
        std::fflush(stdout);
#else
        (void)tray;
#endif
        if (then) then();
    };
    if (manager.trayKnown()) {
        report();
        return;
    }
    QObject::connect(&manager, &qelmor::app::AppTrayManager::traySetUpEnded, &manager, report,
                     Qt::SingleShotConnection);
}

// The last step before quitting after the first frame: one call on the
// display-mode channel, as the app makes it, so a start-up check sees the
// runner's channel answer from the platform thread (the engine always
// replies), and the tray's set-up ended.
void quitOnceTheDisplayModeChannelAnswers(qelmor::engine::BinaryMessenger& appMessenger,
                                          qelmor::app::AppTrayManager& manager,
                                          const qelmor::runner::TrayIconService& tray) {
    qelmor::engine::MethodChannel channel(appMessenger, qelmor::runner::kDisplayModeChannelName);
    channel.invokeMethod(qelmor::contracts::display_mode::method::kGetDisplayMode, {},
                         [&manager, &tray](qelmor::engine::MethodReply reply) {
                             std::printf("QELMOR: display-mode channel answered %s\n",
                                         describeReply(reply).c_str());
                             std::fflush(stdout);
                             reportTrayWhenKnown(manager, tray, [] {
                                 std::printf("QELMOR: exiting after the first frame\n");
                                 std::fflush(stdout);
                                 QMetaObject::invokeMethod(QCoreApplication::instance(),
                                                           &QCoreApplication::quit, Qt::QueuedConnection);
                             });
                         });
}

// Start-up checks set QELMOR_FIRST_FRAME_TEXT to a text (percent-encoded
// UTF-8; CJK in a UI of another language, say): after the first frame it is
// drawn in the app's own text component over the window, black on white,
// and the ink it left is printed, so a check sees glyphs that draw blank.
// Then `then` runs.
void probeTextThen(QQuickWindow* window, QQmlEngine& engine, const QString& text,
                   std::function<void()> then) {
    QQmlComponent component(&engine);
    component.setData(
        QByteArrayLiteral("import QtQuick\nimport Qelmor\n"
                          "Rectangle { color: \"white\"; width: 560; height: 48; z: 1000000\n"
                          "  property alias text: label.text\n"
                          "  AppText { id: label; x: 8; anchors.verticalCenter: parent.verticalCenter;"
                          " size: 24; designUnits: false; color: \"black\" } }"),
        QUrl(QStringLiteral("qrc:/qelmor/text_probe.qml")));
    auto* probe = qobject_cast<QQuickItem*>(component.create());
    if (probe == nullptr) {
        std::printf("QELMOR: text probe could not be built: %s\n", qPrintable(component.errorString()));
        std::fflush(stdout);
        then();
        return;
    }
    probe->setProperty("text", text);
    probe->setParentItem(window->contentItem());
    // grabWindow() renders the scene as it is now, the probe included.
    QMetaObject::invokeMethod(
        window,
        [=] {
            const qreal ratio = window->effectiveDevicePixelRatio();
            const QImage frame = window->grabWindow();
            const QRect area(0, 0, static_cast<int>(probe->width() * ratio),
                             static_cast<int>(probe->height() * ratio));
            int ink = 0;
            for (int y = area.top(); y <= area.bottom() && y < frame.height(); ++y) {
                for (int x = area.left(); x <= area.right() && x < frame.width(); ++x)
                    if (qGray(frame.pixel(x, y)) < 128) ++ink;
            }
            std::printf("QELMOR: text probe drew %d ink pixels for %lld characters\n", ink,
                        static_cast<long long>(text.size()));
            std::fflush(stdout);
            probe->deleteLater();
            then();
        },
        Qt::QueuedConnection);
}

// Long benchmark runs set QELMOR_BENCH_SWITCH_PAGES_MS: once the first frame is
// shown the app walks its pages on that period, as someone clicking through
// them would: every home page of the navigation in turn, then the settings page opened and
// closed again. Off (no timer) unless the variable holds a positive number.
qelmor::app::TimerHandle walkPagesFromEnvironment(qelmor::app::AppRoot& root) {
    bool valid = false;
    const int periodMs = qEnvironmentVariableIntValue("QELMOR_BENCH_SWITCH_PAGES_MS", &valid);
    if (!valid || periodMs <= 0) return {};
    const int homePages = static_cast<int>(root.modules().navigationEntries().size());
    return root.services().scheduler.periodic(
        std::chrono::milliseconds(periodMs), [&root, homePages, step = 0]() mutable {
            const int place = step++ % (homePages + 2);
            if (place < homePages)
                root.acquire<qelmor::app::HomeController>()->switchPage(place);
            else if (place == homePages)
                root.pages().toNamed(QStringLiteral("/settings"));
            else
                root.pages().back();
        });
}

} // namespace

StartupDiagnostics::StartupDiagnostics(RunnerHost& host, app::AppRoot& root, bool offscreen) {
    const FirstFrameReport report = firstFrameReportFromEnvironment(offscreen);
    QObject::connect(&host, &RunnerHost::firstFrameReady, &context_, [this, &host, &root, report] {
        printStartUpCpu("QELMOR");
        reportFirstFrame(host.window(), host.trayService(), report);
        // After the first-frame screenshot, which only checks and benchmarks take.
        watchUiThreadGaps("QELMOR");
        // Percent-encoded UTF-8: Wine hands a Windows process its
        // environment in the ANSI code page.
        const QString probeText = QUrl::fromPercentEncoding(qgetenv("QELMOR_FIRST_FRAME_TEXT"));
        auto next = [&host, &root, exitAfter = report.exitAfterFirstFrame] {
            if (exitAfter)
                quitOnceTheDisplayModeChannelAnswers(host.appMessenger(), root.trayManager(),
                                                     host.trayService());
            else
                reportTrayWhenKnown(root.trayManager(), host.trayService(), {});
        };
        if (probeText.isEmpty())
            next();
        else
            probeTextThen(host.window(), host.qmlEngine(), probeText, next);
        pageWalk_ = walkPagesFromEnvironment(root);
    });
    QObject::connect(&host, &RunnerHost::startedHidden, &context_, [&host, &root, report] {
        std::printf("QELMOR: started hidden in the tray\n");
        std::fflush(stdout);
        if (report.exitAfterFirstFrame)
            quitOnceTheDisplayModeChannelAnswers(host.appMessenger(), root.trayManager(), host.trayService());
    });
    // The walk ends with the event loop, before the pages go.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context_,
                     [this] { pageWalk_.cancel(); });
}

} // namespace qelmor::runner
