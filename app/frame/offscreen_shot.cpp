/*
 * Renders the app's root view to an image without needing a visible window. The environment has to
 * be prepared before the application object exists; after that renderShot() sets the controllers,
 * loads the view, waits for a swapped frame, navigates, lets things settle and grabs the window. A
 * scratch preference store can stand in for the user's while this runs.
 */
#include "app/frame/offscreen_shot.h"

#include "app/core/preference_store.h"
#include "app/core/qt_task_runner.h"
#include "app/frame/app_controllers.h"
#include "app/frame/app_pages.h"
#include "app/frame/app_theme.h"
#include "app/frame/theme_controller.h"
#include "app/modules/home/home_controller.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

namespace qelmor::app {

namespace {

// Lets bindings, loaders and transitions settle (real time: this is a tool).
void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

// Member order matters: the store needs the folder's path and the runner at construction.
// Destruction runs in reverse, so the store goes first and the folder is removed last. The
// application object must already exist.
struct ScratchPreferences::Parts {
    QTemporaryDir folder;
    QtTaskRunner completions{QCoreApplication::instance()};
    PreferenceStore store{folder.filePath(QStringLiteral("preferences.json")), completions};
};

ScratchPreferences::ScratchPreferences() : parts_(std::make_unique<Parts>()) {
    PreferenceStore::setInstance(&parts_->store);
}

ScratchPreferences::~ScratchPreferences() {
    // This runs before parts_ is destroyed, so the installed instance is withdrawn while the store
    // still exists.
    PreferenceStore::setInstance(nullptr);
}

void prepareOffscreenEnvironment() {
    // A platform chosen by the caller is kept, but the software backend below replaces any earlier
    // value.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
}

std::optional<std::vector<std::optional<int64_t>>> displayWorld(const QString& names) {
    std::vector<std::optional<int64_t>> vendors;
    // "laptop+portrait" gives {nullopt, 25368}. Empty parts are skipped, so an empty text gives an
    // empty list, not nullopt.
    for (const QString& name : names.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("laptop")) {
            vendors.emplace_back(std::nullopt); // built-in panel: no monitor identity
        } else if (name == QLatin1String("companion")) {
            vendors.emplace_back(7908);
        } else if (name == QLatin1String("portrait")) {
            vendors.emplace_back(25368);
        } else {
            return std::nullopt;
        }
    }
    return vendors;
}

QString loadTouchApp(QQuickView& view, QSize size) {
    AppTheme::installApplicationFont();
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
    // Connected before show(), so that the first swap cannot be missed.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; }, Qt::SingleShotConnection);
    view.show();
    QElapsedTimer clock;
    clock.start();
    while (!swapped && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return swapped ? QString() : QStringLiteral("no frame within 5 s");
}

QImage renderShot(const ShotRequest& request, QString* error) {
    ThemeController* theme = AppControllers::theme();
    theme->updateLanguage(request.locale);
    HomeController* home = AppControllers::home();
    home->setDisplayVendorIds(request.displayVendorIds);
    // Without a requested page, the home controller's current selection is left as it is.
    if (request.homePage) home->switchPage(*request.homePage);

    QQuickView view;
    const QString loadError = loadTouchApp(view, request.size);
    if (!loadError.isEmpty()) {
        if (error) *error = loadError;
        return {};
    }
    if (request.route != QLatin1String(AppPages::kInitialRoute)) {
        auto* pages = view.engine()->singletonInstance<AppPages*>(qmlTypeId("Qelmor", 1, 0, "AppPages"));
        if (pages == nullptr || !pages->toNamed(request.route)) {
            if (error) *error = QStringLiteral("unknown route ") + request.route;
            return {};
        }
    }
    // Comes after the navigation, since the frame awaited in loadTouchApp() was of the initial
    // route.
    settle(700);
    return view.grabWindow();
}

} // namespace qelmor::app
