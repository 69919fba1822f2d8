// qelmor-shot: renders a page of the app offscreen into a PNG, so the UI can
// be looked at without a desktop.
//
//   qelmor-shot [--page home|language|settings|feedback] [--locale zh]
//               [--size 1200x800] [--world laptop+companion] [--select 0..4] out.png

#include "app/core/scheduler.h"
#include "app/frame/offscreen_shot.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

using namespace qelmor::app;

int main(int argc, char* argv[]) {
    prepareOffscreenEnvironment();
    QGuiApplication application(argc, argv);
    QtScheduler timers;
    setScheduler(&timers);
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
    parser.addOption({QStringLiteral("world"),
                      QStringLiteral("Attached displays: laptop, companion, portrait joined with +."),
                      QStringLiteral("world"), QStringLiteral("laptop")});
    parser.addOption(
        {QStringLiteral("select"), QStringLiteral("Home page to select (0-4)."), QStringLiteral("n")});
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
    const auto world = displayWorld(parser.value(QStringLiteral("world")));
    if (!world) {
        std::fprintf(stderr, "qelmor-shot: --world takes laptop, companion, portrait joined with +\n");
        return 2;
    }
    request.displayVendorIds = *world;
    if (parser.isSet(QStringLiteral("select"))) {
        bool ok = false;
        const int page = parser.value(QStringLiteral("select")).toInt(&ok);
        if (!ok || page < 0 || page > 4) {
            std::fprintf(stderr, "qelmor-shot: --select takes 0 to 4\n");
            return 2;
        }
        request.homePage = page;
    }

    QString error;
    const QImage image = renderShot(request, &error);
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
