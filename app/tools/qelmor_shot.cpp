// qelmor-shot: renders a page of the app offscreen into a PNG, so the UI can
// be looked at without a desktop. The displays come from a simulated
// Windows scenario, answered by the real plug-ins.
//
//   qelmor-shot [--page home|language|settings|feedback] [--locale zh]
//               [--size 1200x800] [--scenario laptop+companion] [--select 0..4]
//               [--dialog close|about] out.png

#include "app/frame/app_pages.h"
#include "app/frame/app_theme.h"
#include "app/frame/theme_controller.h"
#include "app/shell/shell_dialogs.h"
#include "app/tools/offscreen_view.h"
#include "app/tools/shot_pages.h"
#include "app/tools/simulated_app.h"
#include "platform/windows/sim/scenario.h"
#include "runner/logic/display_mode.h"
#include "runner/logic/display_mode_channel.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

using namespace qelmor::app;

namespace {

struct ShotRequest {
    QString route;
    QString locale;
    QSize size;
    std::optional<int> homePage;
    QString dialog;
};

QImage renderShot(SimulatedApp& app, const ShotRequest& request, QString* error) {
    AppRoot& root = app.root();
    root.acquire<ThemeController>()->updateLanguage(request.locale);
    if (request.homePage) openHomePage(root, *request.homePage);

    // Answered (dismissed) when the view and its dialog host go.
    std::optional<QCoro::Task<CloseDialogResult>> closeDialog;
    QQuickView view;
    const QString loadError = loadTouchApp(view, root, request.size);
    if (!loadError.isEmpty()) {
        *error = loadError;
        return {};
    }
    if (request.route != QLatin1String(AppPages::kInitialRoute) && !root.pages().toNamed(request.route)) {
        *error = QStringLiteral("unknown route ") + request.route;
        return {};
    }
    // The push transition ends with one page on screen and the stack idle.
    auto* stack = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("routeStack"));
    processEventsUntil([stack] { return stack == nullptr || !stack->property("busy").toBool(); });
    // The picture shows the page as the user finds it once loaded, not its
    // spinner (the first load waits out Windows' settle delays in real time).
    if (!processEventsUntil([&root] { return pagesSettled(root); }))
        std::fprintf(stderr, "qelmor-shot: the page was still loading after 5 s\n");
    // A shell dialog above the page, as the tray or a close request opens it.
    try {
        if (request.dialog == QLatin1String("about")) {
            ShellDialogs::instance().showAboutDialog();
        } else if (request.dialog == QLatin1String("close")) {
            closeDialog.emplace(ShellDialogs::instance().showCloseDialog());
        }
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return {};
    }
    if (!request.dialog.isEmpty()) {
        const QString panel = request.dialog == QLatin1String("about") ? QStringLiteral("aboutPanel")
                                                                       : QStringLiteral("closeConfirmPanel");
        processEventsUntil([&view, &panel] {
            auto* item = view.contentItem()->findChild<QQuickItem*>(panel);
            return item != nullptr && item->isVisible();
        });
    }
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    view.update();
    processEventsUntil([&swapped] { return swapped; }, 1000);
    return view.grabWindow();
}

} // namespace

// Qt's software renderer and font stack keep caches until exit; in the
// sanitizer build they would turn every render into a failed run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libfontconfig\n";
}

int main(int argc, char* argv[]) {
    prepareOffscreenEnvironment();
    // A still picture: no fades half-way.
    AppTheme::setAnimations(false);
    QGuiApplication application(argc, argv);
    ScratchPreferences preferences;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a page of the app offscreen into a PNG."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"), QStringLiteral("home, language, settings or feedback."),
                      QStringLiteral("page"), QStringLiteral("home")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("UI locale (en, zh, zh_Hant, de, ...)."),
                      QStringLiteral("locale"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("View size WxH."), QStringLiteral("size"),
                      QStringLiteral("1200x800")});
    QStringList scenarios;
    for (const std::string& name : qelmor::platform::windows::sim::BuiltInScenarioNames())
        scenarios << QString::fromStdString(name);
    parser.addOption({QStringLiteral("scenario"),
                      QStringLiteral("Simulated displays: a shipped scenario (") +
                          scenarios.join(QStringLiteral(", ")) + QStringLiteral(") or a scenario file."),
                      QStringLiteral("scenario"), QStringLiteral("laptop-only")});
    parser.addOption(
        {QStringLiteral("select"), QStringLiteral("Home page to select (0-4)."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("dialog"),
                      QStringLiteral("Shell dialog to open above the page: close or about."),
                      QStringLiteral("dialog")});
    parser.addPositionalArgument(QStringLiteral("out.png"), QStringLiteral("Where to write the image."));
    parser.process(application);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    ShotRequest request;
    request.route = QLatin1Char('/') + parser.value(QStringLiteral("page"));
    request.locale = parser.value(QStringLiteral("locale"));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    if (size.size() == 2) request.size = QSize(size[0].toInt(&widthOk), size[1].toInt(&heightOk));
    if (!widthOk || !heightOk || request.size.width() < 100 || request.size.height() < 100 ||
        request.size.width() > 8000 || request.size.height() > 8000) {
        std::fprintf(stderr, "qelmor-shot: --size must be WxH between 100 and 8000\n");
        return 2;
    }
    request.dialog = parser.value(QStringLiteral("dialog"));
    if (!request.dialog.isEmpty() && request.dialog != QLatin1String("close") &&
        request.dialog != QLatin1String("about")) {
        std::fprintf(stderr, "qelmor-shot: --dialog takes close or about\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("select"))) {
        bool ok = false;
        const int page = parser.value(QStringLiteral("select")).toInt(&ok);
        if (!ok || page < 0 || page > 4) {
            std::fprintf(stderr, "qelmor-shot: --select takes 0 to 4\n");
            return 2;
        }
        request.homePage = page;
    }

    std::unique_ptr<SimulatedApp> app;
    try {
        app = std::make_unique<SimulatedApp>(parser.value(QStringLiteral("scenario")).toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelmor-shot: %s\n", e.what());
        return 2;
    }
    // The runner's display-mode channel, as QELMOR serves it, so the
    // mirror/extend page shows the scenario's topology.
    const qelmor::runner::DisplayModeChannel displayMode(app->hub().nativeMessenger(),
                                                         qelmor::runner::displayModeRoutines(app->windows()));
    QString error;
    const QImage image = renderShot(*app, request, &error);
    if (image.isNull()) {
        std::fprintf(stderr, "qelmor-shot: %s\n", qPrintable(error));
        return 1;
    }
    const QString out = parser.positionalArguments().constFirst();
    if (!image.save(out)) {
        std::fprintf(stderr, "qelmor-shot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("qelmor-shot: wrote %s (%dx%d)\n", qPrintable(out), image.width(), image.height());
    return 0;
}
